/*
 * Answers every rights question from the resource's usys_system row, read through SystemRow into a
 * ResourceSharing. The rules run in a fixed order: rights not in force, then ownership, then the
 * user's stored RightsStore row, then the share flag. Each query by id starts with resource(), so
 * an unknown id gives that method's empty or refusing answer. The AppContext functions at the end
 * build a new Permissions for each call, so nothing read is kept between questions.
 */
#include "Permissions.h"
#include "catalog/ResourceKind.h"

#include "RightsStore.h"

#include "catalog/SystemRow.h"
#include "platform/TDModule.h"

#include <QSqlRecord>

namespace vek {

namespace {

// Trims and ignores case, so " userid " also counts as the UserID stamp field.
bool isUserIdField(const QString &fieldName)
{
    return fieldName.trimmed().compare(QLatin1String("UserID"), Qt::CaseInsensitive) == 0;
}

} // namespace

ResourceSharing ResourceSharing::fromRow(const SystemRow &row)
{
    ResourceSharing r;
    // A column the row lacks yields an invalid QVariant, which converts to 0, false or an empty
    // string, so that field keeps its default.
    auto column = [&row](const char *name) { return row.has(name) ? row.value(name) : QVariant(); };
    r.id = column("id").toInt();
    r.owner = column("Owner").toString().trimmed();
    r.shareFlag = column("ShareFlag").toBool();
    r.flag = column("Flag").toString().trimmed();
    r.firstTable = column("FirstTable").toString().trimmed();
    return r;
}

ResourceSharing ResourceSharing::fromRecord(const QSqlRecord &row)
{
    return fromRow(SystemRow(row));
}

Permissions::Permissions(TDModule &db, const CurrentUser &user) : m_db(db), m_user(user)
{
    // Trimmed once on this copy, so isOwner and every RightsStore lookup compare against the bare
    // name.
    m_user.name = m_user.name.trimmed();
}

Permissions::Permissions(const AppContext &ctx) : Permissions(ctx.db, ctx.user) {}

std::optional<ResourceSharing> Permissions::resource(int resourceId) const
{
    const auto row = SystemRow::read(m_db, resourceId, {"id", "Owner", "ShareFlag", "Flag", "FirstTable"});
    if (!row)
        return std::nullopt;
    return ResourceSharing::fromRow(*row);
}

bool Permissions::isOwner(const ResourceSharing &row) const
{
    // An empty user name owns nothing. Without this check, a resource whose Owner trims to empty
    // would match it.
    return !m_user.name.isEmpty() && row.owner.trimmed().compare(m_user.name, Qt::CaseInsensitive) == 0;
}

bool Permissions::isResourceVisible(const ResourceSharing &row) const
{
    // Directories and users without rights in force return before any database read, and the owner
    // test only compares strings.
    if (row.isDirectory() || !m_user.rightsInForce() || isOwner(row))
        return true;
    // A stored rights row overrides the share flag. A row with neither browse nor update hides
    // even a shared resource.
    if (const auto stored = RightsStore(m_db).resourceRow(row.id, m_user.name))
        return stored->browse || stored->update;
    return row.shareFlag;
}

bool Permissions::isResourceVisible(int resourceId) const
{
    const auto row = resource(resourceId);
    return row && isResourceVisible(*row);
}

bool Permissions::isResourceOwner(int resourceId) const
{
    const auto row = resource(resourceId);
    return row && isOwner(*row);
}

UpdateRight Permissions::updateRight(int resourceId) const
{
    const auto row = resource(resourceId);
    if (!row)
        return {};
    const bool owner = isOwner(*row);
    // Owner is reported only for a real owner. A user without rights in force who does not own the
    // resource gets {true, false}.
    if (!m_user.rightsInForce() || owner)
        return {true, owner};
    const auto stored = RightsStore(m_db).resourceRow(resourceId, m_user.name);
    // With no stored row there is no update right, even on a shared resource, which keeps shared
    // resources read-only.
    return {stored && stored->update, false};
}

RightsRecord Permissions::resourceRights(int resourceId) const
{
    const auto row = resource(resourceId);
    if (!row)
        return {};
    if (!m_user.rightsInForce() || isOwner(*row))
        return RightsRecord::all();
    // Without a stored row the result is a default-constructed RightsRecord.
    return RightsStore(m_db).resourceRow(resourceId, m_user.name).value_or(RightsRecord());
}

FieldRights Permissions::fieldRights(int resourceId, const QString &fieldName) const
{
    // Default FieldRights: readable and writable, the UserID field included.
    if (!m_user.rightsInForce())
        return {};
    const auto row = resource(resourceId);
    // Unknown resource: the field may be shown but not changed.
    if (!row)
        return {false, true};
    // The record's UserID stamp is never changed by a user with rights in force.
    const bool userIdField = isUserIdField(fieldName);
    if (isOwner(*row))
        return {true, userIdField};
    const RightsStore store(m_db);
    const auto stored = store.resourceRow(resourceId, m_user.name);
    const bool mayUpdate = stored && stored->update;
    const auto field = store.fieldRow(resourceId, m_user.name, fieldName);
    FieldRights f;
    // A missing field row means readable. Example: stored update true with a field row whose write
    // is false gives readOnly true. With no field row, readOnly depends only on the update right
    // and the UserID test.
    f.readable = !field || field->read;
    f.readOnly = !mayUpdate || userIdField || (field && !field->write);
    return f;
}

bool Permissions::mayOpenProperties(int resourceId) const
{
    const auto row = resource(resourceId);
    return row && !row->isDirectory() && isResourceVisible(*row);
}

bool Permissions::mayEditAccess(int resourceId) const
{
    const auto row = resource(resourceId);
    return row && row->hasTable() && (!m_user.rightsInForce() || isOwner(*row));
}

bool Permissions::mayEditFieldRights(int resourceId) const
{
    const auto row = resource(resourceId);
    // Reads the row itself to test the kind; mayEditAccess reads it again for its own checks.
    return row && ResourceKindOfFlag(row->flag) != ResourceKind::Grid && mayEditAccess(resourceId);
}

bool Permissions::mayEditUserRights() const
{
    // A user who is not logged in gets false, even though rights are then not in force.
    return m_user.loggedIn() && !m_user.rightsInForce();
}

void Permissions::require(bool allowed)
{
    if (!allowed)
        throw PermissionDenied(noRightsText());
}

QString Permissions::noRightsText()
{
    return QStringLiteral("您没有权利使用本模块或打开发生错误,请与管理员联系！");
}

// The free functions give the tree, windows and forms one-line access; each builds Permissions
// from ctx and discards it.
bool IsResourceVisible(const AppContext &ctx, const ResourceSharing &row)
{
    return Permissions(ctx).isResourceVisible(row);
}

bool IsResourceVisible(const AppContext &ctx, const QSqlRecord &usysSystemRow)
{
    return Permissions(ctx).isResourceVisible(ResourceSharing::fromRecord(usysSystemRow));
}

bool IsResourceVisible(const AppContext &ctx, int resourceId)
{
    return Permissions(ctx).isResourceVisible(resourceId);
}

bool IsResourceOwner(const AppContext &ctx, int resourceId)
{
    return Permissions(ctx).isResourceOwner(resourceId);
}

UpdateRight GetUpdateRight(const AppContext &ctx, int resourceId)
{
    return Permissions(ctx).updateRight(resourceId);
}

RightsRecord GetResourceRights(const AppContext &ctx, int resourceId)
{
    return Permissions(ctx).resourceRights(resourceId);
}

bool IsFieldReadable(const AppContext &ctx, int resourceId, const QString &fieldName)
{
    return Permissions(ctx).fieldRights(resourceId, fieldName).readable;
}

bool IsFieldReadOnly(const AppContext &ctx, int resourceId, const QString &fieldName)
{
    return Permissions(ctx).fieldRights(resourceId, fieldName).readOnly;
}

} // namespace vek

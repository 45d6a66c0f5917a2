/*
 * Loads and saves the general properties of one resource and each user's rights on it. load checks
 * the actor's permission, reads the resource row, and lists users with their stored rights only
 * when the actor may edit access. Each user keeps the rights as loaded beside the rights as
 * edited, so hasChanges and save deal only with users whose two differ. setRight edits rights in
 * memory; save writes them through RightsStore and then makes the edited rights the loaded ones.
 */
#include "AppPropertyModel.h"

#include "Permissions.h"
#include "RightsStore.h"

#include "platform/DbError.h"
#include "catalog/SystemRow.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QDateTime>
#include <algorithm>

namespace vek {

namespace {

// Tries, in turn, the variant's own date-time conversion, ISO text, "yyyy-MM-dd HH:mm:ss" text and
// a bare ISO date; a bare date shows without a time, and NULL or unparseable text shows as "未知".
QString dateText(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("未知");
    QDateTime dt = v.toDateTime();
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString().trimmed(), Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString().trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(v.toString().trimmed(), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("未知");
    }
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString AppPropertyGeneral::tableLabel() const
{
    return hasTable() ? QStringLiteral("表名称:") : QStringLiteral("文件名称:");
}

QString AppPropertyUser::roleLabel() const
{
    // Owners get S/O at level 0, G/O at level 2 and Owner at any other level; everyone else gets
    // System, Guest or User by the same levels.
    if (owner)
        return level == 0 ? QStringLiteral("S/O") : level == 2 ? QStringLiteral("G/O") : QStringLiteral("Owner");
    return level == 0 ? QStringLiteral("System") : level == 2 ? QStringLiteral("Guest") : QStringLiteral("User");
}

AppPropertyModel::AppPropertyModel(TDModule &db, const CurrentUser &actor) : m_db(db), m_actor(actor) {}

void AppPropertyModel::load(int resourceId)
{
    const Permissions perms(m_db, m_actor);
    Permissions::require(perms.mayOpenProperties(resourceId));

    const std::optional<SystemRow> row =
        SystemRow::read(m_db, resourceId,
                        {"AppTitle", "DatabasAlias", "FirstTable", "ExeFileName", "CreateDate", "CreatePerson", "Owner",
                         "Description", "Flag", "ShareFlag"});
    // A missing resource row is an error naming the id, raised before any state changes.
    if (!row)
        throw DbError(QStringLiteral("资源不存在: %1").arg(resourceId));
    // Reset so that no field from an earlier load survives.
    m_props = AppPropertyGeneral();
    m_props.id = resourceId;
    m_props.title = row->trimmed("AppTitle");
    m_props.databaseAlias = row->trimmed("DatabasAlias");
    m_props.firstTable = row->trimmed("FirstTable");
    m_props.exeFileName = row->trimmed("ExeFileName");
    m_props.createDate = dateText(row->value("CreateDate"));
    m_props.createPerson = row->trimmed("CreatePerson");
    m_props.owner = row->trimmed("Owner");
    m_props.description = row->trimmed("Description");
    m_props.flag = row->trimmed("Flag");
    m_props.shareFlag = row->flag("ShareFlag");

    m_accessPage = perms.mayEditAccess(resourceId);
    m_fieldRights = perms.mayEditFieldRights(resourceId);
    m_users.clear();
    // Without the access page the user list stays empty, so hasChanges is false.
    if (!m_accessPage)
        return;

    {
        Query users(m_db, QStringLiteral("SELECT uid, ulevel FROM usys_Users ORDER BY id"));
        while (users.next()) {
            AppPropertyUser u;
            u.userId = users.value(0).toString().trimmed();
            // Blank ids are skipped, and of case-insensitive duplicates such as "Admin" and
            // "admin" only the first in id order is kept.
            if (u.userId.isEmpty() || indexOfUser(u.userId) >= 0)
                continue;
            u.level = CurrentUser::levelFromStored(users.value(1));
            u.owner = u.userId.compare(m_props.owner, Qt::CaseInsensitive) == 0;
            // System-level users and the owner are fixed: setRight ignores them and they always
            // carry all rights.
            u.fixed = u.level == 0 || u.owner;
            m_users << u;
        }
    }
    // Rows are read after the user query is done: the server driver keeps one result at a time.
    const RightsStore store(m_db);
    for (AppPropertyUser &u : m_users) {
        if (u.fixed) {
            u.rights = RightsRecord::all();
        } else if (const auto stored = store.resourceRow(resourceId, u.userId)) {
            u.rights = *stored;
        } else {
            u.rights.browse = m_props.shareFlag; // what a shared resource gives without a row
        }
        // Loaded equals edited right after load, so no freshly loaded user counts as changed.
        u.loaded = u.rights;
    }
    // Stable, so id order is kept within a level: levels 1,0,2,0 become 0,0,1,2 with the two
    // level-0 users in their first order.
    std::stable_sort(m_users.begin(), m_users.end(),
                     [](const AppPropertyUser &a, const AppPropertyUser &b) { return a.level < b.level; });
}

int AppPropertyModel::indexOfUser(const QString &userId) const
{
    for (int i = 0; i < m_users.size(); ++i) {
        if (m_users.at(i).userId.compare(userId.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void AppPropertyModel::setRight(int row, Right right, bool on)
{
    // Out-of-range rows and fixed users are ignored silently.
    if (row < 0 || row >= m_users.size() || m_users.at(row).fixed)
        return;
    RightsRecord &r = m_users[row].rights;
    r.set(right, on);
    // Switching Delete, Print or Export on also switches browse on; switching browse off leaves
    // them as they are.
    if (on && (right == Right::Delete || right == Right::Print || right == Right::Export))
        r.browse = true;
}

bool AppPropertyModel::hasChanges() const
{
    return std::any_of(m_users.begin(), m_users.end(), [](const AppPropertyUser &u) { return u.changed(); });
}

int AppPropertyModel::save()
{
    // The permission is checked again here, not only at load.
    Permissions::require(Permissions(m_db, m_actor).mayEditAccess(m_props.id));
    if (!hasChanges())
        return 0;
    const int written = RightsStore::saveChanged(m_db, std::as_const(m_users), [&](RightsStore &store, const AppPropertyUser &u) {
        // A cleared row on an unshared resource says the same as no row at all.
        const bool keepRow = m_props.shareFlag || u.rights.any();
        store.replaceResourceRow(m_props.id, u.userId, keepRow ? std::optional(u.rights) : std::nullopt);
    });
    // After writing, the edited rights become the loaded ones, so hasChanges turns false.
    for (AppPropertyUser &u : m_users)
        u.loaded = u.rights;
    return written;
}

} // namespace vek

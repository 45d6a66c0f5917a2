/*
 * Edits one user's per-resource rights as a table for the rights window. load reads every resource
 * through SystemRow and fills each row's rights. The setters change only rows that are not fixed,
 * hasChanges compares each row with its loaded snapshot, and save writes the changed rows through
 * RightsStore. The check for system-user status runs on both load and save.
 */
#include "UserRightModel.h"

#include "Permissions.h"
#include "RightsStore.h"

#include "catalog/SystemRow.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <algorithm>

namespace vek {

UserRightModel::UserRightModel(TDModule &db, const CurrentUser &actor) : m_db(db), m_actor(actor) {}

void UserRightModel::load(const QString &userId)
{
    Permissions::require(Permissions(m_db, m_actor).mayEditUserRights());
    m_userId = userId.trimmed();
    m_rows.clear();

    const QVariant storedLevel =
        Query::scalar(m_db, "SELECT ulevel FROM usys_Users WHERE " + m_db.dialect().ciEquals("uid", ":HostUid"),
                      {{":HostUid", m_userId}});
    // An unknown uid reads as null and counts as an ordinary user, so none of its rows are fixed
    // for that reason.
    const bool systemUser = !storedLevel.isNull() && CurrentUser::levelFromStored(storedLevel) == 0;

    for (const SystemRow &r :
         SystemRow::readAll(m_db, {"id", "AppTitle", "ShareFlag", "Owner"}, SystemRow::Rows::Resources)) {
        UserRightEntry e;
        e.resourceId = r.number("id");
        e.title = r.trimmed("AppTitle");
        e.shared = r.flag("ShareFlag");
        // Fixed rows, for system users or owned resources, show all rights and ignore every
        // setter, as Permissions grants them regardless.
        e.fixed = systemUser || r.trimmed("Owner").compare(m_userId, Qt::CaseInsensitive) == 0;
        m_rows << e;
    }
    // Rows are read after the resource query is done: the server driver keeps one result at a time.
    const RightsStore store(m_db);
    for (UserRightEntry &e : m_rows) {
        if (e.fixed)
            e.rights = RightsRecord::all();
        else if (const auto stored = store.resourceRow(e.resourceId, m_userId))
            e.rights = *stored;
        else
            e.rights.browse = e.shared;
        // The snapshot lets changed() find the rows that differ, and is reset after save.
        e.loaded = e.rights;
    }
}

int UserRightModel::indexOfResource(int resourceId) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).resourceId == resourceId)
            return i;
    }
    return -1;
}

void UserRightModel::setRight(int row, Right right, bool on)
{
    // Out-of-range or fixed rows are ignored without error.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).fixed)
        return;
    RightsRecord &r = m_rows[row].rights;
    r.set(right, on);
    // Turning on any right but Browse or Add also turns on browse. Turning a right off clears only
    // that right.
    if (on && right != Right::Browse && right != Right::Add)
        r.browse = true;
}

void UserRightModel::setAll(int row, bool on)
{
    if (row >= 0 && row < m_rows.size() && !m_rows.at(row).fixed)
        m_rows[row].rights = RightsRecord::all(on);
}

void UserRightModel::setEverything(bool on)
{
    for (int i = 0; i < m_rows.size(); ++i)
        setAll(i, on);
}

bool UserRightModel::hasChanges() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const UserRightEntry &e) { return e.changed(); });
}

int UserRightModel::save()
{
    Permissions::require(Permissions(m_db, m_actor).mayEditUserRights());
    if (!hasChanges())
        return 0;
    const int written = RightsStore::saveChanged(m_db, std::as_const(m_rows), [&](RightsStore &store, const UserRightEntry &e) {
        // A shared resource keeps a row even with no rights, since a missing row would make it
        // browsable. An unshared resource with no rights loses its row.
        const bool keepRow = e.shared || e.rights.any();
        store.replaceResourceRow(e.resourceId, m_userId, keepRow ? std::optional(e.rights) : std::nullopt);
    });
    for (UserRightEntry &e : m_rows)
        e.loaded = e.rights;
    return written;
}

} // namespace vek

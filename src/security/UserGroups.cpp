/*
 * Maintains the group list in usys_usergroup for system users. names() reads the list, or returns
 * an empty list when the table does not exist yet. add creates the table on first use, checks the
 * name and inserts it, all inside one Transaction. rename checks the new name, updates the group
 * row and every usys_Users row carrying the old group, then commits once. remove deletes only the
 * group row.
 */
#include "UserGroups.h"

#include "Permissions.h"
#include "UserManagement.h"

#include "catalog/Catalog.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

namespace vek {

QStringList UserGroups::names() const
{
    QStringList out;
    // A missing table means no groups, not an error, so the editor works before the first group is
    // added.
    if (!m_db.tableExists(CatalogName(CatalogTable::UserGroup)))
        return out;
    // The dialect supplies the pinyin ordering expression, so the SQL differs by database.
    Query q(m_db, "SELECT GroupName FROM usys_usergroup ORDER BY " + m_db.dialect().pinyinOrder("GroupName"));
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

void UserGroups::ensureTable()
{
    if (!m_db.tableExists(CatalogName(CatalogTable::UserGroup)))
        Query::run(m_db, CatalogCreateStatement(CatalogTable::UserGroup, m_db.dialect()));
}

QString UserGroups::checkName(const QString &name, const QString &except) const
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        throw UserRefused(UserRefused::Reason::EmptyName, QStringLiteral("用户组名称不能为空，请检查!"));
    if (n.size() > kNameWidth)
        throw UserRefused(UserRefused::Reason::TooLong, QStringLiteral("用户组名称不能超过%1个字符!").arg(kNameWidth));
    // Duplicates are found in C++ over names(), ignoring case. except exempts the group being
    // renamed, so renaming "Sales" to "SALES" passes because the only match equals except.
    for (const QString &g : names())
        if (g.compare(n, Qt::CaseInsensitive) == 0 && g.compare(except.trimmed(), Qt::CaseInsensitive) != 0)
            throw UserRefused(UserRefused::Reason::NameExists,
                              QStringLiteral("用户组[") + n + QStringLiteral("]已存在，请选择输入其他名称!"));
    return n;
}

void UserGroups::add(const QString &name)
{
    Permissions::require(m_actor.isSystemUser());
    Transaction tx(m_db);
    // The table is created inside the transaction, before the name check and the insert.
    ensureTable();
    const QString n = checkName(name, {});
    Query::run(m_db, "INSERT INTO usys_usergroup (GroupName) VALUES (:HostName)", {{":HostName", n}});
    tx.commit();
}

void UserGroups::rename(const QString &from, const QString &to)
{
    Permissions::require(m_actor.isSystemUser());
    Transaction tx(m_db);
    const QString n = checkName(to, from);
    const SqlDialect &d = m_db.dialect();
    Query q(m_db, "UPDATE usys_usergroup SET GroupName = :HostNew WHERE " + d.ciEquals("trim(GroupName)", ":HostOld"),
            {{":HostNew", n}, {":HostOld", from.trimmed()}});
    // Zero rows means the old group is already gone. The throw comes before commit, so the users
    // are not touched.
    if (q.numRowsAffected() == 0)
        throw UserRefused(UserRefused::Reason::Unknown, QStringLiteral("用户组[") + from.trimmed() + QStringLiteral("]已不存在!"));
    // Users are matched on their trimmed group text, ignoring case, just as the group row was.
    Query::run(m_db, "UPDATE usys_Users SET ugroup = :HostNew WHERE " + d.ciEquals("trim(ugroup)", ":HostOld"),
               {{":HostNew", n}, {":HostOld", from.trimmed()}});
    tx.commit();
}

void UserGroups::remove(const QString &name)
{
    Permissions::require(m_actor.isSystemUser());
    // Matches trimmed names without case. A name that matches no row is not reported, and the
    // users keep their group text.
    Query::run(m_db, "DELETE FROM usys_usergroup WHERE " + m_db.dialect().ciEquals("trim(GroupName)", ":HostName"),
               {{":HostName", name.trimmed()}});
}

} // namespace vek

/*
 * Maintains the usys_Users accounts for system users. Each change runs requireSystemUser, then
 * opens a Transaction and reads or validates before writing. Because a user's name is the key of
 * its rights rows and owned resources, modify calls carryName on a rename and remove calls
 * dropName, both inside the same transaction. checkForm and otherSystemUsers enforce unique names
 * and keep at least one system user.
 */
#include "UserManagement.h"

#include "PasswordHash.h"
#include "Permissions.h"

#include "catalog/CatalogTables.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

namespace vek {

namespace {

// System users store ulevel as the text "0"; otherSystemUsers compares the trimmed column with it.
const QString kSystemLevel = QStringLiteral("0");

// With three level names, 2 stays 2, while 5 or -1 become 1.
int validLevel(int level)
{
    // No choice (or one the editor does not know) is an ordinary user, never a system user.
    return level >= 0 && level < UserManagement::levelNames().size() ? level : 1;
}

} // namespace

const QStringList &UserManagement::levelNames()
{
    // Built once on first call and shared by every later call.
    static const QStringList names = {QStringLiteral("系统用户"), QStringLiteral("普通用户"), QStringLiteral("共享用户")};
    return names;
}

QList<ManagedUser> UserManagement::users() const
{
    QList<ManagedUser> out;
    Query q(m_db, "SELECT id, uid, descrip, ulevel, ugroup FROM usys_Users ORDER BY id");
    while (q.next()) {
        ManagedUser u;
        u.id = q.value(0).toInt();
        u.name = q.value(1).toString().trimmed();
        u.levelText = q.value(2).toString().trimmed();
        // levelFromStored decodes the stored ulevel text into the number compared with 0
        // elsewhere.
        u.level = CurrentUser::levelFromStored(q.value(3));
        u.group = q.value(4).toString().trimmed();
        out << u;
    }
    return out;
}

bool UserManagement::isActor(const QString &name, const CurrentUser &actor)
{
    return name.trimmed().compare(actor.name.trimmed(), Qt::CaseInsensitive) == 0;
}

bool UserManagement::isActor(const ManagedUser &user) const
{
    return isActor(user.name, m_actor);
}

void UserManagement::requireSystemUser() const
{
    Permissions::require(m_actor.isSystemUser());
}

QString UserManagement::checkForm(const UserForm &form, int exceptId) const
{
    const QString name = form.name.trimmed();
    if (name.isEmpty())
        throw UserRefused(UserRefused::Reason::EmptyName, QStringLiteral("用户名称不能为空，请检查!"));
    if (name.size() > kNameWidth)
        throw UserRefused(UserRefused::Reason::TooLong,
                          QStringLiteral("用户名称不能超过%1个字符!").arg(kNameWidth));
    // The group length is checked here, but the group need not exist in usys_usergroup.
    if (form.group.trimmed().size() > kGroupWidth)
        throw UserRefused(UserRefused::Reason::TooLong,
                          QStringLiteral("用户组名称不能超过%1个字符!").arg(kGroupWidth));
    // The uniqueness check runs in SQL, ignoring case and blanks, and skips exceptId. add passes
    // 0, so only an account with id 0 would be exempt.
    const QVariant n = Query::scalar(
        m_db,
        "SELECT count(*) FROM usys_Users WHERE " + m_db.dialect().ciEquals("trim(uid)", ":uid") + " AND id <> :hostid",
        {{":uid", name}, {":hostid", exceptId}});
    if (n.toLongLong() > 0)
        throw UserRefused(UserRefused::Reason::NameExists,
                          QStringLiteral("用户[") + name + QStringLiteral("]已存在，请选择输入其他用户名!"));
    return name;
}

ManagedUser UserManagement::user(int id) const
{
    // Scans the whole list. A missing id, such as one deleted from another session meanwhile,
    // raises Unknown.
    for (const ManagedUser &u : users())
        if (u.id == id)
            return u;
    throw UserRefused(UserRefused::Reason::Unknown, QStringLiteral("该用户已不存在!"));
}

int UserManagement::otherSystemUsers(int exceptId) const
{
    return Query::scalar(m_db, "SELECT count(*) FROM usys_Users WHERE trim(ulevel) = :HostLevel AND id <> :HostId",
                         {{":HostLevel", kSystemLevel}, {":HostId", exceptId}})
        .toInt();
}

int UserManagement::add(const UserForm &form)
{
    requireSystemUser();
    Transaction tx(m_db);
    const QString name = checkForm(form, 0);
    const int level = validLevel(form.level);
    // RETURNING id gives the new row's id in the same statement. descrip stores the level's name
    // as it reads when saved.
    const int id = Query::scalar(m_db,
                                 "INSERT INTO usys_Users (uid, pwd, ulevel, descrip, ugroup) "
                                 "VALUES (:uid, :upassword, :uLevel, :descrip, :UGroup) RETURNING id",
                                 {{":uid", name},
                                  {":upassword", PasswordHash::storedFor(form.password)},
                                  {":uLevel", QString::number(level)},
                                  {":descrip", levelNames().at(level)},
                                  {":UGroup", form.group.trimmed()}})
                       .toInt();
    tx.commit();
    return id;
}

void UserManagement::modify(int id, const UserForm &form)
{
    requireSystemUser();
    Transaction tx(m_db);
    const ManagedUser old = user(id);
    const QString name = checkForm(form, id);
    const int level = validLevel(form.level);
    // Example: the only system user, id 3, changed to level 1 finds otherSystemUsers(3) == 0 and
    // is refused. A second system user lets the change through.
    if (old.level == 0 && level != 0 && otherSystemUsers(id) == 0)
        throw UserRefused(UserRefused::Reason::LastSystemUser,
                          QStringLiteral("至少要保留一个系统用户，不能修改最后一个系统用户的级别!"));
    Query::run(m_db,
               "UPDATE usys_Users SET uid = :uid, uLevel = :Ulevel, uGroup = :uGroup, descrip = :descrip WHERE id = :id",
               {{":uid", name},
                {":Ulevel", QString::number(level)},
                {":uGroup", form.group.trimmed()},
                {":descrip", levelNames().at(level)},
                {":id", id}});
    // A blank password field leaves the password as it is.
    if (!form.password.isEmpty())
        Query::run(m_db, "UPDATE usys_Users SET pwd = :hostpass WHERE id = :id",
                   {{":hostpass", PasswordHash::hash(form.password)}, {":id", id}});
    // The comparison is case-sensitive, so a rename that changes only case, "bob" to "Bob", is
    // also carried to the keyed rows.
    if (name != old.name)
        carryName(old.name, name);
    tx.commit();
}

void UserManagement::remove(int id)
{
    requireSystemUser();
    Transaction tx(m_db);
    const ManagedUser old = user(id);
    // Compared without case against the logged-in name, so the actor can never delete its own
    // account.
    if (isActor(old))
        throw UserRefused(UserRefused::Reason::CurrentUser, QStringLiteral("不能删除当前用户"));
    if (old.level == 0 && otherSystemUsers(id) == 0)
        throw UserRefused(UserRefused::Reason::LastSystemUser, QStringLiteral("不能删除最后一个系统用户!"));
    Query::run(m_db, "DELETE FROM usys_Users WHERE id = :id", {{":id", id}});
    // Another account of the same name (kept apart by case in an old library) still
    // holds the rows.
    const QVariant same = Query::scalar(m_db, "SELECT count(*) FROM usys_Users WHERE "
                                                  + m_db.dialect().ciEquals("trim(uid)", ":HostName"),
                                        {{":HostName", old.name}});
    // Rights and ownership are dropped only when no account with a matching name remains, ignoring
    // case.
    if (same.toLongLong() == 0)
        dropName(old.name);
    tx.commit();
}

void UserManagement::carryName(const QString &from, const QString &to)
{
    const SqlDialect &d = m_db.dialect();
    // Each table that keys rows by user name is listed with its column. A table that does not
    // exist is skipped.
    const struct {
        CatalogTable table;
        const char *column;
    } keyed[] = {{CatalogTable::DispList, "UserID"}, {CatalogTable::DispField, "Uid"}, {CatalogTable::System, "Owner"}};
    for (const auto &k : keyed) {
        const QString table = CatalogName(k.table);
        if (!m_db.tableExists(table))
            continue;
        const QString column = QString::fromLatin1(k.column);
        // Table and column are quoted by the dialect. Matching uses the trimmed column, ignoring
        // case, so padded or differently cased keys move too.
        Query::run(m_db,
                   "UPDATE " + d.quoteIdent(table) + " SET " + d.quoteIdent(column) + " = :HostNew WHERE "
                       + d.ciEquals("trim(" + d.quoteIdent(column) + ")", ":HostOld"),
                   {{":HostNew", to}, {":HostOld", from}});
    }
}

void UserManagement::dropName(const QString &name)
{
    const SqlDialect &d = m_db.dialect();
    // Only the rights tables lose their rows. usys_system is handled separately below.
    const struct {
        CatalogTable table;
        const char *column;
    } rights[] = {{CatalogTable::DispList, "UserID"}, {CatalogTable::DispField, "Uid"}};
    for (const auto &k : rights) {
        const QString table = CatalogName(k.table);
        if (!m_db.tableExists(table))
            continue;
        Query::run(m_db,
                   "DELETE FROM " + d.quoteIdent(table) + " WHERE "
                       + d.ciEquals("trim(" + d.quoteIdent(QString::fromLatin1(k.column)) + ")", ":HostName"),
                   {{":HostName", name}});
    }
    // The resources it owned stay, owned by no one: a new account of the same name must
    // not find them its own.
    Query::run(m_db, "UPDATE usys_system SET Owner = NULL WHERE " + d.ciEquals("trim(Owner)", ":HostName"),
               {{":HostName", name}});
}

} // namespace vek

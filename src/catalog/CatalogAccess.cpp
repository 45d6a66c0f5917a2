/*
 * Works out whether a connected database has a catalog the program can use. On PostgreSQL,
 * inspectServer asks the server for the connected role, its current schema and its CREATE right
 * there. It then lists every table and view in that schema with the role's privileges and checks
 * each catalog table against the rights a login needs. Other engines learn only whether the
 * catalog is absent and whether other tables exist, and problemText turns the result into the
 * message for the user.
 */
#include "CatalogAccess.h"

#include "Catalog.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

namespace vek {

namespace {

// What every login needs besides reading the catalog: the log and the online list.
QStringList writesNeeded(CatalogTable t)
{
    // Every catalog table needs SELECT; on top of that, usys_log needs INSERT and usys_online
    // needs INSERT, UPDATE and DELETE.
    if (t == CatalogTable::Log)
        return {QStringLiteral("INSERT")};
    if (t == CatalogTable::Online)
        return {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")};
    return {};
}

int catalogIndex(const QString &name)
{
    const QStringList &names = CatalogNames();
    for (int i = 0; i < names.size(); ++i) {
        // Case is ignored, and the returned position is turned into a CatalogTable, so the names
        // list must stay in enum order.
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

CatalogAccess inspectServer(TDModule &db)
{
    CatalogAccess a;
    Query who(db, QStringLiteral("SELECT current_user, current_schema(), "
                                 "COALESCE(has_schema_privilege(current_schema(), 'CREATE'), false)"));
    if (who.next()) {
        a.role = who.value(0).toString();
        a.schema = who.value(1).toString();
        a.mayCreate = who.value(2).toBool();
    }
    // The first statement's result is ended before the second query runs on the same connection.
    who.raw().finish();
    bool catalog = false;
    Query q(db, QStringLiteral("SELECT c.relname, has_table_privilege(c.oid, 'SELECT'), has_table_privilege(c.oid, 'INSERT'), "
                               "has_table_privilege(c.oid, 'UPDATE'), has_table_privilege(c.oid, 'DELETE') "
                               "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                               "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') ORDER BY c.relname"));
    const QStringList rights = {QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                QStringLiteral("DELETE")};
    while (q.next()) {
        const QString name = q.value(0).toString();
        const int index = catalogIndex(name);
        if (index < 0) {
            a.hasTables = true;
            continue;
        }
        const auto table = CatalogTable(index);
        // The catalog counts as present only when usys_system is found; other catalog tables alone
        // leave the state Absent.
        catalog = catalog || table == CatalogTable::System;
        QStringList missing;
        const QStringList needed = QStringList{QStringLiteral("SELECT")} + writesNeeded(table);
        for (const QString &right : needed) {
            // The privilege columns follow the order of rights, one past the name column, so
            // SELECT is column 1 and DELETE is column 4. With only SELECT granted on usys_online,
            // the entry is usys_online (INSERT, UPDATE, DELETE).
            if (!q.value(1 + rights.indexOf(right)).toBool())
                missing << right;
        }
        if (!missing.isEmpty())
            a.missingRights << name + " (" + missing.join(", ") + ")";
    }
    // Absent takes precedence over missing rights, and with neither the state stays Usable.
    if (!catalog)
        a.state = CatalogAccess::State::Absent;
    else if (!a.missingRights.isEmpty())
        a.state = CatalogAccess::State::NotPermitted;
    return a;
}

} // namespace

CatalogAccess InspectCatalogAccess(TDModule &db)
{
    if (db.engine() == Engine::Postgres)
        return inspectServer(db);
    CatalogAccess a;
    if (CatalogAbsent(db))
        a.state = CatalogAccess::State::Absent;
    for (const QString &t : db.tableNames())
        a.hasTables = a.hasTables || !IsCatalogTable(t);
    return a;
}

QString CatalogAccess::problemText(const QString &database) const
{
    if (state == State::NotPermitted)
        return QStringLiteral("数据库“%1”中的资源库系统表不能使用：数据库用户“%2”缺少以下权限：\n%3\n\n"
                              "请数据库管理员授予这些权限。")
            .arg(database, role, missingRights.join(QStringLiteral("\n")));
    // NotPermitted is checked first, and an absent catalog gets the longer message only when the
    // role also lacks CREATE.
    if (state == State::Absent && !mayCreate)
        return QStringLiteral("数据库“%1”中没有资源库系统表，数据库用户“%2”也没有在模式“%3”中建表的权限(CREATE)，"
                              "不能建立数据库应用。\n\n请数据库管理员授予该权限，或以有权限的用户建立数据库应用。")
            .arg(database, role, schema);
    if (state == State::Absent)
        return QStringLiteral("数据库“%1”中没有资源库系统表。").arg(database);
    return {};
}

QString CatalogAccess::establishQuestion(const QString &database) const
{
    return QStringLiteral("数据库“%1”中没有资源库系统表。是否建立数据库应用?").arg(database);
}

} // namespace vek

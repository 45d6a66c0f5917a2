/*
 * Builds the SQL that the log viewer runs against usys_log and usys_system, scoped by the current
 * user. view() produces a View (condition, bound values and order) that numbers() and deleteAll()
 * splice into their statements, so listing and deleting cover the same entries. Non-system users
 * are limited to their own name in every query, and each deletion first passes
 * Permissions::require.
 */
#include "LogBook.h"

#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"
#include "security/Permissions.h"

namespace vek {

QStringList LogBook::titles() const
{
    const SqlDialect &d = m_db.dialect();
    QString sql = "SELECT AppTitle FROM usys_system WHERE AppTitle IS NOT NULL AND AppTitle <> ''";
    // For a non-system user only titles whose trimmed Owner matches the user's trimmed name,
    // through d.ciEquals, are listed; the bind happens only then, since the placeholder exists
    // only then.
    if (!m_user.isSystemUser())
        sql += " AND " + d.ciEquals("trim(Owner)", ":HostOwner");
    Query q(m_db);
    // GROUP BY gives each title once.
    q.prepare(sql + " GROUP BY AppTitle ORDER BY " + d.pinyinOrder("AppTitle"));
    if (!m_user.isSystemUser())
        q.bind(":HostOwner", m_user.name.trimmed());
    q.exec();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

LogBook::View LogBook::view(const QString &title) const
{
    const SqlDialect &d = m_db.dialect();
    QStringList terms;
    View v;
    if (!m_user.isSystemUser()) {
        terms << d.ciEquals("trim(" + d.quoteIdent(QStringLiteral("用户")) + ")", ":HostUser");
        v.binds.insert(QStringLiteral(":HostUser"), m_user.name.trimmed());
    }
    if (!title.isEmpty() && title != allEntries()) {
        terms << d.quoteIdent(QStringLiteral("应用名称")) + " = :HostTitle";
        v.binds.insert(QStringLiteral(":HostTitle"), title);
    }
    v.condition = terms.join(QStringLiteral(" AND "));
    // System users get ascending numbers, anyone else descending. Example: a non-system user with
    // a chosen title gets two terms joined by AND, both :HostUser and :HostTitle bound, and 编号
    // DESC.
    v.orderBy = d.quoteIdent(QStringLiteral("编号")) + (m_user.isSystemUser() ? QString() : QStringLiteral(" DESC"));
    return v;
}

QList<qint64> LogBook::numbers(const View &view) const
{
    const SqlDialect &d = m_db.dialect();
    Query q(m_db);
    q.prepare("SELECT " + d.quoteIdent(QStringLiteral("编号")) + " FROM usys_log"
              + (view.condition.isEmpty() ? QString() : " WHERE " + view.condition) + " ORDER BY " + view.orderBy);
    q.bind(view.binds);
    q.exec();
    QList<qint64> out;
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

void LogBook::deleteEntry(qint64 number)
{
    Permissions::require(mayDelete());
    Query::run(m_db, "DELETE FROM usys_log WHERE " + m_db.dialect().quoteIdent(QStringLiteral("编号")) + " = :HostNo",
               {{":HostNo", number}});
}

int LogBook::deleteAll(const View &view)
{
    Permissions::require(mayDelete());
    // The inner scope ends the Query before commit; commit is reached only when exec has not
    // thrown.
    Transaction tx(m_db);
    int n = 0;
    {
        Query q(m_db);
        q.prepare("DELETE FROM usys_log" + (view.condition.isEmpty() ? QString() : " WHERE " + view.condition));
        q.bind(view.binds);
        q.exec();
        n = q.numRowsAffected();
    }
    tx.commit();
    return n;
}

} // namespace vek

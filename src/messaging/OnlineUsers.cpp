/*
 * Lists usys_online rows for one OnlineState page, adding a computed column that marks each row as
 * live by the Online page's condition, whatever page is shown.
 */
#include "OnlineUsers.h"

#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

namespace vek {

QList<OnlineUsers::Row> OnlineUsers::rows(OnlineState::Page page) const
{
    const OnlineState state(m_db, m_clock);
    const OnlineState::Filter f = state.page(page);
    const QString live = "CASE WHEN " + state.page(OnlineState::Page::Online).condition + " THEN 1 ELSE 0 END";
    QString sql = QStringLiteral("SELECT 用户, 计算机名称, 登录时间, 登录次数, 最后一次在线时间, ") + live
                  + QStringLiteral(" FROM usys_online");
    if (!f.condition.isEmpty())
        sql += " WHERE " + f.condition;
    // Rows follow the page's own order first and then the newest login time.
    sql += " ORDER BY " + (f.orderBy.isEmpty() ? QString() : f.orderBy + ", ") + QStringLiteral("登录时间 DESC");
    Query q(m_db);
    q.prepare(sql);
    // Only binds whose placeholder appears in the built SQL are bound.
    for (auto it = f.binds.cbegin(); it != f.binds.cend(); ++it)
        if (sql.contains(it.key()))
            q.bind(it.key(), it.value());
    q.exec();
    QList<Row> out;
    while (q.next())
        out << Row{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString(),
                   q.value(3).toInt(), q.value(4).toString(), q.value(5).toInt() == 1};
    return out;
}

} // namespace vek

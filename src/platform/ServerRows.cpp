#include "ServerRows.h"

#include "DbError.h"
#include "ServerProtocol.h"
#include "SqlDialect.h"
#include "TDModule.h"

#include <libpq-fe.h>

namespace vek {

std::unique_ptr<ServerRows> ServerRows::run(TDModule &db, const QString &sql, const QVariantMap &binds)
{
    if (db.engine() != Engine::Postgres)
        return nullptr;
    PGconn *conn = ServerConnection(db);
    // A result the driver is still reading (row by row) is its to finish first.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return nullptr;
    QStringList names;
    const QByteArray text = ServerPositional(sql, &names).toUtf8();
    ServerValues values;
    values.reserve(names.size());
    for (const QString &name : names) {
        const auto it = binds.constFind(QLatin1Char(':') + name);
        if (it == binds.constEnd())
            return nullptr; // the driver says what is missing
        const QVariant v = db.dialect().toDb(*it);
        // The server keeps no NUL in text; say so instead of its raw error.
        if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
            throw DbError(QStringLiteral("文本中不能含有空字符。"), sql);
        values.add(v);
    }
    PGresult *r = PQexecParams(conn, text.constData(), values.count(), nullptr, values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        ThrowServerError(conn, r, sql);
    return std::unique_ptr<ServerRows>(new ServerRows(r));
}

ServerRows::~ServerRows()
{
    PQclear(m_result);
}

} // namespace vek

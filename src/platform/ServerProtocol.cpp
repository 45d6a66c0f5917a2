/*
 * Supplies what each libpq extended-protocol call here needs: the PGconn behind the Qt driver, SQL
 * whose :name parameters are renumbered as $n, parameter values as text with a null pointer for
 * each SQL NULL, and the conversion of a failed PGresult into LockTimeout or DbError.
 * ServerPositional fills the name list that ServerValues must then follow in the same order.
 * ServerValues must stay alive until the libpq call that reads data() returns.
 */
#include "ServerProtocol.h"

#include "DbError.h"
#include "SqlLexer.h"
#include "TDModule.h"

#include <QDate>
#include <QLocale>
#include <QSqlDriver>
#include <QTime>
#include <cmath>
#include <libpq-fe.h>

namespace vek {

PGconn *ServerConnection(const TDModule &db)
{
    const QVariant handle = db.database().driver()->handle();
    // The type name is checked before the cast below, so a handle from any other driver fails here
    // instead of being read as a PGconn.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        throw DbError(QStringLiteral("数据库没有连接"));
    // The handle holds a PGconn*, so its data is a pointer to that pointer.
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    if (!conn)
        throw DbError(QStringLiteral("数据库没有连接"));
    return conn;
}

QString ServerPositional(const QString &sql, QStringList *params)
{
    QString out;
    out.reserve(sql.size());
    SqlLexer lex(sql, SqlLexer::Postgres);
    for (SqlToken t = lex.next(); t.kind != SqlToken::End; t = lex.next()) {
        // Everything else is copied as written, including strings, comments and :: casts, so a
        // ':x' inside quotes stays text.
        if (t.kind != SqlToken::Parameter) {
            out += lex.raw(t);
            continue;
        }
        const QString name = lex.value(t);
        // A repeated name reuses its first number: ":a + :b + :a" becomes "$1 + $2 + $1", with
        // params holding a and b.
        qsizetype at = params->indexOf(name);
        if (at < 0) {
            params->append(name);
            at = params->size() - 1;
        }
        out += QLatin1Char('$') + QString::number(at + 1);
    }
    return out;
}

QByteArray ServerTextForm(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "t" : "f";
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return "NaN";
        if (std::isinf(d))
            return d > 0 ? "Infinity" : "-Infinity";
        // The shortest text that reads back as the same double, so 0.1 gives "0.1", not a long
        // expansion.
        return QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
    }
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray:
        // bytea hex input: bytes 0x01 0xAB give "\x01ab".
        return "\\x" + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

void ServerValues::reserve(qsizetype n)
{
    m_texts.reserve(size_t(n));
    m_pointers.reserve(size_t(n));
}

void ServerValues::add(const QVariant &value)
{
    // An invalid or null value stores no text, so m_texts can be shorter than m_pointers.
    if (!value.isValid() || value.isNull()) {
        m_pointers.push_back(nullptr);
        return;
    }
    // A QByteArray keeps its data in place when the vector grows.
    m_texts.push_back(ServerTextForm(value));
    m_pointers.push_back(m_texts.back().constData());
}

void ThrowServerError(PGconn *conn, PGresult *result, const QString &sql)
{
    QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    // Only a result carries a SQLSTATE; a connection-level failure has none and can never become
    // LockTimeout.
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // lock_not_available (lock_timeout ran out) and deadlock_detected: a later try may pass.
    const bool waitedTooLong = state && (qstrcmp(state, "55P03") == 0 || qstrcmp(state, "40P01") == 0);
    if (state)
        text += QStringLiteral("\n(%1)").arg(QString::fromLatin1(state));
    // result is freed before either throw, so the caller must not use it afterwards.
    PQclear(result);
    if (waitedTooLong)
        throw LockTimeout(sql);
    throw DbError(text.isEmpty() ? QStringLiteral("数据库没有连接") : text, sql);
}

} // namespace vek

#include "ServerRows.h"

#include "DbError.h"
#include "SqlDialect.h"
#include "SqlLexer.h"
#include "TDModule.h"

#include <QDate>
#include <QSqlDriver>
#include <libpq-fe.h>
#include <optional>
#include <vector>

namespace vek {

namespace {

PGconn *serverConnection(TDModule &db)
{
    if (db.engine() != Engine::Postgres)
        return nullptr;
    const QVariant h = db.database().driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

// A bound value as the server reads it from text; nothing for a type left to the driver.
std::optional<QByteArray> serverText(const QVariant &v)
{
    if (v.isNull())
        return QByteArray();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "true" : "false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toString().toLatin1();
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!qIsFinite(d))
            return std::nullopt;
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QString: {
        const QString s = v.toString();
        if (s.contains(QChar(0)))
            throw DbError(QStringLiteral("文本中不能含有空字符。"));
        return s.toUtf8();
    }
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    default:
        return std::nullopt;
    }
}

} // namespace

std::unique_ptr<ServerRows> ServerRows::run(TDModule &db, const QString &sql, const QVariantMap &binds)
{
    PGconn *conn = serverConnection(db);
    // A result the driver is still reading (row by row) is its to finish first.
    if (!conn || PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        return nullptr;
    // ":name" placeholders become $1, $2…, one number a name, as the driver numbers them.
    QString text;
    text.reserve(sql.size());
    QStringList names;
    SqlLexer lexer(sql, SqlLexer::Postgres);
    for (SqlToken t = lexer.next(); t.kind != SqlToken::End; t = lexer.next()) {
        if (t.kind != SqlToken::Parameter) {
            text += lexer.raw(t);
            continue;
        }
        const QString name = lexer.raw(t).toString();
        qsizetype n = names.indexOf(name);
        if (n < 0) {
            n = names.size();
            names << name;
        }
        text += QLatin1Char('$') + QString::number(n + 1);
    }
    std::vector<QByteArray> values;
    std::vector<const char *> pointers;
    values.reserve(size_t(names.size()));
    for (const QString &name : names) {
        const auto it = binds.constFind(name);
        if (it == binds.constEnd())
            return nullptr; // the driver says what is missing
        const QVariant v = db.dialect().toDb(*it);
        std::optional<QByteArray> t = serverText(v);
        if (!t)
            return nullptr;
        values.push_back(*t);
        pointers.push_back(v.isNull() ? nullptr : values.back().constData());
    }
    const QByteArray utf8 = text.toUtf8();
    PGresult *r = PQexecParams(conn, utf8.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString why = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn)).trimmed();
        PQclear(r);
        throw DbError(why, sql);
    }
    return std::unique_ptr<ServerRows>(new ServerRows(r));
}

ServerRows::~ServerRows()
{
    PQclear(m_result);
}

} // namespace vek

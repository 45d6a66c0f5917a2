#include "ServerStatement.h"

#include "DbError.h"
#include "SqlLexer.h"
#include "TDModule.h"

#include <QAtomicInteger>
#include <QDate>
#include <QLocale>
#include <QSqlDriver>
#include <QTime>
#include <cmath>
#include <vector>
#include <libpq-fe.h>

namespace vek {

namespace {

QAtomicInteger<quint64> g_statementCounter;

PGconn *connectionOf(const TDModule &db)
{
    const QVariant handle = db.database().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "pg_conn*") != 0)
        throw DbError(QStringLiteral("数据库没有连接"));
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    if (!conn)
        throw DbError(QStringLiteral("数据库没有连接"));
    return conn;
}

// The server's reason as Qt gives it for a failed query: message, then (SQLSTATE).
QString reasonOf(PGconn *conn, const PGresult *result)
{
    QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state)
        text += QStringLiteral("\n(%1)").arg(QString::fromLatin1(state));
    return text.isEmpty() ? QStringLiteral("数据库没有连接") : text;
}

// Statements of Queries that are gone, dropped in one go (only our own names are in it).
// Not in a failed transaction, where the server ignores commands: they wait for the next.
void dropReleased(TDModule &db, PGconn *conn)
{
    std::vector<QByteArray> &names = db.releasedStatements();
    if (names.empty() || PQtransactionStatus(conn) == PQTRANS_INERROR)
        return;
    QByteArray sql;
    for (const QByteArray &name : names)
        sql += "DEALLOCATE " + name + ";";
    names.clear();
    PQclear(PQexec(conn, sql.constData()));
}

// :name parameters as $1, $2 … (one per name), read as the server reads quotes and comments.
QString positional(const QString &sql, QStringList *params)
{
    QString out;
    out.reserve(sql.size());
    SqlLexer lex(sql, SqlLexer::Postgres);
    for (SqlToken t = lex.next(); t.kind != SqlToken::End; t = lex.next()) {
        if (t.kind != SqlToken::Parameter) {
            out += lex.raw(t);
            continue;
        }
        const QString name = lex.value(t);
        qsizetype at = params->indexOf(name);
        if (at < 0) {
            params->append(name);
            at = params->size() - 1;
        }
        out += QLatin1Char('$') + QString::number(at + 1);
    }
    return out;
}

// A value in the server's text form, as the extended protocol takes it apart from the text.
QByteArray textForm(const QVariant &v)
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
        return QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
    }
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray:
        return "\\x" + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

QString escapedText(const QString &text)
{
    QString out = QStringLiteral("E'");
    out.reserve(text.size() + 3);
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            out += c;
        out += c;
    }
    return out + QLatin1Char('\'');
}

} // namespace

ServerStatement::ServerStatement(TDModule &db, const QString &sql) : m_db(db)
{
    PGconn *conn = connectionOf(db);
    dropReleased(db, conn);
    const QByteArray text = positional(sql, &m_params).toUtf8();
    const QByteArray name = "vek_s" + QByteArray::number(g_statementCounter.fetchAndAddRelaxed(1) + 1);
    PGresult *result = PQprepare(conn, name.constData(), text.constData(), 0, nullptr);
    const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    const QString reason = ok ? QString() : reasonOf(conn, result);
    PQclear(result);
    if (!ok)
        throw DbError(reason, sql);
    m_name = name;
    m_connection = db.connectionSerial();
    // Rows or not decides how it runs: transaction commands (ROLLBACK TO SAVEPOINT) must
    // run in a failed transaction, where the server refuses an EXECUTE.
    PGresult *described = PQdescribePrepared(conn, name.constData());
    m_returnsRows = !described || PQresultStatus(described) != PGRES_COMMAND_OK || PQnfields(described) > 0;
    PQclear(described);
}

ServerStatement::~ServerStatement()
{
    // Dropped later, never here: a statement now would cut short the rows of another
    // query still being read.
    if (m_db.connectionSerial() == m_connection)
        m_db.releasedStatements().push_back(m_name);
}

void ServerStatement::bind(const QString &name, const QVariant &value)
{
    m_values.insert(name.startsWith(QLatin1Char(':')) ? name.mid(1) : name, value);
}

QString ServerStatement::executeText() const
{
    QString sql = QStringLiteral("EXECUTE ") + QString::fromLatin1(m_name);
    if (m_params.isEmpty())
        return sql;
    QStringList values;
    for (const QString &param : m_params)
        values << literal(m_values.value(param));
    return sql + QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

int ServerStatement::execute(const QString &sql)
{
    PGconn *conn = connectionOf(m_db);
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    texts.reserve(m_params.size());
    for (const QString &param : m_params) {
        const QVariant v = m_values.value(param);
        if (!v.isValid() || v.isNull()) {
            values.push_back(nullptr);
            continue;
        }
        texts.push_back(textForm(v));
        values.push_back(texts.back().constData());
    }
    PGresult *result = PQexecPrepared(conn, m_name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString reason = reasonOf(conn, result);
        const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        // lock_not_available (lock_timeout ran out) and deadlock_detected: a later try may pass.
        const bool waitedTooLong = state && (qstrcmp(state, "55P03") == 0 || qstrcmp(state, "40P01") == 0);
        PQclear(result);
        if (waitedTooLong)
            throw LockTimeout(sql);
        throw DbError(reason, sql);
    }
    const int changed = QByteArray(PQcmdTuples(result)).toInt();
    PQclear(result);
    return changed;
}

QString ServerStatement::literal(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return QStringLiteral("'NaN'");
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("'Infinity'") : QStringLiteral("'-Infinity'");
        // A negative number stays one value: EXECUTE takes expressions.
        return QLatin1Char('(') + QString::number(d, 'g', QLocale::FloatingPointShortest) + QLatin1Char(')');
    }
    case QMetaType::QDate:
        return escapedText(v.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        return escapedText(v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
    case QMetaType::QDateTime:
        return escapedText(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    case QMetaType::QByteArray:
        return escapedText(QStringLiteral("\\x") + QString::fromLatin1(v.toByteArray().toHex())) + QStringLiteral("::bytea");
    default:
        return escapedText(v.toString());
    }
}

} // namespace vek

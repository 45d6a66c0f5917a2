/*
 * Prepares one statement on the server under a fresh name. It then either runs the statement
 * through PQexecPrepared with its values sent apart from the text, or builds the EXECUTE text with
 * literals for Qt to run when rows come back. m_params gives the order of $1, $2 …, while m_values
 * holds the bound values keyed by name without ':'. The destructor only queues the name on the
 * TDModule. The next constructor on that module deallocates all queued names in one batch.
 */
#include "ServerStatement.h"

#include "DbError.h"
#include "ServerProtocol.h"
#include "TDModule.h"

#include <QAtomicInteger>
#include <QDate>
#include <QLocale>
#include <QTime>
#include <cmath>
#include <vector>
#include <libpq-fe.h>

namespace vek {

namespace {

// Atomic, so statements built on several threads still get distinct names; the first is vek_s1
// because fetchAndAdd returns the old value.
QAtomicInteger<quint64> g_statementCounter;

// Statements of Queries that are gone, dropped in one go (only our own names are in it).
// Not in a failed transaction, where the server ignores commands: they wait for the next.
void dropReleased(TDModule &db, PGconn *conn)
{
    std::vector<QByteArray> &names = db.releasedStatements();
    // The list is left as it is, so the next constructor outside the failed transaction drops
    // these names.
    if (names.empty() || PQtransactionStatus(conn) == PQTRANS_INERROR)
        return;
    QByteArray sql;
    // One text such as "DEALLOCATE vek_s3;DEALLOCATE vek_s7;" is sent with PQexec, and its result
    // is ignored.
    for (const QByteArray &name : names)
        sql += "DEALLOCATE " + name + ";";
    // The list is emptied before sending, so a failing DEALLOCATE is never retried.
    names.clear();
    PQclear(PQexec(conn, sql.constData()));
}

QString escapedText(const QString &text)
{
    // Each backslash and quote is doubled, so a'b\c becomes E'a''b\\c'; the reserve covers E and
    // both quotes.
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
    PGconn *conn = ServerConnection(db);
    dropReleased(db, conn);
    const QByteArray text = ServerPositional(sql, &m_params).toUtf8();
    const QByteArray name = "vek_s" + QByteArray::number(g_statementCounter.fetchAndAddRelaxed(1) + 1);
    // No parameter types are given, so the server infers the type of every $n from its use.
    PGresult *result = PQprepare(conn, name.constData(), text.constData(), 0, nullptr);
    if (!result || PQresultStatus(result) != PGRES_COMMAND_OK)
        ThrowServerError(conn, result, sql);
    PQclear(result);
    // The name and connection serial are kept only after the prepare succeeds. The destructor
    // compares the serial, so a statement from a connection that has since been replaced is never
    // queued for DEALLOCATE.
    m_name = name;
    m_connection = db.connectionSerial();
    // Rows or not decides how it runs: transaction commands (ROLLBACK TO SAVEPOINT) must
    // run in a failed transaction, where the server refuses an EXECUTE.
    PGresult *described = PQdescribePrepared(conn, name.constData());
    // A failed describe counts as returning rows, so the statement falls back to the EXECUTE path.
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
    // One leading ':' is stripped, so ":HostX" and "HostX" share a key; binding the same name
    // again replaces the value.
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
    // For params a and b bound to 5 and "x", this gives "EXECUTE vek_s4(5, E'x')".
    return sql + QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

int ServerStatement::execute(const QString &sql)
{
    PGconn *conn = ServerConnection(m_db);
    ServerValues values;
    values.reserve(m_params.size());
    for (const QString &param : m_params)
        values.add(m_values.value(param));
    PGresult *result = PQexecPrepared(conn, m_name.constData(), values.count(), values.data(), nullptr, nullptr, 0);
    // A null result is treated like a fatal status, so ThrowServerError falls back to the
    // connection's message.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        ThrowServerError(conn, result, sql);
    // PQcmdTuples gives an empty text for commands without a count, which toInt turns into 0.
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
        // escapedText doubles the backslash, so bytes 0x01 0x02 give E'\\x0102'::bytea, which the
        // server reads as \x0102.
        return escapedText(QStringLiteral("\\x") + QString::fromLatin1(v.toByteArray().toHex())) + QStringLiteral("::bytea");
    default:
        return escapedText(v.toString());
    }
}

} // namespace vek

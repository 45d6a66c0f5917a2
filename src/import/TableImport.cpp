/*
 * Copies one source table into the database. importTable() refuses system-like names and creates
 * the table from the source fields through the engine's SqlDialect, dropping an existing one first
 * when asked. It then streams every source row into one prepared INSERT inside a single
 * transaction and returns the count read back. Each value passes through bound(). Rows are then
 * bound with SqliteRows where the query exposes an SQLite statement, and through the driver
 * otherwise. The other helpers derive target names, column types and the messages shown around
 * that call.
 */
#include "TableImport.h"

#include "catalog/CatalogTables.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/SqliteRows.h"
#include "platform/SqlDialect.h"
#include "platform/TDModule.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTime>
#include <optional>

namespace vek {

namespace {

using Kind = ColumnInfo::Kind;

bool hasAutoIncrement(const SourceFieldList &fields)
{
    return std::any_of(fields.cbegin(), fields.cend(), [](const SourceField &f) { return f.autoIncrement; });
}

QStringList namesOf(const SourceFieldList &fields)
{
    QStringList names;
    for (const SourceField &f : fields)
        names << f.name;
    return names;
}

// Times go as HH:mm:ss text; every other value goes through the dialect's conversion.
QVariant bound(const QVariant &v, const SqlDialect &dialect)
{
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    return dialect.toDb(v);
}

// Booleans bind as 0 or 1, integer types as 64-bit, QByteArray as a blob, and anything else as
// text unless null.
void bindDirect(SqliteRows &step, int position, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: step.bind(position, qint64(v.toBool())); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: step.bind(position, qint64(v.toLongLong())); break;
    case QMetaType::Double: step.bind(position, v.toDouble()); break;
    case QMetaType::QByteArray: step.bindBlob(position, v.toByteArray()); break;
    default:
        // A null text is NULL, as the driver binds it.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull()))
            step.bindNull(position);
        else
            step.bind(position, v.toString());
    }
}

} // namespace

// Leaves out source tables whose name matches a catalog table, ignoring case.
QStringList TableImport::withoutCatalogNames(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names) {
        if (!CatalogNames().contains(n, Qt::CaseInsensitive))
            out << n;
    }
    return out;
}

// Only the first dollar is removed: "Sheet1$" gives "Sheet1", "a$b$" gives "ab$".
QString TableImport::targetNameForTable(const QString &sourceTable)
{
    QString name = sourceTable;
    const qsizetype dollar = name.indexOf(u'$');
    if (dollar >= 0)
        name.remove(dollar, 1);
    return name;
}

// The base name is upper-cased: "sales.q1.csv" gives "SALES.Q1".
QString TableImport::targetNameForFile(const QString &path)
{
    return QFileInfo(path).completeBaseName().toUpper();
}

// After trimming and ignoring case, names starting usys_ and the catalog's table names are
// refused.
bool TableImport::isRefusedTarget(const QString &name)
{
    return name.trimmed().startsWith(QLatin1String("usys_"), Qt::CaseInsensitive)
           || CatalogNames().contains(name.trimmed(), Qt::CaseInsensitive);
}

// Tries ID, ID1, ID2 and on until a name the fields lack, ignoring case: with fields "id" and
// "ID1" the result is "ID2".
QString TableImport::identityColumnName(const QStringList &fieldNames)
{
    for (int n = 0;; ++n) {
        const QString name = n == 0 ? QStringLiteral("ID") : QStringLiteral("ID%1").arg(n);
        if (!fieldNames.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

// Auto-increment overrides the kind. Integers of more than 10 digits become bigint. Float becomes
// exact numeric only with decimals, more digits than decimals and at most 38 digits: size 10 with
// 2 decimals gives numeric(10,2), size 40 the float type. Text of unknown size gets 255
// characters.
QString TableImport::columnType(const SourceField &f, const SqlDialect &d)
{
    if (f.autoIncrement)
        return d.identityPrimaryKey();
    switch (f.kind) {
    case Kind::Boolean: return d.bitType();
    case Kind::Memo: return d.textType();
    case Kind::Blob: return d.engine() == Engine::Postgres ? QStringLiteral("bytea") : QStringLiteral("blob");
    case Kind::Integer: return f.size > 10 ? QStringLiteral("bigint") : d.integerType();
    case Kind::Currency: return QStringLiteral("numeric(19,4)");
    case Kind::Float:
        if (f.decimals > 0 && f.size > f.decimals && f.size <= 38)
            return QStringLiteral("numeric(%1,%2)").arg(f.size).arg(f.decimals);
        return d.floatType();
    case Kind::Date: return d.dateType();
    case Kind::DateTime: return f.timeOnly ? QStringLiteral("time") : d.dateTimeType();
    case Kind::Text: return d.varcharType(f.size > 0 ? f.size : 255);
    default: return d.textType();
    }
}

// Without an auto-increment field, an extra identity primary key column is added under a name from
// identityColumnName(). The INSERT never lists it, so the database fills it.
QString TableImport::createTableSql(const QString &table, const SourceFieldList &fields, const SqlDialect &d)
{
    QStringList columns;
    for (const SourceField &f : fields)
        columns << d.quoteIdent(f.name) + u' ' + columnType(f, d);
    if (!hasAutoIncrement(fields))
        columns << d.quoteIdent(identityColumnName(namesOf(fields))) + u' ' + d.identityPrimaryKey();
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(d.quoteIdent(table), columns.join(QStringLiteral(", ")));
}

std::optional<qint64> TableImport::importTable(TDModule &db, SourceTable &source, const QString &table, bool copyRows,
                                               bool replace, const Progress &progress)
{
    // The name is checked before anything is opened or changed.
    if (isRefusedTarget(table))
        throw DbError(QStringLiteral("“%1”是系统表的名称，不能作为导入的表名。").arg(table));
    const SqlDialect &d = db.dialect();
    const SourceFieldList fields = source.fields();
    if (fields.isEmpty())
        throw DbError(QStringLiteral("数据表“%1”没有字段，无法导入。").arg(source.name()));
    const QString quoted = d.quoteIdent(table);
    // Runs SQL on the shared query and hands any failure to throwSqlError with the statement.
    const auto run = [&db](QSqlQuery &q, const QString &sql) {
        if (!q.exec(sql))
            db.throwSqlError(q.lastError(), sql);
    };

    // Drop, create and every insert share this transaction, and nothing is committed until
    // tx.commit() at the end.
    Transaction tx(db);
    QSqlQuery q(db.database());
    // The drop uses the name db.actualTableName() reports, which may differ from the name given.
    if (replace && db.tableExists(table))
        run(q, QStringLiteral("DROP TABLE ") + d.quoteIdent(db.actualTableName(table)));
    run(q, createTableSql(table, fields, d));

    if (copyRows) {
        QStringList columns, marks;
        for (const SourceField &f : fields) {
            columns << d.quoteIdent(f.name);
            marks << QStringLiteral("?");
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted, columns.join(u','), marks.join(u','));
        Query ins(db);
        if (!ins.raw().prepare(insert))
            db.throwSqlError(ins.raw().lastError(), insert);
        // On a file each row is bound and stepped with the engine's own calls: the
        // driver's per-row work costs more than the insert.
        sqlite3_stmt *raw = SqliteRows::statementOf(ins);
        // With no SQLite statement behind the query, the driver path below is used.
        std::optional<SqliteRows> step;
        if (raw)
            step.emplace(raw);
        QVariantList row;
        qint64 copied = 0;
        while (source.next(row)) {
            if (step) {
                // The direct path rewinds, then binds from position 1; the driver path binds from
                // 0. A value a row lacks binds as NULL.
                step->rewind();
                for (int i = 0; i < fields.size(); ++i)
                    bindDirect(*step, i + 1, bound(row.value(i), d));
                step->next();
            } else {
                for (int i = 0; i < fields.size(); ++i)
                    ins.raw().bindValue(i, bound(row.value(i), d));
                if (!ins.raw().exec())
                    db.throwSqlError(ins.raw().lastError(), insert);
            }
            // Progress is asked at every 1000th row (1000, 2000 and on), and false from it stops
            // the copy.
            if (++copied % 1000 == 0 && progress && !progress(copied))
                return std::nullopt; // the transaction rolls back
        }
        // The identity goes on after the keys brought along.
        for (const SourceField &f : fields) {
            // Postgres only: the serial sequence is set so the next generated value is the largest
            // copied key plus one, or 1 on an empty table.
            if (!f.autoIncrement || d.engine() != Engine::Postgres)
                continue;
            const QString sql = QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE(MAX(%1), 0) + 1, false) FROM %2")
                                    .arg(d.quoteIdent(f.name), quoted);
            QSqlQuery s(db.database());
            s.prepare(sql);
            s.addBindValue(quoted);
            s.addBindValue(d.quoteIdent(f.name).remove(u'"'));
            if (!s.exec())
                db.throwSqlError(s.lastError(), sql);
        }
    }
    // The table is new, so the count is the rows inserted, and 0 when copyRows is false.
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + quoted;
    run(q, count);
    const qint64 rows = q.next() ? q.value(0).toLongLong() : 0;
    tx.commit();
    return rows;
}

QString TableImport::existsQuestion(const QString &table)
{
    return QStringLiteral("数据表\"%1\"已存在，确认要删除重建吗?").arg(table);
}

// The row count appears only when one is given.
QString TableImport::importedMessage(const QString &table, std::optional<qint64> rows)
{
    if (rows)
        return QStringLiteral("数据表\"%1\"导入成功,导入记录%2!").arg(table).arg(*rows);
    return QStringLiteral("数据表\"%1\"导入成功!").arg(table);
}

QString TableImport::importedTablesMessage(int tables)
{
    return QStringLiteral("共导入数据表%1个!").arg(tables);
}

} // namespace vek

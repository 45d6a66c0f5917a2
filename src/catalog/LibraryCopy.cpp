#include "LibraryCopy.h"

#include "catalog/CatalogTables.h"
#include "catalog/LibraryTableRows.h"
#include "catalog/ServerConnection.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Query.h"
#include "platform/SqlDialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUrl>

namespace vek {

namespace {

using Kind = ColumnInfo::Kind;

// The type a column gets on the target: its kind in the target's words, fixed-point
// numbers with their precision, text with its length.
QString targetType(const ColumnInfo &c, const QString &fullType, const SqlDialect &to)
{
    const QString t = fullType.trimmed().toLower();
    if ((t.startsWith(QLatin1String("numeric(")) || t.startsWith(QLatin1String("decimal(")))
        && c.kind != Kind::Integer) {
        const QString digits = t.mid(t.indexOf(u'(')).remove(u' ');
        bool plain = true;
        for (QChar ch : digits)
            plain = plain && (ch.isDigit() || ch == u'(' || ch == u')' || ch == u',');
        if (plain)
            return QStringLiteral("numeric") + digits;
    }
    switch (c.kind) {
    case Kind::Integer:
        if (t.contains(QLatin1String("bigint")) || t == QLatin1String("int8"))
            return QStringLiteral("bigint");
        return to.integerType();
    case Kind::Float: return to.floatType();
    case Kind::Currency: return QStringLiteral("numeric(19,4)");
    case Kind::Boolean: return to.bitType();
    case Kind::Date: return to.dateType();
    case Kind::DateTime: return to.dateTimeType();
    case Kind::Memo: return to.textType();
    case Kind::Blob: return to.engine() == Engine::Postgres ? QStringLiteral("bytea") : QStringLiteral("blob");
    case Kind::Text: return c.size > 0 ? to.varcharType(c.size) : to.textType();
    case Kind::Other: break;
    }
    if (t.startsWith(QLatin1String("time")) && !t.contains(QLatin1String("stamp")))
        return QStringLiteral("time");
    return to.textType();
}

// The source's types as written: SQLite keeps each declaration, the server spells
// them out with their modifiers.
QHash<QString, QString> fullTypes(TDModule &db, const QString &table)
{
    QHash<QString, QString> out;
    if (db.engine() == Engine::Postgres) {
        Query q(db, "SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a "
                    "WHERE a.attrelid = to_regclass(:HostT) AND a.attnum > 0 AND NOT a.attisdropped",
                {{":HostT", db.dialect().quoteIdent(table)}});
        while (q.next())
            out.insert(q.value(0).toString().toLower(), q.value(1).toString());
    } else {
        for (const ColumnInfo &c : db.columns(table))
            out.insert(c.name.toLower(), c.declaredType);
    }
    return out;
}

QString createStatement(TDModule &from, const QString &table, const SqlDialect &to)
{
    const ColumnList columns = from.columns(table);
    const QHash<QString, QString> types = fullTypes(from, table);
    QStringList defs, keys;
    bool identity = false;
    for (const ColumnInfo &c : columns) {
        if (c.autoIncrement && !identity) {
            identity = true;
            defs << to.quoteIdent(c.name) + u' ' + to.identityPrimaryKey();
            continue;
        }
        defs << to.quoteIdent(c.name) + u' ' + targetType(c, types.value(c.name.toLower()), to)
                    + (c.notNull ? QStringLiteral(" NOT NULL") : QString());
        if (c.primaryKey)
            keys << to.quoteIdent(c.name);
    }
    if (!identity && !keys.isEmpty())
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(to.quoteIdent(table), defs.join(QStringLiteral(", ")));
}

qint64 countRows(TDModule &db, const QString &table)
{
    return Query::scalar(db, "SELECT count(*) FROM " + db.dialect().quoteIdent(table)).toLongLong();
}

} // namespace

std::optional<ConnectionTarget> LibraryCopy::parseTarget(const QString &text, const IniFile &ini, QString *error)
{
    ConnectionTarget t;
    if (text.compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0) {
        t.engine = Engine::Postgres;
        t.server = StartupServerParams(ini);
        if (t.server.database.isEmpty()) {
            *error = QStringLiteral("设置文件的 DATABASE 节没有数据库。");
            return std::nullopt;
        }
        return t;
    }
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(text);
        t.engine = Engine::Postgres;
        t.server.host = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
        t.server.port = url.port(5432);
        t.server.database = url.path().mid(1);
        t.server.user = url.userName().isEmpty() ? qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER")) : url.userName();
        t.server.password = url.password();
        if (!url.isValid() || t.server.database.isEmpty()) {
            *error = QStringLiteral("“%1”不是 postgresql://主机:端口/数据库。").arg(text);
            return std::nullopt;
        }
        return t;
    }
    if (text.endsWith(QLatin1String(".vek"), Qt::CaseInsensitive)) {
        t.engine = Engine::Sqlite;
        t.file = QFileInfo(text).absoluteFilePath();
        return t;
    }
    *error = QStringLiteral("“%1”既不是 .vek 资源库文件，也不是 postgresql:// 或 DATABASE。").arg(text);
    return std::nullopt;
}

std::optional<LibraryCopy::Result> LibraryCopy::copy(TDModule &from, TDModule &to, const Progress &progress)
{
    const QStringList tables = from.tableNames();
    for (const QString &table : tables) {
        if (to.tableExists(table))
            throw DbError(QStringLiteral("目标数据库已有数据表“%1”，资源库没有复制。").arg(table));
    }
    Result result;
    Transaction tx(to);
    // Catalog tables first, as the target engine makes them; then the user's tables.
    QStringList ordered;
    for (const QString &table : tables) {
        if (IsCatalogTable(table))
            ordered << table;
    }
    for (const QString &table : tables) {
        if (!IsCatalogTable(table))
            ordered << table;
    }
    for (const QString &table : ordered) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < CatalogNames().size(); ++i) {
            if (CatalogNames()[i].compare(table, Qt::CaseInsensitive) == 0)
                index = i;
        }
        Query::run(to, index >= 0 ? CatalogCreateStatement(CatalogTable(index), to.dialect())
                                  : createStatement(from, table, to.dialect()));
        const std::optional<qint64> rows = LibraryTableRows::copy(from, to, table, [&](qint64 n) {
            return !progress || progress(table, n);
        });
        if (!rows)
            return std::nullopt; // rolls back
        LibraryTableRows::carrySequences(from, to, table);
        // Every row arrived, or nothing does. The server's own report of the rows it
        // wrote stands for a count of the table (which would read the rows again).
        const qint64 source = countRows(from, table);
        const qint64 target = to.engine() == Engine::Postgres ? *rows : countRows(to, table);
        if (source != *rows || target != source)
            throw DbError(QStringLiteral("数据表“%1”复制后记录数不符：源 %2，目标 %3。资源库没有复制。")
                              .arg(table).arg(source).arg(target));
        result.tables << table;
        result.rows += target;
    }
    tx.commit();
    return result;
}

LibraryCopy::Result LibraryCopy::copyLibrary(const ConnectionTarget &from, const ConnectionTarget &to,
                                             const Progress &progress)
{
    TDModule source;
    source.openReader(from);
    TDModule target;
    QString partial;
    if (to.engine == Engine::Sqlite) {
        if (QFileInfo::exists(to.file))
            throw DbError(QStringLiteral("文件“%1”已存在，资源库没有复制。").arg(QDir::toNativeSeparators(to.file)));
        partial = to.file + QStringLiteral(".part");
        QFile::remove(partial);
        target.createSqliteFile(partial);
    } else {
        target.openServer(to.server);
    }
    std::optional<Result> r;
    try {
        r = copy(source, target, progress);
    } catch (...) {
        target.close();
        if (!partial.isEmpty())
            QFile::remove(partial);
        throw;
    }
    target.close();
    if (!partial.isEmpty()) {
        if (!r || !QFile::rename(partial, to.file)) {
            QFile::remove(partial);
            if (r)
                throw DbError(QStringLiteral("文件“%1”未能写入。").arg(QDir::toNativeSeparators(to.file)));
        }
    }
    if (!r)
        throw DbError(QStringLiteral("复制已取消，资源库没有复制。"));
    return *r;
}

QString LibraryCopy::doneMessage(const Result &r)
{
    return QStringLiteral("资源库复制完成：数据表%1个，记录%2条。").arg(r.tables.size()).arg(r.rows);
}

} // namespace vek

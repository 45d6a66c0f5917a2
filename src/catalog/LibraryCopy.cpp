#include "LibraryCopy.h"

#include "catalog/CatalogTables.h"
#include "catalog/ColumnDefaults.h"
#include "catalog/LibraryTableRows.h"
#include "catalog/ServerConnection.h"
#include "catalog/TableIndexes.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Query.h"
#include "platform/SqlDialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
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
                {{":HostT", db.dialect().quoteExactIdent(table)}});
        while (q.next())
            out.insert(q.value(0).toString().toLower(), q.value(1).toString());
    } else {
        for (const ColumnInfo &c : db.columns(table))
            out.insert(c.name.toLower(), c.declaredType);
    }
    return out;
}

// The server keeps the names the program makes in lower case, as quoteIdent folds them
// everywhere. A table's, column's or index's spelling goes along as its comment, so a copy back
// to a file gets "Students" again and not "students".
// object is what quoteIdent made of name (or of its table and it, for a column).
void keepSpelling(TDModule &to, const char *what, const QString &object, const QString &name)
{
    // A backslash would mean something else with standard_conforming_strings off.
    if (to.engine() != Engine::Postgres || name.toLower() == name || name.contains(u'\\'))
        return;
    Query::run(to, QStringLiteral("COMMENT ON %1 %2 IS %3").arg(QLatin1String(what), object, SqlDialect::stringLiteral(name)));
}

// The spelling a server table or index was copied under, when its comment holds one.
QString spelling(TDModule &from, const QString &name)
{
    if (from.engine() != Engine::Postgres)
        return name;
    const QString comment = Query::scalar(from, "SELECT obj_description(to_regclass(:HostN), 'pg_class')",
                                          {{":HostN", from.dialect().quoteExactIdent(name)}})
                                .toString();
    return comment.toLower() == name ? comment : name;
}

// A library the program made on the server has its tables in lower case and their names
// as the user wrote them in the catalog (FirstTable, TableName...): the spelling each
// lower-case name has there, when the catalog spells it one way only.
QHash<QString, QString> catalogSpellings(TDModule &from)
{
    QHash<QString, QString> out;
    if (from.engine() != Engine::Postgres)
        return out;
    const struct {
        CatalogTable table;
        const char *column;
    } places[] = {{CatalogTable::System, "FirstTable"},
                  {CatalogTable::System, "SecondTable"},
                  {CatalogTable::Dict, "TableName"},
                  {CatalogTable::MastDetail, "SecondTable"}};
    QSet<QString> ambiguous;
    for (const auto &place : places) {
        const QString table = CatalogName(place.table), column = QString::fromLatin1(place.column);
        if (!from.tableExists(table))
            continue;
        bool present = false;
        for (const ColumnInfo &c : from.columns(table))
            present = present || c.name.compare(column, Qt::CaseInsensitive) == 0;
        if (!present)
            continue;
        const SqlDialect &d = from.dialect();
        Query q(from, "SELECT DISTINCT " + d.quoteIdent(column) + " FROM " + d.quoteIdent(table));
        while (q.next()) {
            const QString name = q.value(0).toString().trimmed();
            const QString key = name.toLower();
            if (name.isEmpty() || key == name)
                continue;
            const auto found = out.constFind(key);
            if (found != out.cend() && *found != name)
                ambiguous.insert(key);
            out.insert(key, name);
        }
    }
    for (const QString &key : ambiguous)
        out.remove(key);
    return out;
}

// The spelling of each column of a server table (see spelling()), by its name there.
QHash<QString, QString> columnSpellings(TDModule &from, const QString &table)
{
    QHash<QString, QString> out;
    if (from.engine() != Engine::Postgres)
        return out;
    Query q(from,
            "SELECT attname, col_description(attrelid, attnum) FROM pg_attribute WHERE attrelid = to_regclass(:HostT) "
            "AND attnum > 0 AND NOT attisdropped",
            {{":HostT", from.dialect().quoteExactIdent(table)}});
    while (q.next()) {
        const QString name = q.value(0).toString(), comment = q.value(1).toString();
        if (comment.toLower() == name)
            out.insert(name, comment);
    }
    return out;
}

// table as the source spells it, target as the target gets it; spelled as columnSpellings gives.
QString createStatement(TDModule &from, const QString &table, const QString &target,
                        const QHash<QString, QString> &spelled, const SqlDialect &to)
{
    const ColumnList columns = from.columns(table);
    const QHash<QString, QString> types = fullTypes(from, table);
    const QHash<QString, QString> defaults = ColumnDefaults::read(from, table);
    QStringList defs, keys;
    bool identity = false;
    for (const ColumnInfo &c : columns) {
        const QString name = spelled.value(c.name, c.name);
        if (c.autoIncrement && !identity) {
            identity = true;
            defs << to.quoteIdent(name) + u' ' + to.identityPrimaryKey();
            continue;
        }
        // Only a default both engines read alike goes along; any other is left off.
        const auto found = defaults.constFind(c.name);
        const QString value = found == defaults.cend() ? QString() : ColumnDefault::parse(*found, from.engine()).render(c, to);
        defs << to.quoteIdent(name) + u' ' + targetType(c, types.value(c.name.toLower()), to)
                    + (value.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + value)
                    + (c.notNull ? QStringLiteral(" NOT NULL") : QString());
        if (c.primaryKey)
            keys << to.quoteIdent(name);
    }
    if (!identity && !keys.isEmpty())
        defs << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(to.quoteIdent(target), defs.join(QStringLiteral(", ")));
}

// quoted: the table's name made SQL by the engine's rules for it.
qint64 countRows(TDModule &db, const QString &quoted)
{
    return Query::scalar(db, "SELECT count(*) FROM " + quoted).toLongLong();
}

bool nameTaken(TDModule &to, const QString &name)
{
    if (to.engine() == Engine::Postgres)
        return Query::scalar(to, "SELECT count(*) FROM pg_class WHERE relname = :HostN AND relnamespace = "
                                 "(SELECT oid FROM pg_namespace WHERE nspname = current_schema())",
                             {{":HostN", name.toLower()}})
                   .toInt()
            > 0;
    return Query::scalar(to, "SELECT count(*) FROM sqlite_master WHERE name = :HostN COLLATE NOCASE", {{":HostN", name}})
               .toInt()
        > 0;
}

// wanted, or wanted_2, wanted_3... : an index name the target has no table, index or
// sequence of, that its quoteIdent takes (shortened to fit), and that SQLite lets a
// user make.
QString freeIndexName(TDModule &to, const QString &wanted)
{
    const SqlDialect &d = to.dialect();
    const int maxBytes = to.engine() == Engine::Postgres ? 63 : 1024;
    QString base;
    for (QChar c : wanted)
        base += c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'"' || c.category() == QChar::Other_Format ? u'_' : c;
    if (base.trimmed().isEmpty())
        base = QStringLiteral("index");
    if (to.engine() == Engine::Sqlite && base.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        base.prepend(QStringLiteral("ix_"));
    for (int n = 1; n < 10000; ++n) {
        const QString suffix = n == 1 ? QString() : QStringLiteral("_%1").arg(n);
        QString stem = base;
        while (!stem.isEmpty() && (stem + suffix).toUtf8().size() > maxBytes) {
            stem.chop(1);
            if (!stem.isEmpty() && stem.back().isHighSurrogate())
                stem.chop(1);
        }
        const QString name = stem + suffix;
        bool quotable = true;
        try {
            d.quoteIdent(name);
        } catch (const DbError &) {
            quotable = false;
        }
        if (quotable && !nameTaken(to, name))
            return name;
    }
    throw DbError(QStringLiteral("索引“%1”在目标数据库找不到可用的名称。").arg(wanted));
}

struct PendingIndexes {
    QString target; // the table on the target
    IndexList indexes;
};

// After the rows: one index build per index instead of an update per row.
void createIndexes(TDModule &from, TDModule &to, const PendingIndexes &p)
{
    const SqlDialect &d = to.dialect();
    const ColumnList columns = to.columns(p.target);
    for (const TableIndex &ix : p.indexes) {
        QStringList keys;
        for (qsizetype i = 0; i < ix.columns.size(); ++i) {
            for (const ColumnInfo &c : columns) {
                if (c.name.compare(ix.columns[i], Qt::CaseInsensitive) == 0) {
                    keys << d.quoteIdent(c.name) + (ix.descending.value(i) ? QStringLiteral(" DESC") : QString());
                    break;
                }
            }
        }
        if (keys.size() != ix.columns.size())
            throw DbError(QStringLiteral("数据表“%1”的索引“%2”的字段在目标数据库不存在，资源库没有复制。")
                              .arg(p.target, ix.name));
        // SQLite names a UNIQUE constraint's index itself, under a name nobody else may make.
        const QString wanted = ix.fromConstraint && from.engine() == Engine::Sqlite
            ? p.target + u'_' + ix.columns.join(u'_') + QStringLiteral("_key")
            : spelling(from, ix.name);
        const QString name = freeIndexName(to, wanted);
        Query::run(to, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                           .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), d.quoteIdent(name),
                                d.quoteIdent(p.target), keys.join(QStringLiteral(", "))));
        keepSpelling(to, "INDEX", d.quoteIdent(name), name);
    }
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
    // Each table as the source spells it, and as the target is to have it.
    const QStringList tables = from.tableNames();
    const QHash<QString, QString> catalogSpelled = catalogSpellings(from);
    QHash<QString, QString> targetNames;
    for (const QString &table : tables) {
        QString target = IsCatalogTable(table) ? table : spelling(from, table);
        if (target == table)
            target = catalogSpelled.value(table, table);
        if (to.tableExists(target))
            throw DbError(QStringLiteral("目标数据库已有数据表“%1”，资源库没有复制。").arg(target));
        targetNames.insert(table, target);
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
    QList<PendingIndexes> pending;
    for (const QString &table : ordered) {
        const QString target = targetNames.value(table);
        qsizetype index = -1;
        for (qsizetype i = 0; i < CatalogNames().size(); ++i) {
            if (CatalogNames()[i].compare(table, Qt::CaseInsensitive) == 0)
                index = i;
        }
        // The catalog tables come with the indexes the target's own statements give them.
        if (index >= 0) {
            Query::run(to, CatalogCreateStatement(CatalogTable(index), to.dialect()));
        } else {
            const QHash<QString, QString> spelled = columnSpellings(from, table);
            Query::run(to, createStatement(from, table, target, spelled, to.dialect()));
            keepSpelling(to, "TABLE", to.dialect().quoteIdent(target), target);
            for (const ColumnInfo &c : from.columns(table)) {
                const QString name = spelled.value(c.name, c.name);
                keepSpelling(to, "COLUMN", to.dialect().quoteIdent(target) + u'.' + to.dialect().quoteIdent(name), name);
            }
            pending << PendingIndexes{target, TableIndexes::read(from, table)};
        }
        const std::optional<qint64> rows = LibraryTableRows::copy(from, to, table, [&](qint64 n) {
            return !progress || progress(table, n);
        });
        if (!rows)
            return std::nullopt; // rolls back
        LibraryTableRows::carrySequences(from, to, table);
        // Every row arrived, or nothing does. The server's own report of the rows it
        // wrote stands for a count of the table (which would read the rows again).
        const qint64 source = countRows(from, from.dialect().quoteExactIdent(table));
        const qint64 landed = to.engine() == Engine::Postgres ? *rows : countRows(to, to.dialect().quoteIdent(target));
        if (source != *rows || landed != source)
            throw DbError(QStringLiteral("数据表“%1”复制后记录数不符：源 %2，目标 %3。资源库没有复制。")
                              .arg(table).arg(source).arg(landed));
        result.tables << target;
        result.rows += landed;
    }
    // Indexes once every table is there: a name is only free if no table has it.
    for (const PendingIndexes &p : pending)
        createIndexes(from, to, p);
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

#include "TableIndexes.h"

#include "platform/Query.h"
#include "platform/SqlDialect.h"
#include "platform/TDModule.h"

#include <QHash>
#include <algorithm>

namespace vek {

namespace {

IndexList readSqlite(TDModule &db, const QString &table)
{
    const SqlDialect &d = db.dialect();
    IndexList found;
    {
        // Columns of index_list: 1 name, 2 unique, 3 origin (c for CREATE INDEX, u for a UNIQUE
        // constraint, pk for the primary key), 4 partial.
        Query q(db, "PRAGMA index_list(" + d.quoteExactIdent(table) + ")");
        while (q.next()) {
            const QString origin = q.value(3).toString();
            if (origin == u"pk" || q.value(4).toInt() != 0)
                continue;
            TableIndex ix;
            ix.name = q.value(1).toString();
            ix.unique = q.value(2).toInt() != 0;
            ix.fromConstraint = origin == u"u";
            found << ix;
        }
    }
    IndexList out;
    for (TableIndex &ix : found) {
        bool plain = true;
        // Columns of index_xinfo: 1 column id, 2 name, 3 descending, 4 collation, 5 whether the
        // entry is a key. For an index on (a DESC, lower(b)) the second key has column id -2, so
        // plain turns false and the whole index is dropped.
        Query q(db, "PRAGMA index_xinfo(" + d.quoteExactIdent(ix.name) + ")");
        while (q.next()) {
            if (q.value(5).toInt() == 0)
                continue; // the row id every entry carries
            // cid -2 is an expression, -1 the row id itself.
            plain = plain && q.value(1).toInt() >= 0
                && q.value(4).toString().compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0;
            ix.columns << q.value(2).toString();
            ix.descending << (q.value(3).toInt() != 0);
        }
        if (plain && !ix.columns.isEmpty())
            out << ix;
    }
    // Sorted by name to give the same order as the server query's ORDER BY.
    std::sort(out.begin(), out.end(), [](const TableIndex &a, const TableIndex &b) { return a.name < b.name; });
    return out;
}

IndexList readServer(TDModule &db, const QString &table)
{
    const QString regclass = db.dialect().quoteExactIdent(table);
    struct Column {
        QString name;
        QString collation;
    };
    // Keyed by attnum as text, so the space-separated numbers of indkey look it up directly.
    QHash<QString, Column> columns; // by attnum
    {
        Query q(db,
                "SELECT attnum, attname, attcollation FROM pg_attribute WHERE attrelid = to_regclass(:HostT) "
                "AND attnum > 0 AND NOT attisdropped",
                {{":HostT", regclass}});
        while (q.next())
            columns.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    }
    IndexList out;
    Query q(db,
            "SELECT c.relname, ix.indisunique, ix.indkey::text, ix.indoption::text, ix.indcollation::text, "
            "ix.indnkeyatts, EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = ix.indexrelid "
            "AND k.conrelid = ix.indrelid AND k.contype = 'u') "
            "FROM pg_index ix JOIN pg_class c ON c.oid = ix.indexrelid JOIN pg_am am ON am.oid = c.relam "
            "WHERE ix.indrelid = to_regclass(:HostT) AND NOT ix.indisprimary AND ix.indisvalid "
            "AND NOT ix.indisexclusion AND am.amname = 'btree' AND ix.indpred IS NULL AND ix.indexprs IS NULL "
            "ORDER BY c.relname",
            {{":HostT", regclass}});
    while (q.next()) {
        TableIndex ix;
        ix.name = q.value(0).toString();
        ix.unique = q.value(1).toBool();
        ix.fromConstraint = q.value(6).toBool();
        // indkey, indoption and indcollation come back as space-separated vectors. For indkey "2 3
        // 4" with indnkeyatts 2, only attnums 2 and 3 are keys. With indoption "1 0" the first key
        // is descending, because bit 1 is the DESC flag.
        const QStringList keys = q.value(2).toString().split(u' ', Qt::SkipEmptyParts);
        const QStringList options = q.value(3).toString().split(u' ', Qt::SkipEmptyParts);
        const QStringList collations = q.value(4).toString().split(u' ', Qt::SkipEmptyParts);
        const int keyCount = q.value(5).toInt();
        bool plain = keyCount > 0 && keys.size() >= keyCount && options.size() >= keyCount
            && collations.size() >= keyCount;
        // INCLUDE columns after the keys only ride along: the keys decide what is unique.
        for (int i = 0; plain && i < keyCount; ++i) {
            const auto c = columns.constFind(keys[i]);
            // A key missing from the map, such as attnum 0 for an expression, or a collation other
            // than the column's own marks the index as not plain.
            plain = c != columns.cend() && c->collation == collations[i];
            if (plain) {
                ix.columns << c->name;
                ix.descending << ((options[i].toInt() & 1) != 0);
            }
        }
        if (plain)
            out << ix;
    }
    return out;
}

} // namespace

IndexList TableIndexes::read(TDModule &db, const QString &table)
{
    return db.engine() == Engine::Postgres ? readServer(db, table) : readSqlite(db, table);
}

} // namespace vek

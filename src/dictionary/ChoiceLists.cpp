/*
 * Reads and writes the Range lists and FromTable lookups kept in usys_dict under one dictionary
 * key. Each query is a fixed head, the condition DictionaryKey gives for the key in the database's
 * dialect, and an optional tail, with the key's values bound afterwards. keyOf picks which key to
 * use, and pages, save and codeTables then take that key as a string.
 */
#include "ChoiceLists.h"

#include "platform/Query.h"
#include "platform/TDModule.h"

namespace vek {

namespace {

QString text(const QVariant &v)
{
    // Null becomes an empty string, so callers only need to test isEmpty.
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The rows keyed exactly by key (title or table alike), public rows left out.
QString keyCondition(TDModule &db, const QString &key)
{
    return DictionaryKey(key).condition(db.dialect(), false);
}

// Runs head + the key's condition + tail on q.
void selectOfKey(TDModule &db, Query &q, const QString &head, const QString &key, const QString &tail = {})
{
    q.prepare(head + keyCondition(db, key) + tail);
    DictionaryKey(key).bind(q);
    q.exec();
}

} // namespace

QString ChoiceLists::keyOf(const DictionaryKey &key)
{
    // Title before table: when both have rows the title is returned, and a blank candidate is
    // skipped without running a query.
    for (const QString &k : {key.title(), key.table()}) {
        if (k.trimmed().isEmpty())
            continue;
        Query q(m_db);
        selectOfKey(m_db, q, QStringLiteral("SELECT count(*) FROM usys_dict WHERE "), k);
        if (q.next() && q.value(0).toInt() > 0)
            return k;
    }
    return {};
}

QList<ChoiceLists::Page> ChoiceLists::pages(const QString &key)
{
    Query q(m_db);
    selectOfKey(m_db, q, QStringLiteral("SELECT Range, EField, Type, CField FROM usys_dict WHERE "), key,
                QStringLiteral(" ORDER BY id"));
    QList<Page> out;
    while (q.next()) {
        const QString range = q.value(0).isNull() ? QString() : q.value(0).toString();
        // Type is trimmed but Range only for this test: Range blank with Type "整数" is skipped,
        // while Range blank with Type blank is kept as an empty page.
        if (range.trimmed().isEmpty() && !text(q.value(2)).isEmpty())
            continue;
        const QString field = text(q.value(1));
        const QString caption = text(q.value(3));
        out.append({field, caption.isEmpty() ? field : caption, range});
    }
    return out;
}

void ChoiceLists::save(const QString &key, const QList<Page> &pages)
{
    Transaction t(m_db);
    Query q(m_db);
    q.prepare(QStringLiteral("UPDATE usys_dict SET Range = :HostRange WHERE ") + keyCondition(m_db, key)
              + QStringLiteral(" AND EField = :HostField"));
    for (const Page &p : pages) {
        // The key is bound again for each page along with that page's values; a field that matches
        // no row updates nothing.
        DictionaryKey(key).bind(q);
        q.bind(QStringLiteral(":HostRange"), p.range);
        q.bind(QStringLiteral(":HostField"), p.field);
        q.exec();
    }
    t.commit();
}

QList<ChoiceLists::CodeTable> ChoiceLists::codeTables(const QString &key, QStringList *missing)
{
    Query q(m_db);
    selectOfKey(m_db, q, QStringLiteral("SELECT FromTable, EField FROM usys_dict WHERE "), key,
                QStringLiteral(" AND FromTable IS NOT NULL AND FromTable <> '' ORDER BY id"));
    // Every row first: the server runs one statement at a time on the connection.
    QList<CodeTable> rows;
    while (q.next())
        rows.append({text(q.value(1)), text(q.value(0))});
    QList<CodeTable> out;
    for (const CodeTable &r : std::as_const(rows)) {
        if (r.table.isEmpty())
            continue;
        const QString actual = m_db.actualTableName(r.table);
        if (actual.isEmpty()) {
            if (missing)
                *missing << r.field + QStringLiteral(": ") + r.table;
            continue;
        }
        out.append({r.field, actual});
    }
    return out;
}

} // namespace vek

/*
 * Finds the groups of rows in one table that share values on the chosen fields, and turns one
 * chosen group back into a condition selecting its rows. The constructor captures up to kMaxFields
 * columns with their dictionary captions and whether they can be compared. groups runs one GROUP
 * BY … HAVING count(*) > 1 query under the window's condition. groupCondition rebuilds the
 * matching filter from a group's values, so it must get the same field names in the same order as
 * groups did.
 */
#include "DuplicateCheck.h"

#include "dictionary/FieldDictionary.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

namespace vek {

namespace {

bool isText(ColumnInfo::Kind k)
{
    return k == ColumnInfo::Kind::Text;
}

} // namespace

DuplicateCheck::DuplicateCheck(TDModule &db, const QString &table, Condition rows, const DictionaryKey &key)
    : m_db(db), m_table(table), m_rows(std::move(rows))
{
    FieldDictionary dict(db);
    for (const ColumnInfo &c : db.columns(table)) {
        // Columns beyond kMaxFields are not offered at all.
        if (m_fields.size() == kMaxFields)
            break;
        Field f;
        f.name = c.name;
        f.kind = c.kind;
        f.checkable = c.kind != ColumnInfo::Kind::Blob && c.kind != ColumnInfo::Kind::Memo;
        f.caption = dict.GetFieldCaption(key, c.name);
        if (f.caption.trimmed().isEmpty())
            f.caption = c.name;
        m_fields.append(f);
    }
}

const DuplicateCheck::Field *DuplicateCheck::field(const QString &name) const
{
    for (const Field &f : m_fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QList<DuplicateCheck::Group> DuplicateCheck::groups(const QStringList &fieldNames) const
{
    const SqlDialect &d = m_db.dialect();
    QStringList shown, keys;
    for (const QString &name : fieldNames) {
        const Field *f = field(name);
        // An unknown or uncheckable name aborts the whole query instead of being skipped.
        if (!f || !f->checkable)
            throw DbError(QStringLiteral("不能按字段“%1”查重").arg(name));
        const QString expr = d.quoteIdent(f->name);
        // Spellings that differ only in case are one value; one of them stands for all.
        shown << (isText(f->kind) ? "min(" + expr + ")" : expr);
        // Grouping by ciKey merges case variants, and min() picks one stored spelling to show for
        // the whole group.
        keys << (isText(f->kind) ? d.ciKey(expr) : expr);
    }
    // No fields means no query is run and no groups are returned.
    if (keys.isEmpty())
        return {};
    QString sql = "SELECT " + shown.join(", ") + ", count(*) FROM " + d.quoteIdent(m_table);
    if (!m_rows.isEmpty())
        sql += " WHERE " + m_rows.sql();
    // Groups come out largest first; groups of equal size come in the engine's order.
    sql += " GROUP BY " + keys.join(", ") + " HAVING count(*) > 1 ORDER BY count(*) DESC";
    Query q(m_db);
    q.prepare(sql);
    q.bind(m_rows.binds());
    q.exec();
    QList<Group> result;
    const int n = int(keys.size());
    while (q.next()) {
        Group g;
        g.values.reserve(n);
        for (int i = 0; i < n; ++i)
            g.values.append(q.value(i));
        // The count is the column right after the n grouping values.
        g.count = q.value(n).toLongLong();
        result.append(std::move(g));
    }
    return result;
}

Condition DuplicateCheck::groupCondition(const QStringList &fieldNames, const Group &group) const
{
    const SqlDialect &d = m_db.dialect();
    QList<Condition> parts{m_rows};
    for (int i = 0; i < fieldNames.size(); ++i) {
        const Field *f = field(fieldNames.at(i));
        const QVariant v = group.values.value(i);
        // A name that does not resolve yields a condition matching no rows, rather than one that
        // ignores the field.
        if (!f)
            return Condition::never();
        // NULL needs its own test because an equality with NULL matches no row. A value missing
        // from group.values also reads as NULL here.
        if (v.isNull())
            parts << Condition::isNull(d, f->name);
        else if (isText(f->kind))
            parts << Condition::equalsIgnoringCase(d, f->name, v.toString());
        else
            parts << Condition::compare(d, f->name, Condition::Op::Eq, v);
    }
    // The window's rows are part of the AND, so a group's records never go beyond what the window
    // shows.
    return Condition::allOf(parts);
}

} // namespace vek

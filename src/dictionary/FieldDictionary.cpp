/*
 * Answers what forms ask of the field dictionary: captions, input rules, lookups, defaults,
 * required and unique fields, number formats, and footer and statistics fields. Each call loads
 * the DictionaryRows of a key, narrowed to one field when one is asked, and reads them through the
 * row and set accessors. When browsing() is true, the methods that check it return the field name
 * or an empty result before any query; FillFromLookup and BuildLookupList do not check it. Some
 * methods swallow DbError and return that same fallback, while the others let it reach the caller.
 */
#include "FieldDictionary.h"

#include "DictionaryRows.h"
#include "NumberFormat.h"

#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <algorithm>

namespace vek {

namespace {

// A stored list: one choice per line, CR LF between lines (LF alone is read too).
QStringList choiceLines(const QString &stored)
{
    // Only the whole text is trimmed, so inner lines keep their spaces; "A\r\nB" gives "A" and "B"
    // once each trailing CR is cut, and blank stored text gives no lines.
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split('\n');
    for (QString &l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    return lines;
}

bool isLargeInteger(const ColumnInfo &c)
{
    // Declared types starting with bigint or int8, in any letter case, are large integers, which
    // ApplyDisplayFormats leaves unformatted.
    const QString t = c.declaredType.trimmed().toLower();
    return t.startsWith("bigint") || t.startsWith("int8");
}

// Fields of rows that are members of fields and set flag, as the field list spells them.
QStringList flaggedMembers(const DictionaryRows &rows, const FieldList &fields, const QString &flag)
{
    QStringList out;
    for (const QString &f : rows.fields()) {
        // A field counts when any of its rows sets the flag; the name returned is the field list's
        // spelling, not the dictionary's.
        if (fields.contains(f) && rows.anyFlag(f, flag))
            out << fields.spelling(f);
    }
    return out;
}

} // namespace

bool FieldDictionary::browsing() const
{
    // A database without the catalog is browsed as plain tables: field names answer. A
    // library whose dictionary table alone is missing is broken, and lookups say so.
    if (!m_browsing)
        m_browsing = !m_db.isOpen() || !m_db.tableExists(QStringLiteral("usys_system"));
    return *m_browsing;
}

QString FieldDictionary::GetFieldCaption(const DictionaryKey &key, const QString &field)
{
    if (browsing())
        return field;
    try {
        // A database error falls back to the bare field name.
        return DictionaryRows::load(m_db, key, true, field).caption(field);
    } catch (const DbError &) {
        return field;
    }
}

QString FieldDictionary::GetGridTitle(const DictionaryKey &key, const QString &field)
{
    if (browsing())
        return field.trimmed();
    // Database errors are not caught here and reach the caller.
    const DictionaryRows rows = DictionaryRows::load(m_db, key, true, field);
    // Rows are read in order and the first row with either text wins; within one row
    // GridTitleCaption comes before CField.
    for (const DictionaryRow &r : rows.rows()) {
        const QString title = r.text("GridTitleCaption");
        if (!title.isEmpty())
            return title;
        const QString caption = r.text("CField");
        if (!caption.isEmpty())
            return caption;
    }
    return field.trimmed();
}

QList<FieldText> FieldDictionary::GetCaptionMap(const DictionaryKey &key)
{
    QList<FieldText> out;
    if (browsing())
        return out;
    const DictionaryRows rows = DictionaryRows::load(m_db, key, false);
    for (const QString &f : rows.fields()) {
        const QString caption = rows.caption(f);
        // Only fields whose caption differs from their name are listed, so an empty result can
        // still mean the key has rows.
        if (caption != f)
            out << FieldText{f, caption};
    }
    return out;
}

FieldInputInfo FieldDictionary::GetFieldInputInfo(const DictionaryKey &key, const QString &field)
{
    FieldInputInfo info;
    if (browsing())
        return info;
    try {
        const DictionaryRows rows = DictionaryRows::load(m_db, key, true, field);
        // readOnly comes from any row of the field, apart from the row that decides the input kind
        // below.
        info.readOnly = rows.anyFlag(field, "readonly");
        for (const DictionaryRow &r : rows.rows()) {
            bool ok = false;
            // IsDefine picks the kind: 1 a choice list, 2 a numeric range, 0 a lookup table; a
            // blank or unreadable value skips the row.
            const int kind = r.value("IsDefine").toString().trimmed().toInt(&ok);
            if (!ok)
                continue;
            if (kind == 1) {
                const QStringList lines = choiceLines(r.value("Range").toString());
                if (lines.isEmpty())
                    continue;
                info.choices = lines;
            } else if (kind == 2) {
                const double max = r.value("Maxvalue").toDouble();
                const double min = r.value("Minvalue").toDouble();
                // Needs a real interval: a row with both bounds 0, as createRows writes them, is
                // skipped and the next row is tried.
                if (!(min < max))
                    continue;
                info.maxValue = max;
                info.minValue = min;
            } else if (kind == 0) {
                const QString table = r.text("FromTable");
                if (table.isEmpty())
                    continue;
                const LookupChoices lc = BuildLookupList(r.text("FromFieldName"), table,
                                                         LookupList::whereTail(r.text("FromTableSQL")),
                                                         r.flag("choosegrid"));
                info.choices = lc.lines;
                info.lookup = lc.lookup;
            } else {
                continue;
            }
            // Only the row that produced choices or a range sets these flags; a range row never
            // sets asRadio.
            info.chooseOnly = r.flag("ChooseInput");
            if (kind != 2)
                info.asRadio = r.flag("Radio");
            // The first usable row ends the search, so later rows cannot override it.
            break;
        }
    } catch (const DbError &) {
    }
    // After a database error the info holds whatever was set before the failure, for example
    // readOnly alone.
    return info;
}

LookupChoices FieldDictionary::BuildLookupList(const QString &columns, const QString &table, const QString &tail,
                                               bool chooseGrid)
{
    return LookupList::build(m_db, columns, table, tail, chooseGrid);
}

QStringList FieldDictionary::GetFieldRange(const DictionaryKey &key, const QString &field)
{
    if (browsing())
        return {};
    // Only the first Range of the field is used.
    return choiceLines(DictionaryRows::load(m_db, key, true, field).firstText(field, "Range"));
}

bool FieldDictionary::IsDocumentField(const DictionaryKey &key, const QString &field)
{
    if (browsing())
        return false;
    try {
        return DictionaryRows::load(m_db, key, true, field).anyFlag(field, "DocFile");
    } catch (const DbError &) {
        return false;
    }
}

std::optional<LookupPair> FieldDictionary::GetLookupPair(const DictionaryKey &key, const QString &field)
{
    if (browsing())
        return std::nullopt;
    const DictionaryRows rows = DictionaryRows::load(m_db, key, true, field);
    // Any row with a FromTable counts here whatever its IsDefine, unlike GetLookupSource.
    const DictionaryRow *r = rows.firstWith(field, "FromTable");
    if (!r)
        return std::nullopt;
    const QString columns = r->text("FromFieldName");
    // Split at the first comma: "code, name" gives code and name, "a,b,c" gives a and "b,c", and a
    // single column gives nothing.
    const int comma = columns.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    return LookupPair{r->text("FromTable"), columns.left(comma).trimmed(), columns.mid(comma + 1).trimmed()};
}

std::optional<LookupSource> FieldDictionary::GetLookupSource(const DictionaryKey &key, const QString &field)
{
    if (browsing())
        return std::nullopt;
    const DictionaryRows rows = DictionaryRows::load(m_db, key, true, field);
    for (const DictionaryRow &r : rows.rows()) {
        bool ok = false;
        const int kind = r.value("IsDefine").toString().trimmed().toInt(&ok);
        // Only IsDefine 0 rows count, the same rows GetFieldInputInfo treats as lookups.
        if (ok && kind == 0 && !r.text("FromTable").isEmpty())
            return LookupSource{r.text("FromTable"), r.text("FromFieldName"), r.text("FromTableSQL")};
    }
    return std::nullopt;
}

bool FieldDictionary::FillFromLookup(const QString &lookupTable, const QString &lookupColumn, const QVariant &value,
                                     QSqlRecord &target)
{
    // Table and column are resolved against the database first, so the SELECT uses their exact
    // spellings and an unknown name throws DbError before any query runs.
    const QString actual = m_db.actualTableName(lookupTable.trimmed());
    if (actual.isEmpty())
        throw DbError(QStringLiteral("数据表不存在: %1").arg(lookupTable));
    const ColumnList cols = m_db.columns(actual);
    const auto column = std::find_if(cols.begin(), cols.end(), [&](const ColumnInfo &c) {
        return c.name.compare(lookupColumn.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (column == cols.end())
        throw DbError(QStringLiteral("字段不存在: %1").arg(lookupColumn));
    const SqlDialect &d = m_db.dialect();
    Query q(m_db, "SELECT * FROM " + d.quoteExactIdent(actual) + " WHERE " + d.quoteExactIdent(column->name)
                      + " = :HostFieldValue",
            {{":HostFieldValue", value}});
    // No matching row leaves target untouched and returns false; with several matches only the
    // first is copied.
    if (!q.next())
        return false;
    const QSqlRecord row = q.record();
    for (int i = 0; i < row.count(); ++i) {
        const QString name = row.fieldName(i);
        // Auto-numbered columns are skipped so the lookup row's own key is not copied into the
        // edited record.
        const bool autoNumber = std::any_of(cols.begin(), cols.end(), [&](const ColumnInfo &c) {
            return c.autoIncrement && c.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // The owner stamps belong to the record being edited, not to the lookup row.
        if (autoNumber || name.compare("UserID", Qt::CaseInsensitive) == 0
            || name.compare("ShareMemo", Qt::CaseInsensitive) == 0)
            continue;
        const int t = target.indexOf(name);
        // Columns the target lacks are ignored; matching goes by the lookup column's name.
        if (t >= 0)
            target.setValue(t, row.value(i));
    }
    return true;
}

QList<FieldText> FieldDictionary::GetDefaultValues(const DictionaryKey &key, const FieldList &fields,
                                                   const QString &userId)
{
    QList<FieldText> out;
    if (browsing())
        return out;
    const DictionaryRows rows = DictionaryRows::load(m_db, key, true);
    for (const QString &f : rows.fields()) {
        if (!fields.contains(f))
            continue;
        QString value = rows.firstText(f, "DefaultValue");
        if (value.isEmpty())
            continue;
        // USERID in any letter case is replaced by the given user id; other values, keywords
        // included, are returned as stored.
        if (value.toUpper() == QLatin1String("USERID"))
            value = userId;
        out << FieldText{fields.spelling(f), value};
    }
    return out;
}

RequiredFields FieldDictionary::GetRequiredFields(const DictionaryKey &key, const FieldList &fields)
{
    RequiredFields out;
    if (browsing())
        return out;
    const DictionaryRows rows = DictionaryRows::load(m_db, key, true);
    for (const QString &f : rows.fields()) {
        // Names and captions are appended together, so index i of each list refers to the same
        // field.
        if (fields.contains(f) && rows.anyFlag(f, "IsNull")) {
            out.names << fields.spelling(f);
            out.captions << rows.caption(f);
        }
    }
    return out;
}

QStringList FieldDictionary::GetUniqueFields(const DictionaryKey &key, const FieldList &fields)
{
    if (browsing())
        return {};
    return flaggedMembers(DictionaryRows::load(m_db, key, true), fields, "isUnique");
}

QStringList FieldDictionary::GetAutoAddFields(const DictionaryKey &key, const FieldList &fields)
{
    if (browsing())
        return {};
    return flaggedMembers(DictionaryRows::load(m_db, key, true), fields, "AutoAdd");
}

bool FieldDictionary::HasDictionaryRows(const DictionaryKey &key)
{
    // Browsing answers false before any query runs.
    return !browsing() && !DictionaryRows::load(m_db, key, false).isEmpty();
}

bool FieldDictionary::HasFieldRow(const DictionaryKey &key, const QString &field)
{
    return !browsing() && !DictionaryRows::load(m_db, key, true, field).isEmpty();
}

QMap<QString, QString> FieldDictionary::ApplyDisplayFormats(const DictionaryKey &key, const ColumnList &columns)
{
    QMap<QString, QString> out;
    if (browsing())
        return out;
    const DictionaryRows rows = DictionaryRows::load(m_db, key, true);
    for (const ColumnInfo &c : columns) {
        if (!c.isNumeric() || isLargeInteger(c))
            continue;
        // Format and decimals come from the same row.
        const DictionaryRow *r = rows.firstWith(c.name, "DisplayFormat");
        if (!r)
            continue;
        // An empty pattern leaves the column out of the map.
        const QString pattern = NumberFormat::patternForSample(r->text("DisplayFormat"), r->text("Digit"));
        if (!pattern.isEmpty())
            out.insert(c.name, pattern);
    }
    return out;
}

FooterFlags FieldDictionary::GetFooterFlags(const DictionaryKey &key)
{
    const FooterFields f = GetFooterFields(key);
    // Builds the full field lists and reduces each to whether it has any entry.
    return FooterFlags{!f.sum.isEmpty(), !f.average.isEmpty(), !f.count.isEmpty()};
}

FooterFields FieldDictionary::GetFooterFields(const DictionaryKey &key)
{
    FooterFields out;
    if (browsing())
        return out;
    try {
        const DictionaryRows rows = DictionaryRows::load(m_db, key, false);
        // An empty FieldList is passed so every flagged field of the key is returned.
        const FieldList all;
        out.sum = flaggedMembers(rows, all, "fvtSum");
        out.average = flaggedMembers(rows, all, "fvtAvg");
        out.count = flaggedMembers(rows, all, "fvtCount");
    } catch (const DbError &) {
    }
    return out;
}

bool FieldDictionary::HasStatisticsFields(const DictionaryKey &key)
{
    try {
        // Unlike GetStatisticsFields, a database error here answers false.
        return !GetStatisticsFields(key).names.isEmpty();
    } catch (const DbError &) {
        return false;
    }
}

StatisticsFields FieldDictionary::GetStatisticsFields(const DictionaryKey &key)
{
    StatisticsFields out;
    if (browsing())
        return out;
    const DictionaryRows rows = DictionaryRows::load(m_db, key, false);
    for (const QString &f : flaggedMembers(rows, FieldList(), "CountFlag")) {
        out.names << f;
        out.captions << rows.caption(f);
    }
    return out;
}

QStringList FieldDictionary::GetStatisticsDateFields(const DictionaryKey &key)
{
    QStringList out;
    if (browsing())
        return out;
    const DictionaryRows rows = DictionaryRows::load(m_db, key, false);
    for (const QString &f : flaggedMembers(rows, FieldList(), "CountFlag")) {
        // A field qualifies only when its first Type is exactly 日期时间 and its first Range is not
        // empty; 日期 fields are left out.
        if (rows.firstText(f, "Type") == QStringLiteral("日期时间") && !rows.firstText(f, "Range").isEmpty())
            out << f;
    }
    return out;
}

bool FieldDictionary::HasChoiceLists(const DictionaryKey &key)
{
    if (browsing())
        return false;
    const DictionaryRows rows = DictionaryRows::load(m_db, key, false);
    // One row with a Range is enough, whatever its field.
    return std::any_of(rows.rows().begin(), rows.rows().end(),
                       [](const DictionaryRow &r) { return !r.text("Range").isEmpty(); });
}

bool FieldDictionary::HasLookupFields(const DictionaryKey &key)
{
    if (browsing())
        return false;
    const DictionaryRows rows = DictionaryRows::load(m_db, key, false);
    return std::any_of(rows.rows().begin(), rows.rows().end(),
                       [](const DictionaryRow &r) { return !r.text("FromTable").isEmpty(); });
}

bool FieldDictionary::HasReminders()
{
    if (browsing())
        return false;
    const SqlDialect &d = m_db.dialect();
    try {
        // Counts across all resources, not one key: rows whose trimmed TableName matches a system
        // title without letter case and whose Event is true. A database error answers false.
        const QVariant n = Query::scalar(m_db, "SELECT count(*) FROM usys_dict t1, usys_system t2 WHERE "
                                                   + d.ciEquals("TRIM(t2.AppTitle)", "TRIM(t1.TableName)")
                                                   + " AND t1." + d.quoteIdent("Event") + " = "
                                                   + d.boolLiteral(true));
        return n.toLongLong() > 0;
    } catch (const DbError &) {
        return false;
    }
}

} // namespace vek

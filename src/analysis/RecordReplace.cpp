/*
 * Carries out the locate and replace windows' matching and the "replace all" run over a table's
 * records. LocateMatches, ReplaceMatches and ReplacedValue compare and rewrite a field's text as
 * produced by textOf; FindRow scans a RecordSet with any such test. RecordReplace::replaceAll
 * picks one of two paths. One is a single UPDATE computed in SQL, used only for a plain fuzzy text
 * replacement on a text or memo column the rules let through. The other is a record-by-record pass
 * that saves each change through the window's rules. Both run inside one Transaction and commit
 * only at the end.
 */
#include "RecordReplace.h"

#include "grid/RecordRules.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"
#include "platform/TDModule.h"
#include "platform/VekError.h"
#include "util/CalcExpression.h"

#include <QDate>
#include <QDateTime>

namespace vek {

namespace {

// Dates and date-times get a fixed text form, date-times with a space and seconds such as
// 2023-05-01 08:30:00; every other value uses QVariant's own text.
QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

// Keeps case-insensitive replacements with non-ASCII search text off the SQL path, where case
// folding would be done by the database's lower() rather than by Qt.
bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

// Undoes a run's attachment of the window's rules to a record set of its own.
struct Attached {
    // Null rules make both attach and detach no-ops; the object holds a reference to rs, so it
    // must be destroyed before the record set, as declaring it after rs ensures.
    Attached(RecordRules *rules, RecordSet &rs) : rules(rules), rs(rs)
    {
        if (rules)
            rules->attach(rs);
    }
    ~Attached()
    {
        if (rules)
            rules->detach(rs);
    }
    RecordRules *rules;
    RecordSet &rs;
};

} // namespace

bool LocateMatches(const QString &v, const QString &t, const LocateOptions &o)
{
    if (v == t)
        return true;
    if (o.fuzzy)
        return v.contains(t, Qt::CaseInsensitive);
    if (o.prefix)
        return v.startsWith(t);
    // A value that holds nothing occurs in no text.
    return !v.isEmpty() && t.contains(v);
}

bool ReplaceMatches(const QString &v, const ReplaceOptions &o)
{
    if (o.fieldMode)
        return true;
    const Qt::CaseSensitivity cs = o.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (v.compare(o.search, cs) == 0)
        return true;
    if (o.fuzzy)
        return v.contains(o.search, cs);
    // Outside fuzzy mode a value also matches when it lies inside the search text: v = "b" matches
    // search "abc", though ReplacedValue then finds no "abc" in it and writes nothing unless
    // wholeContent is set.
    return !v.isEmpty() && o.search.contains(v, cs);
}

std::optional<QString> ReplacedValue(const QString &v, const ReplaceOptions &o, const FieldValueText &fieldText)
{
    if (o.fieldMode)
        return EvaluateReplace(o.replacement, [&](const QString &operand) { return fieldText(o.fieldOfCaption.value(operand, operand)); });
    if (o.wholeContent)
        return o.replacement;
    const qsizetype at = o.search.isEmpty() ? -1 : v.indexOf(o.search, 0, o.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    // Only the first occurrence changes: v = "Abc-abc", search "abc" case-insensitive, replacement
    // "X" gives at = 0 and "X-abc".
    return v.left(at) + o.replacement + v.mid(at + o.search.size());
}

int FindRow(RecordSet &rs, int from, const QString &field, const std::function<bool(const QString &)> &matches)
{
    // A negative from is clamped to row 0.
    for (int row = qMax(0, from); row < rs.rowCount(); ++row)
        if (matches(textOf(rs.valueAt(row, field))))
            return row;
    return -1;
}

RecordReplace::RecordReplace(TDModule &db, Prompter &prompter, const QString &table, Condition rows, RecordRules *rules)
    : m_db(db), m_prompter(prompter), m_table(table), m_rows(std::move(rows)), m_rules(rules)
{
}

int RecordReplace::replaceAll(const ReplaceOptions &o)
{
    // The update right is required once, through the rules, before either path is chosen.
    if (m_rules)
        m_rules->requireRight(Right::Update);
    // Stored before running so lastRunWasOneStatement reports the chosen path even when the run
    // then throws.
    m_oneStatement = canRunAsOneStatement(o);
    return m_oneStatement ? runAsOneStatement(o) : runRecordByRecord(o);
}

bool RecordReplace::canRunAsOneStatement(const ReplaceOptions &o) const
{
    // Field mode, exact matching and an empty search always go record by record, as do
    // case-insensitive searches with non-ASCII text.
    if (o.fieldMode || !o.fuzzy || o.search.isEmpty() || (!o.caseSensitive && !isAscii(o.search)))
        return false;
    if (m_rules && !m_rules->writesFreely(o.field))
        return false;
    // The column is matched ignoring case; an unknown column, or one that is not Text or Memo,
    // falls back to the record-by-record path, which reports a missing field as DbError.
    for (const ColumnInfo &c : m_db.columns(m_table))
        if (c.name.compare(o.field, Qt::CaseInsensitive) == 0)
            return c.kind == ColumnInfo::Kind::Text || c.kind == ColumnInfo::Kind::Memo;
    return false;
}

bool RecordReplace::lengthAccepted(int size, int longest)
{
    // A size of 0 or less means the column has no known length, so nothing is asked.
    if (size <= 0 || longest <= size)
        return true;
    return m_prompter.question(Prompter::systemCaption(), QStringLiteral("替换的值超出字段的长度，继续吗？"),
                               Prompter::Buttons::YesNo, Prompter::Icon::Warning)
           == Prompter::Answer::Yes;
}

int RecordReplace::runAsOneStatement(const ReplaceOptions &o)
{
    const SqlDialect &d = m_db.dialect();
    const bool server = m_db.engine() == Engine::Postgres;
    int size = 0;
    QString column = o.field;
    for (const ColumnInfo &c : m_db.columns(m_table))
        if (c.name.compare(o.field, Qt::CaseInsensitive) == 0) {
            size = c.size;
            column = c.name;
        }
    const QString f = d.quoteIdent(column);
    const QString search = d.typedParam(QStringLiteral(":HostSearch"), SqlDialect::ValueType::Text);
    const QString replacement = d.typedParam(QStringLiteral(":HostReplacement"), SqlDialect::ValueType::Text);
    auto lowered = [&](const QString &e) { return o.caseSensitive ? e : "lower(" + e + ")"; };
    // Both strpos and instr give a 1-based position, or 0 when the search text is absent.
    const QString pos = server ? "strpos(" + lowered(f) + ", " + lowered(search) + ")"
                               : "instr(" + lowered(f) + ", " + lowered(search) + ")";
    // Example: field "ab-cd", search "-" gives pos = 3, so substr(f, 1, 2) = "ab", then the
    // replacement, then substr(f, 3 + 1) = "cd".
    const QString value = o.wholeContent ? replacement
                                         : "substr(" + f + ", 1, " + pos + " - 1) || " + replacement + " || substr(" + f
                                               + ", " + pos + " + length(" + search + "))";
    // pos > 0 keeps the statement to rows that contain the search text, within the window's own
    // condition when it has one.
    const QString where = " WHERE " + (m_rows.isEmpty() ? QString() : "(" + m_rows.sql() + ") AND ") + pos + " > 0";
    auto run = [&](Query &q, const QString &sql) {
        q.prepare(sql);
        q.bind(m_rows.binds());
        q.bind(QStringLiteral(":HostSearch"), o.search);
        // Binds the replacement only when the statement names that placeholder.
        if (sql.contains(QLatin1String(":HostReplacement")))
            q.bind(QStringLiteral(":HostReplacement"), o.replacement);
        q.exec();
    };
    Transaction tx(m_db);
    // The longest resulting value is measured with the same expression and filter before anything
    // is written; a "no" throws before the UPDATE, leaving the transaction uncommitted.
    if (size > 0) {
        Query longest(m_db);
        run(longest, "SELECT max(length(" + value + ")) FROM " + d.quoteIdent(m_table) + where);
        if (longest.next() && !lengthAccepted(size, longest.value(0).toInt()))
            throw RecordRefused(QStringLiteral("替换的值超出字段的长度"));
    }
    Query update(m_db);
    run(update, "UPDATE " + d.quoteIdent(m_table) + " SET " + f + " = " + value + where);
    const int written = update.numRowsAffected();
    tx.commit();
    return written;
}

int RecordReplace::runRecordByRecord(const ReplaceOptions &o)
{
    RecordSet rs(m_db);
    rs.open(m_table, {}, m_rows.sql(), m_rows.binds());
    const Attached attached(m_rules, rs);
    const int column = rs.columnIndex(o.field);
    if (column < 0)
        throw DbError(QStringLiteral("数据表%1没有字段%2").arg(m_table, o.field));
    const int size = rs.columns().at(column).size;
    // Resolves field names for field-mode expressions against the current row; names are trimmed,
    // and an unknown name yields nullopt so the expression can fail.
    const FieldValueText fieldText = [&rs](const QString &name) -> std::optional<QString> {
        if (rs.columnIndex(name.trimmed()) < 0)
            return std::nullopt;
        return textOf(rs.value(name.trimmed()));
    };
    Transaction tx(m_db);
    int written = 0;
    bool lengthAsked = false;
    try {
        for (int row = 0; row < rs.rowCount(); ++row) {
            rs.seek(row);
            const QString v = textOf(rs.value(o.field));
            if (!ReplaceMatches(v, o))
                continue;
            const std::optional<QString> value = ReplacedValue(v, o, fieldText);
            if (!value || *value == v) // a failed expression writes nothing
                continue;
            // The length question is asked at most once per run: after a "yes", later over-long
            // values are written without asking.
            if (!lengthAsked && size > 0 && value->size() > size) {
                lengthAsked = true;
                if (!lengthAccepted(size, int(value->size())))
                    throw RecordRefused(QStringLiteral("替换的值超出字段的长度"));
            }
            rs.edit();
            rs.setValue(o.field, *value);
            rs.post();
            ++written;
        }
    } catch (...) {
        // Drops a pending edit on the current record before the exception leaves, and tx.commit is
        // never reached.
        rs.cancel();
        throw;
    }
    tx.commit();
    return written;
}

} // namespace vek

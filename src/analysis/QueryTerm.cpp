/*
 * Turns one query-builder condition into three forms: a sentence for the condition list, a line in
 * the stored-filter grammar, and a Condition with bound values. Both the line and the Condition
 * first ask spanOf whether the term covers whole days. They then handle an empty value as a null
 * test, then the two text operators, and finally a typed comparison whose value is parsed by the
 * field's kind. Typed dates go through dateOf and booleans through boolOf; a value that cannot be
 * parsed raises DbError with kBadValue as its first line.
 */
#include "QueryTerm.h"

#include "platform/DbError.h"
#include "platform/FilterText.h"
#include "platform/SqlDialect.h"

namespace vek {

namespace {

// First line of every DbError raised here for a typed value the field cannot hold; a second line
// names the kind expected and the text as typed.
const QString kBadValue = QStringLiteral("输入的查询条件错误!");

QString isoDate(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

// A date as typed: a year alone is its first day, a year and month the month's.
QDate dateOf(const QString &typed)
{
    // Padding works on length alone: "2023" becomes "2023-01-01", and 5 to 7 characters such as
    // "2023-05" get "-01", giving "2023-05-01"; longer text is passed on unchanged.
    QString v = typed.trimmed();
    if (v.size() == 4)
        v += QStringLiteral("-01-01");
    else if (v.size() >= 5 && v.size() <= 7)
        v += QStringLiteral("-01");
    const auto d = ReadDateText(v);
    // The error quotes the text as the user typed it, not the padded form.
    if (!d)
        throw DbError(kBadValue + QStringLiteral("\n不是日期：") + typed);
    return *d;
}

// The whole days from..to (both included) of a date or date-time field.
struct Span {
    QDate from, to;
};

// Gives the days a term covers when it is matched as a range: an explicit span from the pop-up, a
// typed year on any date field, or one typed day on a date-time field. Other terms get nullopt and
// are compared as single values.
std::optional<Span> spanOf(const QueryTerm &t)
{
    if (t.isSpan())
        return Span{t.from, t.to};
    if (!t.field.isDate() || t.op != QueryOp::Eq)
        return std::nullopt;
    const QString v = t.value.trimmed();
    if (v.size() == 4) { // a year: the whole year
        const QDate first = dateOf(v);
        // For "2023" this gives 2023-01-01 to 2023-12-31.
        return Span{first, QDate(first.year(), 12, 31)};
    }
    // A day of a date-time field holds every time of that day.
    if (t.field.kind == ColumnInfo::Kind::DateTime) {
        const QDate d = dateOf(v);
        return Span{d, d};
    }
    return std::nullopt;
}

QString quoted(const QString &v)
{
    QString out = v;
    // Doubling single quotes keeps a value such as O'Neil inside one literal: 'O''Neil'.
    out.replace('\'', QStringLiteral("''"));
    return '\'' + out + '\'';
}

QString bracketed(const QString &name)
{
    return '[' + name + ']';
}

Condition::Op conditionOp(QueryOp op)
{
    switch (op) {
    case QueryOp::Ne: return Condition::Op::Ne;
    case QueryOp::Gt: return Condition::Op::Gt;
    case QueryOp::Ge: return Condition::Op::Ge;
    case QueryOp::Lt: return Condition::Op::Lt;
    case QueryOp::Le: return Condition::Op::Le;
    // Contains and StartsWith also land on Eq here, but both callers return before mapping those
    // two.
    default: return Condition::Op::Eq;
    }
}

QString opSymbol(QueryOp op)
{
    switch (op) {
    case QueryOp::Ne: return QStringLiteral("<>");
    case QueryOp::Gt: return QStringLiteral(">");
    case QueryOp::Ge: return QStringLiteral(">=");
    case QueryOp::Lt: return QStringLiteral("<");
    case QueryOp::Le: return QStringLiteral("<=");
    default: return QStringLiteral("=");
    }
}

std::optional<bool> boolOf(const QString &v)
{
    const QString t = v.trimmed().toLower();
    if (t == "1" || t == "true" || t == "是" || t == "真")
        return true;
    if (t == "0" || t == "false" || t == "否" || t == "假")
        return false;
    return std::nullopt;
}

} // namespace

bool QueryField::isNumber() const
{
    return kind == ColumnInfo::Kind::Integer || kind == ColumnInfo::Kind::Float || kind == ColumnInfo::Kind::Currency;
}

QString QueryOpText(QueryOp op)
{
    // Indexed by the enum's value, so the order must follow QueryOp's declaration order.
    static const char *texts[] = {"等于", "不等于", "大于", "大于等于", "小于", "小于等于", "包含", "匹配"};
    return QString::fromUtf8(texts[int(op)]);
}

QList<QueryOp> QueryOpsFor(const QueryField &field)
{
    QList<QueryOp> ops{QueryOp::Eq, QueryOp::Ne, QueryOp::Gt, QueryOp::Ge, QueryOp::Lt, QueryOp::Le};
    if (field.isText())
        ops << QueryOp::Contains << QueryOp::StartsWith;
    return ops;
}

QString QueryTermSentence(const QueryTerm &t)
{
    QString s = t.join == QueryTerm::Join::And ? QStringLiteral("并且") : t.join == QueryTerm::Join::Or ? QStringLiteral("或者") : QString();
    s += t.field.caption;
    if (t.isSpan())
        return s + QStringLiteral("在") + t.value + QStringLiteral("(%1至%2)").arg(isoDate(t.from), isoDate(t.to));
    s += QueryOpText(t.op) + t.value;
    if (t.value.isEmpty())
        s += QStringLiteral(" 空");
    return s;
}

QString QueryTermLine(const QueryTerm &t)
{
    QString line = t.join == QueryTerm::Join::And ? QStringLiteral(" And ") : t.join == QueryTerm::Join::Or ? QStringLiteral(" Or ") : QString();
    const QString name = bracketed(t.field.name);
    if (const auto span = spanOf(t))
        return line + "(" + name + ">=#" + isoDate(span->from) + "# and " + name + "<#" + isoDate(span->to.addDays(1)) + "#)";
    if (t.value.isEmpty()) {
        const bool ne = t.op == QueryOp::Ne;
        if (t.field.isText())
            return line + (ne ? "(" + name + " is not null and " + name + "<>'')" : "(" + name + " is null or " + name + "='')");
        return line + name + (ne ? " is not null" : " is null");
    }
    const QString v = t.value;
    switch (t.op) {
    case QueryOp::Contains: return line + name + " like " + quoted('*' + v + '*');
    case QueryOp::StartsWith: return line + name + " like " + quoted(v + '*');
    default: break;
    }
    QString value;
    // Numbers are written as typed, only trimmed; QueryTermCondition is where a non-number throws.
    if (t.field.isNumber())
        value = v.trimmed();
    else if (t.field.isDate())
        value = '#' + isoDate(dateOf(v)) + '#';
    else if (t.field.kind == ColumnInfo::Kind::Boolean)
        value = boolOf(v).value_or(false) ? QStringLiteral("true") : QStringLiteral("false");
    else
        value = quoted(v);
    return line + name + opSymbol(t.op) + value;
}

Condition QueryTermCondition(const SqlDialect &d, const QueryTerm &t)
{
    const QString &f = t.field.name;
    if (const auto span = spanOf(t))
        return Condition::compare(d, f, Condition::Op::Ge, span->from)
               && Condition::compare(d, f, Condition::Op::Lt, span->to.addDays(1));
    if (t.value.isEmpty()) {
        const Condition empty = t.field.isText() ? Condition::isNullOrEmpty(d, f) : Condition::isNull(d, f);
        // "不等于 空": the records that hold something.
        return t.op == QueryOp::Ne ? !empty : empty;
    }
    switch (t.op) {
    case QueryOp::Contains: return Condition::contains(d, f, t.value);
    case QueryOp::StartsWith: return Condition::startsWith(d, f, t.value);
    default: break;
    }
    const Condition::Op op = conditionOp(t.op);
    if (t.field.isNumber()) {
        const auto n = ReadNumberText(t.value.trimmed());
        if (!n)
            throw DbError(kBadValue + QStringLiteral("\n不是数字：") + t.value);
        return Condition::compareNumber(d, f, op, *n);
    }
    if (t.field.isDate())
        return Condition::compare(d, f, op, dateOf(t.value));
    if (t.field.kind == ColumnInfo::Kind::Boolean) {
        const auto b = boolOf(t.value);
        if (!b)
            throw DbError(kBadValue + QStringLiteral("\n不是是/否：") + t.value);
        return Condition::compare(d, f, op, *b);
    }
    return Condition::compare(d, f, op, t.value);
}

} // namespace vek

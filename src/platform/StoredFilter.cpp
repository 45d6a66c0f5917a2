/*
 * A recursive-descent reader turns the filter's token list into SQL for the dialect. read
 * tokenizes the text and skips a leading WHERE, then descends orExpr → andExpr → notExpr →
 * predicate → operand, each level joining the text of the one below. Every literal and given
 * parameter becomes a fresh placeholder in m_binds through render, and read returns the SQL with
 * those bindings as one Condition. Operand tells comparison whether a side is a column or
 * expression, a bound value or null, so it can choose IS NULL or a typed placeholder. Nested caps
 * the recursion depth.
 */
#include "StoredFilter.h"

#include "platform/DbError.h"
#include "platform/SqlDialect.h"

#include <QStringList>

namespace vek {

namespace {

// What an operand is, so that comparisons can be rendered soundly: a bound value next to
// another bound value needs a type on the server, and a null turns = into IS NULL.
struct Operand {
    // Expr covers function results such as month([d]); Column and Expr carry ready SQL in sql,
    // while Value carries the value to bind.
    enum Kind { Column, Expr, Value, Null };
    enum Type { Text, Number, Date, DateTime, Bool };
    Kind kind = Expr;
    // Used only for a Value: it picks the server type that render asks for when a placeholder
    // needs one.
    Type type = Text;
    QString sql;    // Column, Expr
    QVariant value; // Value
};

class Reader {
public:
    Reader(const SqlDialect &d, const QString &text, const QVariantMap &given, const QDate &today,
           const QStringList *fields = nullptr)
        : m_d(d), m_text(text), m_given(given), m_today(today), m_fields(fields)
    {
    }

    Condition read()
    {
        m_tokens = TokenizeFilter(m_text);
        // The WHERE is optional: "WHERE [a] = 1" and "[a] = 1" read the same, and a text of only
        // "where" gives the empty condition.
        if (peekWord("where"))
            ++m_at;
        if (peek().type == FilterToken::End)
            return {};
        const QString sql = orExpr();
        // Anything left after a whole expression is refused, e.g. the 2 in "[a] = 1 2".
        if (peek().type != FilterToken::End)
            fail(QStringLiteral("多余的内容 ") + peek().text);
        return Condition(sql, m_binds);
    }

    [[noreturn]] void fail(const QString &why) const { throw DbError(why); }

private:
    // Clamped to the last token, so looking ahead past the end keeps returning that last token
    // instead of reading out of range.
    const FilterToken &peek(int ahead = 0) const { return m_tokens[qMin(m_at + ahead, int(m_tokens.size()) - 1)]; }
    bool peekWord(const char *word, int ahead = 0) const
    {
        const FilterToken &t = peek(ahead);
        return t.type == FilterToken::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool takeWord(const char *word)
    {
        if (!peekWord(word))
            return false;
        ++m_at;
        return true;
    }
    void expect(FilterToken::Type type, const QString &what)
    {
        if (peek().type != type)
            fail(QStringLiteral("缺少 ") + what);
        ++m_at;
    }
    static bool isKeyword(const QString &w)
    {
        // Reserved words that word() refuses as bare column names; a column spelled like one must
        // be written as [name].
        static const QStringList words{"and", "or", "not", "like", "is", "null", "in", "between", "true", "false", "where"};
        return words.contains(w.toLower());
    }

    QString orExpr()
    {
        QStringList parts{andExpr()};
        while (takeWord("or"))
            parts << andExpr();
        return joined(parts, " OR ");
    }
    QString andExpr()
    {
        QStringList parts{notExpr()};
        while (takeWord("and"))
            parts << notExpr();
        return joined(parts, " AND ");
    }
    static QString joined(const QStringList &parts, const char *op)
    {
        if (parts.size() == 1)
            return parts.first();
        // Each part is bracketed so the parts' own operators keep their grouping: ["a = 1", "b =
        // 2"] with " OR " gives "(a = 1) OR (b = 2)"; a single part comes back bare.
        return "(" + parts.join(QStringLiteral(") ") + op + " (") + ")";
    }
    // A stored text nested deeper than any real condition is refused, not read until
    // the stack runs out.
    static constexpr int kMaxNesting = 64;
    // Counts depth for the lifetime of one NOT, bracket or date function; the destructor steps it
    // back on return or on a throw.
    struct Nested {
        explicit Nested(Reader &r) : reader(r)
        {
            if (++reader.m_depth > kMaxNesting)
                reader.fail(QStringLiteral("条件嵌套太深"));
        }
        ~Nested() { --reader.m_depth; }
        Reader &reader;
    };

    QString notExpr()
    {
        if (takeWord("not")) {
            const Nested nested(*this);
            // NOT NOT [a] = 1 becomes NOT (NOT ([a] = 1)); each NOT counts toward the depth limit.
            return "NOT (" + notExpr() + ")";
        }
        return predicate();
    }

    QString predicate()
    {
        if (peek().type == FilterToken::LParen) {
            const Nested nested(*this);
            ++m_at;
            const QString inner = orExpr();
            expect(FilterToken::RParen, ")");
            return "(" + inner + ")";
        }
        Operand lhs = operand();
        // The reference stays valid after ++m_at, because m_tokens is never changed while reading.
        const FilterToken &t = peek();
        if (t.type == FilterToken::Op) {
            ++m_at;
            // The operator token's text goes into the SQL as it stands.
            return comparison(lhs, t.text, operand());
        }
        if (takeWord("is")) {
            const bool negated = takeWord("not");
            // IS takes any operand, not only null: "[a] is 3" renders as "[a] = 3", and "is not
            // null" reaches comparison as <> null, which becomes IS NOT NULL.
            return comparison(lhs, negated ? "<>" : "=", operand());
        }
        // One NOT here serves LIKE, IN and BETWEEN; with none of them following it is an error,
        // not a negated operand.
        const bool negated = takeWord("not");
        if (takeWord("like"))
            return like(lhs, negated);
        if (takeWord("in"))
            return inList(lhs, negated);
        if (takeWord("between"))
            return between(lhs, negated);
        if (negated)
            fail(QStringLiteral("NOT 后缺少 LIKE、IN 或 BETWEEN"));
        // A bare true or false as a whole condition, e.g. "[a] = 1 or true", becomes a test that
        // is always true or always false.
        if (lhs.kind == Operand::Value && lhs.type == Operand::Bool)
            return lhs.value.toBool() ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0");
        fail(QStringLiteral("缺少比较运算"));
    }

    QString comparison(Operand lhs, const QString &op, Operand rhs)
    {
        // "null = [a]" is read as "[a] = null", so only the right side has to be checked for null.
        if (lhs.kind == Operand::Null)
            std::swap(lhs, rhs);
        if (rhs.kind == Operand::Null) {
            // Refuses "null = null" and any order comparison with null such as "[a] < null".
            if (lhs.kind == Operand::Null || (op != "=" && op != "<>"))
                fail(QStringLiteral("null 只能用 = 或 <> 比较"));
            return render(lhs, true) + (op == "=" ? " IS NULL" : " IS NOT NULL");
        }
        // Two bound values, as in "1 = 2", have nothing to take a type from, so both placeholders
        // get one; a column beside a value gives it its type.
        const bool bothValues = lhs.kind == Operand::Value && rhs.kind == Operand::Value;
        return render(lhs, bothValues) + ' ' + op + ' ' + render(rhs, bothValues);
    }

    QString like(const Operand &lhs, bool negated)
    {
        Operand pattern = operand();
        // The pattern may be a literal, number, date or given parameter, but not a column or
        // function.
        if (pattern.kind != Operand::Value)
            fail(QStringLiteral("LIKE 后应是文字"));
        // The stored wildcards * and ? become % and _; a backslash is literal.
        QString out = QStringLiteral("");
        for (QChar c : pattern.value.toString()) {
            if (c == '*')
                out += '%';
            else if (c == '?')
                out += '_';
            else if (c == '\\')
                out += QStringLiteral("\\\\");
            else
                out += c;
        }
        // The pattern is bound directly, not through render, so its placeholder never gets a type.
        const QString p = Condition::freshParam();
        m_binds.insert(p, out);
        const QString sql = m_d.likeClause(render(lhs, true), p);
        return negated ? "NOT (" + sql + ")" : sql;
    }

    QString inList(const Operand &lhs, bool negated)
    {
        expect(FilterToken::LParen, "(");
        QList<Operand> items{operand()};
        while (peek().type == FilterToken::Comma) {
            ++m_at;
            items << operand();
        }
        expect(FilterToken::RParen, ")");
        QStringList rendered;
        for (const Operand &o : items) {
            if (o.kind == Operand::Null)
                fail(QStringLiteral("IN 列表中不能有 null"));
            // The list's values are typed only when the left side is itself a value; a column
            // gives them its type.
            rendered << render(o, lhs.kind == Operand::Value);
        }
        return render(lhs, true) + (negated ? " NOT IN (" : " IN (") + rendered.join(", ") + ")";
    }

    QString between(const Operand &lhs, bool negated)
    {
        const Operand low = operand();
        if (!takeWord("and"))
            fail(QStringLiteral("BETWEEN 缺少 AND"));
        const Operand high = operand();
        if (low.kind == Operand::Null || high.kind == Operand::Null)
            fail(QStringLiteral("BETWEEN 不能用 null"));
        // As in IN, the bounds take their type from a column on the left and need their own only
        // beside a value.
        const bool typed = lhs.kind == Operand::Value;
        return render(lhs, true) + (negated ? " NOT BETWEEN " : " BETWEEN ") + render(low, typed) + " AND "
               + render(high, typed);
    }

    Operand operand()
    {
        // Taken by value and consumed at once; Minus then consumes the Number after it, so "-5"
        // reads as one operand.
        const FilterToken t = peek();
        ++m_at;
        Operand o;
        switch (t.type) {
        case FilterToken::Name:
            return column(t.text);
        case FilterToken::String:
            o.kind = Operand::Value;
            o.value = t.text;
            return o;
        case FilterToken::Number:
            return number(t.text, false);
        case FilterToken::Minus:
            if (peek().type != FilterToken::Number)
                fail(QStringLiteral("负号后应是数字"));
            return number(m_tokens[m_at++].text, true);
        case FilterToken::Date:
            return dateValue(t.text);
        case FilterToken::Param:
            return param(t.text);
        case FilterToken::Word:
            return word(t.text);
        default:
            fail(QStringLiteral("缺少比较的值"));
        }
    }

    Operand column(const QString &name)
    {
        Operand o;
        o.kind = Operand::Column;
        // The field check applies only to a typed expression; the name is compared trimmed and
        // without case, e.g. " Name " matches "name".
        if (m_fields && !m_fields->contains(name.trimmed(), Qt::CaseInsensitive))
            fail(QStringLiteral("没有字段 ") + name);
        try {
            o.sql = m_d.quoteIdent(name.trimmed());
        } catch (const DbError &e) {
            // A name the dialect cannot quote fails through the same path, with the dialect's
            // message as the reason.
            fail(e.message());
        }
        return o;
    }

    Operand number(const QString &text, bool negative)
    {
        Operand o;
        o.kind = Operand::Value;
        o.type = Operand::Number;
        bool ok = false;
        // "42" becomes the qlonglong 42; "1.5", or a whole number too large for 64 bits, falls
        // through to double.
        if (!text.contains('.')) {
            const qlonglong v = text.toLongLong(&ok);
            o.value = negative ? -v : v;
        }
        if (!ok) {
            const double v = text.toDouble(&ok);
            if (!ok || text.count('.') > 1)
                fail(QStringLiteral("数字错误 ") + text);
            o.value = negative ? -v : v;
        }
        return o;
    }

    Operand dateValue(const QString &text)
    {
        Operand o;
        o.kind = Operand::Value;
        // A date-only text is tried first, so a text that reads as both keeps the Date type.
        if (const auto d = ReadDateText(text)) {
            o.type = Operand::Date;
            o.value = *d;
        } else if (const auto dt = ReadDateTimeText(text)) {
            o.type = Operand::DateTime;
            o.value = *dt;
        } else {
            fail(QStringLiteral("日期错误 #") + text + "#");
        }
        return o;
    }

    Operand param(const QString &name)
    {
        auto it = m_given.constFind(name);
        // A name not found as written is looked up again without its first character.
        if (it == m_given.constEnd())
            it = m_given.constFind(name.mid(1));
        if (it == m_given.constEnd())
            fail(QStringLiteral("未知的参数 ") + name);
        Operand o;
        // A given null turns the comparison into IS NULL / IS NOT NULL, and is refused in IN,
        // BETWEEN and date functions.
        o.kind = it->isNull() ? Operand::Null : Operand::Value;
        o.value = *it;
        // The placeholder's server type follows the given value's type; anything not listed binds
        // as text.
        switch (it->typeId()) {
        case QMetaType::QDate: o.type = Operand::Date; break;
        case QMetaType::QDateTime: o.type = Operand::DateTime; break;
        case QMetaType::Bool: o.type = Operand::Bool; break;
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Double:
            o.type = Operand::Number;
            break;
        default: o.type = Operand::Text; break;
        }
        return o;
    }

    Operand word(const QString &w)
    {
        const QString lw = w.toLower();
        Operand o;
        if (lw == "null") {
            o.kind = Operand::Null;
            return o;
        }
        if (lw == "true" || lw == "false") {
            o.kind = Operand::Value;
            o.type = Operand::Bool;
            o.value = lw == "true";
            return o;
        }
        const bool call = peek().type == FilterToken::LParen;
        // now works with or without (), date only as date(); both give today as a Date, and a bare
        // "date" is read as a column.
        if (lw == "now" || (lw == "date" && call)) {
            if (call) {
                ++m_at;
                expect(FilterToken::RParen, ")");
            }
            o.kind = Operand::Value;
            o.type = Operand::Date;
            o.value = m_today;
            return o;
        }
        // The argument is bound untyped, then the dialect casts it to a date and extracts the
        // part, e.g. month(#…#) or month([d]).
        if (call && (lw == "month" || lw == "day" || lw == "year")) {
            const Nested nested(*this); // month(month(... counts as deep as brackets do
            ++m_at;
            const Operand arg = operand();
            expect(FilterToken::RParen, ")");
            if (arg.kind == Operand::Null)
                fail(QStringLiteral("函数的参数不能是 null"));
            const QString date = m_d.asDate(render(arg, false));
            o.kind = Operand::Expr;
            o.sql = lw == "month" ? m_d.monthOf(date) : lw == "day" ? m_d.dayOf(date) : m_d.yearOf(date);
            return o;
        }
        // Any other name followed by ( is refused rather than passed to the server.
        if (call)
            fail(QStringLiteral("不支持的函数 ") + w);
        // A reserved word in operand position, e.g. the "and" in "[a] = and", is refused instead
        // of being taken for a column.
        if (isKeyword(w))
            fail(QStringLiteral("不应出现的 ") + w);
        return column(w);
    }

    // A bound value gets a type of its own on the server when nothing next to it tells.
    QString render(const Operand &o, bool needsType)
    {
        if (o.kind != Operand::Value)
            return o.sql;
        const QString p = Condition::freshParam();
        // An empty literal is the empty text; a null string would be bound as NULL.
        const bool emptyText = o.value.typeId() == QMetaType::QString && o.value.toString().isNull();
        // Every bound value gets its own fresh placeholder, so the same literal twice binds twice.
        m_binds.insert(p, emptyText ? QVariant(QStringLiteral("")) : o.value);
        if (!needsType)
            return p;
        using T = SqlDialect::ValueType;
        // Indexed by Operand::Type, so this list must keep that enum's order.
        static const T types[] = {T::Text, T::Number, T::Date, T::DateTime, T::Bool}; // by Operand::Type
        return m_d.typedParam(p, types[o.type]);
    }

    const SqlDialect &m_d;
    const QString m_text;
    const QVariantMap m_given;
    const QDate m_today;
    const QStringList *m_fields; // the names a typed condition may use; null: any
    QList<FilterToken> m_tokens;
    int m_at = 0;
    int m_depth = 0;
    QVariantMap m_binds;
};

} // namespace

Condition ReadStoredFilter(const SqlDialect &d, const QString &text, const QVariantMap &binds, const QDate &today)
{
    // Blank text gives the empty condition without reading.
    if (text.trimmed().isEmpty())
        return {};
    try {
        return Reader(d, text, binds, today).read();
    } catch (const DbError &e) {
        // The failure message is prefixed with the whole stored text, so the user sees which
        // filter could not be read.
        throw DbError(QStringLiteral("无法读取资源的筛选条件：") + text + "\n" + e.message());
    }
}

Condition ReadFilterExpression(const SqlDialect &d, const QString &text, const QStringList &fields, const QDate &today)
{
    if (text.trimmed().isEmpty())
        return {};
    // No binds are given, so any :name in a typed expression fails as an unknown parameter; errors
    // pass through without the stored-filter prefix.
    return Reader(d, text, {}, today, &fields).read();
}

} // namespace vek

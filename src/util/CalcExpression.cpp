/*
 * Evaluates the calculated-field and replacement expressions declared in the header. An expression
 * is cut at each "+", "-", "*" and "/" into trimmed operands, and each operand is looked up
 * through the caller's fieldText callback, keeping its own text when no field answers. Steps then
 * run strictly left to right, with the accumulator kept as text between steps (CalcStepText).
 * EvaluateCalc adds the record-number and "now" age forms and formats the final value as a whole
 * number or with two decimals. EvaluateReplace returns the raw accumulator and lets "+" and "-"
 * work on text. No state is kept between calls.
 */
#include "CalcExpression.h"

#include <QDateTime>
#include <QStringList>
#include <cmath>

namespace vek {

namespace {

// Parses trimmed text as a double and refuses text that does not parse or parses to an infinite or
// NaN value, so every step starts from finite numbers.
std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Tries each format in order, first as a date-time whose date is kept, then as a plain date.
// "2010/1/2" fails the dash formats and matches "yyyy/M/d". When nothing fits, the result is an
// invalid QDate, which the caller checks.
QDate readDate(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy/M/d", "yyyy-M-d",
                               "yyyy/M/d H:mm:ss", "yyyy.M.d", "yyyyMMdd"}) {
        const QString f = QString::fromLatin1(format);
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid())
            return dt.date();
        const QDate d = QDate::fromString(t, f);
        if (d.isValid())
            return d;
    }
    // Longer texts (fractions of seconds, time zones) still begin with the date.
    const QDate d = QDate::fromString(t.left(10), "yyyy-MM-dd");
    return d;
}

// Operands and operators of an expression, at most MaxCalcColumns operands.
struct Split {
    QStringList operands;
    QList<QChar> ops;
};

// Signs are never part of an operand: "-5" gives operands {"", "5"} with op '-', and "1e-5" is cut
// at its "-". There is always at least one operand, possibly empty, and exactly one op fewer than
// operands.
Split split(const QString &expr)
{
    Split s;
    QString current;
    for (const QChar c : expr) {
        if (c == '+' || c == '-' || c == '*' || c == '/') {
            s.operands << current.trimmed();
            s.ops << c;
            current.clear();
        } else {
            current += c;
        }
    }
    s.operands << current.trimmed();
    // Dropping an operand together with the op before it keeps ops one shorter than operands. For
    // example, 12 operands lose the last one and the last op.
    while (s.operands.size() > MaxCalcColumns) {
        s.operands.removeLast();
        s.ops.removeLast();
    }
    return s;
}

} // namespace

// Cuts at the first colon only, so the expression may contain further colons. n counts from zero:
// n = 0 without a colon gives the caption "计算1".
CalcDef ParseCalcSetting(const QString &setting, int n)
{
    const int colon = setting.indexOf(':');
    if (colon < 0)
        return {QStringLiteral("计算%1").arg(n + 1), setting};
    return {setting.left(colon), setting.mid(colon + 1)};
}

// For birth 2010-05-06, today 2026-05-05 gives 16 - 1 = 15 and 2026-05-06 gives 16. A 29 February
// birthday is not reached on 28 February of a common year (same month, 28 < 29), only from 1
// March.
int AgeOn(const QDate &birth, const QDate &today)
{
    int years = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day()))
        --years;
    return years;
}

QString CalcStepText(double v)
{
    // -0.0 compares equal to 0, so both zeros take this branch.
    if (v == 0)
        return QStringLiteral("0"); // no "-0"
    return QString::number(v, 'g', 15);
}

// 0.5 gives "0.50", then ".50"; -0.5 gives "-.50"; -0.004 rounds to "0.00", which becomes ".00"
// with no sign, so no negative zero is shown.
QString FormatHashDot00(double v)
{
    QString s = QString::number(std::fabs(v), 'f', 2);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    if (v < 0 && s != QLatin1String(".00"))
        s.prepend('-');
    return s;
}

QString EvaluateCalc(const CalcDef &def, const std::function<std::optional<QString>(const QString &field)> &fieldText,
                     int recordNumber, const QDate &today)
{
    const QString expr = def.expression.trimmed();
    if (expr.isEmpty())
        return {};
    // Only an expression that is exactly "序号" after trimming, and the sign of the record number is
    // dropped.
    if (expr == QStringLiteral("序号"))
        return QString::number(std::abs(recordNumber));

    const auto [operands, ops] = split(expr);

    // "now" is matched case-insensitively, and only the second operand is read as a field. The
    // operator between them and any further operands are ignored, so "NOW*生日" works like "now-生日".
    if (operands.first().toLower() == QLatin1String("now")) {
        if (operands.size() < 2)
            return {};
        const std::optional<QString> text = fieldText(operands.at(1));
        if (!text)
            return {};
        const QDate birth = readDate(*text);
        if (!birth.isValid())
            return {};
        return QString::number(AgeOn(birth, today));
    }

    // An operand naming no field stands for itself, which lets literals such as "1.05" pass
    // through as numbers.
    auto operandText = [&](const QString &operand) {
        const std::optional<QString> text = fieldText(operand);
        return text ? *text : operand;
    };
    // The first operand stays unparsed text; with no operators it reaches the final checks as is.
    QString acc = operandText(operands.first());
    for (int i = 1; i < operands.size(); ++i) {
        // Non-numbers count as 0 here: "abc+1" gives 1.
        const double a = number(acc).value_or(0);
        const double b = number(operandText(operands.at(i))).value_or(0);
        double r = 0;
        switch (ops.at(i - 1).unicode()) {
        case '+': r = a + b; break;
        case '-': r = a - b; break;
        case '*': r = a * b; break;
        // split emits only four operators, so the default case is "/".
        default:
            if (b == 0)
                return {};
            r = a / b;
        }
        if (!std::isfinite(r))
            return {};
        acc = CalcStepText(r);
    }

    if (acc.trimmed().isEmpty())
        return {};
    const std::optional<double> v = number(acc);
    if (!v)
        return {}; // a lone operand that is no number has no value to show
    // An accumulator without a point is shown rounded to a whole number: "10+20" gives "30". "7/2"
    // leaves "3.5" and is shown as "3.50". A lone field holding "12.0" is shown as "12.00".
    if (!acc.contains('.'))
        return QString::number(std::round(*v), 'f', 0);
    return FormatHashDot00(*v);
}

// Shares split and the operand lookup with EvaluateCalc but has no special forms and no final
// formatting. A text result is returned as built, and a numeric one in CalcStepText form:
// "字段A+字段B*1.05" with 10 and 20 gives (10+20)*1.05 = "31.5".
std::optional<QString> EvaluateReplace(const QString &expression,
                                       const std::function<std::optional<QString>(const QString &field)> &fieldText)
{
    const auto [operands, ops] = split(expression);
    auto operandText = [&](const QString &operand) {
        const std::optional<QString> text = fieldText(operand);
        return text ? *text : operand;
    };
    QString acc = operandText(operands.first());
    for (int i = 1; i < operands.size(); ++i) {
        const QString right = operandText(operands.at(i));
        const std::optional<double> a = number(acc), b = number(right);
        const QChar op = ops.at(i - 1);
        double r = 0;
        // When either side is not a number, "+" joins and "-" removes the first occurrence.
        // "张三同学-三" finds "三" at index 1 and leaves "张同学". An empty right side removes nothing.
        if (!a || !b) {
            if (op == '+')
                acc += right;
            else if (op == '-') {
                const qsizetype at = right.isEmpty() ? -1 : acc.indexOf(right);
                if (at >= 0)
                    acc.remove(at, right.size());
            } else
                return std::nullopt;
            continue;
        }
        switch (op.unicode()) {
        case '+': r = *a + *b; break;
        case '-': r = *a - *b; break;
        case '*': r = *a * *b; break;
        default:
            if (*b == 0)
                return std::nullopt;
            r = *a / *b;
        }
        if (!std::isfinite(r))
            return std::nullopt;
        acc = CalcStepText(r);
    }
    return acc;
}

} // namespace vek

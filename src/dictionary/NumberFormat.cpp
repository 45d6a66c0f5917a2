/*
 * Turns numbers into text in three ways: display text from a pattern of '0' and '#' placeholders,
 * edit text that reads back as the same value, and a pattern chosen from a stored sample display
 * format. format picks one of up to three ';' sections (positive, negative, zero) and parses it
 * into tokens. It then rounds the magnitude to that section's decimals as decimal digit strings
 * and renders those digits into the tokens. editText tries a short integer route and falls back to
 * the shortest fixed text from std::to_chars.
 */
#include "NumberFormat.h"

#include "platform/TextBlocks.h"

#include <charconv>

#include <QList>
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <optional>

namespace vek {

namespace {

struct Token {
    enum Kind { Digit, Point, Literal } kind;
    bool zero = false; // "0" placeholder
    QString text;      // literal text
};

// A parsed section, whose counts let render match digits to placeholders from the right;
// "#,##0.00" gives intPlaces 4, minInt 1, fracPlaces 2, minFrac 2 and grouping on.
struct Section {
    QList<Token> tokens;
    bool grouping = false;
    int intPlaces = 0;
    int fracPlaces = 0;
    int minInt = 0;  // integer digits always shown (from the first "0")
    int minFrac = 0; // decimals always shown (up to the last "0")
};

// Splits at each ';' outside single or double quotes, keeping the quote marks for parseSection, so
// "0;(0);'-'" gives three sections; an unclosed quote runs to the end.
QStringList splitSections(const QString &pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

Section parseSection(const QString &s)
{
    Section sec;
    bool afterPoint = false;
    int firstIntZero = -1;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == '\'' || c == '"') {
            const int end = s.indexOf(c, i + 1);
            const QString lit = end < 0 ? s.mid(i + 1) : s.mid(i + 1, end - i - 1);
            sec.tokens << Token{Token::Literal, false, lit};
            i = end < 0 ? s.size() : end;
        } else if (c == '0' || c == '#') {
            const bool zero = c == '0';
            sec.tokens << Token{Token::Digit, zero, {}};
            if (afterPoint) {
                ++sec.fracPlaces;
                if (zero)
                    sec.minFrac = sec.fracPlaces;
            } else {
                // Remembers how many integer placeholders come before the first '0'; every
                // placeholder from it up to the point then counts as always shown.
                if (zero && firstIntZero < 0)
                    firstIntZero = sec.intPlaces;
                ++sec.intPlaces;
            }
        } else if (c == '.') {
            if (!afterPoint)
                sec.tokens << Token{Token::Point, false, {}};
            afterPoint = true;
        } else if (c == ',') {
            // Where commas stand is not kept: any comma anywhere in the section turns on grouping
            // by threes.
            sec.grouping = true;
        } else {
            sec.tokens << Token{Token::Literal, false, QString(c)};
        }
    }
    sec.minInt = firstIntZero < 0 ? 0 : sec.intPlaces - firstIntZero;
    return sec;
}

// |value| rounded to decimals places, as integer digits (no leading zeros, empty for 0)
// and exactly decimals fraction digits.
struct Rounded {
    QString intDigits;
    QString fracDigits;
    bool isZero() const
    {
        for (QChar c : intDigits + fracDigits) {
            if (c != '0')
                return false;
        }
        return true;
    }
};

// Rounds half up on the 15 significant digits that QString::number gives in exponent form, so
// 2.675 with 2 decimals gives 2.68 although its binary value lies just below.
Rounded roundDecimal(double value, int decimals)
{
    Rounded r;
    const double a = std::fabs(value);
    QString digits;
    int pointPos = 0; // digits before the decimal point; value = 0.digits * 10^pointPos
    if (a != 0) {
        const QString e = QString::number(a, 'e', 14); // d.dddddddddddddde±XX
        const int ePos = e.indexOf('e');
        digits = e.left(ePos).remove('.');
        pointPos = e.mid(ePos + 1).toInt() + 1;
        while (digits.endsWith('0'))
            digits.chop(1);
    }
    const int keep = pointPos + decimals;
    // keep counts the leading digits that survive; below zero the value rounds to nothing, as
    // 0.0006 with 2 decimals does (pointPos -3, keep -1).
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits.at(keep) >= '5';
        digits.truncate(keep);
        // Carries leftward through nines; an all-nines run gains a leading 1 and one more integer
        // place, so 9.996 with 2 decimals becomes digits 1000, pointPos 2, read as 10.00.
        if (up) {
            int i = digits.size() - 1;
            while (i >= 0 && digits.at(i) == '9')
                digits[i--] = '0';
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                digits.prepend('1');
                ++pointPos;
            }
        }
    }
    // Positions outside the kept digits read as '0', which supplies the zeros both after a
    // negative pointPos and past the last significant digit.
    auto digitAt = [&](int index) { return index >= 0 && index < digits.size() ? digits.at(index) : QChar('0'); };
    for (int i = 0; i < pointPos; ++i)
        r.intDigits += digitAt(i);
    for (int j = 1; j <= decimals; ++j)
        r.fracDigits += digitAt(pointPos - 1 + j);
    int lead = 0;
    while (lead < r.intDigits.size() && r.intDigits.at(lead) == '0')
        ++lead;
    r.intDigits.remove(0, lead);
    return r;
}

// The first integer placeholder also emits every digit above the pattern's integer places, '#'
// positions beyond the number's length emit nothing, and decimals stop after the last nonzero
// digit but never before minFrac.
QString render(const Section &sec, const Rounded &r)
{
    QString digits = r.intDigits;
    if (digits.size() < sec.minInt)
        digits.prepend(QString(sec.minInt - digits.size(), '0'));
    const int n = digits.size();
    // Emits integer digit at position pos (0 = units) with its group separator.
    QString out;
    auto emitDigit = [&](int pos) {
        out += digits.at(n - 1 - pos);
        if (sec.grouping && pos > 0 && pos % 3 == 0)
            out += ',';
    };
    auto emitExtra = [&](int fromPos) {
        for (int pos = n - 1; pos >= fromPos; --pos)
            emitDigit(pos);
    };

    // With "0.0##", 1.5 rounds to fraction 500 and shows one decimal, while 1.25 rounds to 250 and
    // shows two.
    int shownFrac = sec.minFrac;
    for (int j = r.fracDigits.size() - 1; j >= shownFrac; --j) {
        if (r.fracDigits.at(j) != '0') {
            shownFrac = j + 1;
            break;
        }
    }

    int intSeen = 0;
    int fracSeen = 0;
    bool afterPoint = false;
    for (const Token &t : sec.tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Point:
            // A pattern with no integer placeholders, such as ".00", still shows the integer part
            // here; the point itself appears only when at least one decimal is shown.
            if (sec.intPlaces == 0)
                emitExtra(0);
            if (shownFrac > 0)
                out += '.';
            afterPoint = true;
            break;
        case Token::Digit:
            if (!afterPoint) {
                const int pos = sec.intPlaces - 1 - intSeen;
                if (intSeen == 0)
                    emitExtra(sec.intPlaces);
                if (pos < n)
                    emitDigit(pos);
                ++intSeen;
            } else {
                if (fracSeen < shownFrac)
                    out += r.fracDigits.at(fracSeen);
                ++fracSeen;
            }
            break;
        }
    }
    return out;
}

} // namespace

QString NumberFormat::format(double value, const QString &pattern)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (pattern.isEmpty()) {
        if (value == 0)
            return QStringLiteral("0");
        return QString::number(value, 'g', 15);
    }
    const QStringList sections = splitSections(pattern);
    // A nonempty second section serves negatives and carries its own sign marks, so no '-' is
    // added for it: "#,##0.00;(#,##0.00)" shows -1234.5 as (1,234.50).
    int index = value < 0 && sections.size() > 1 && !sections.at(1).isEmpty() ? 1 : 0;
    Section sec = parseSection(sections.at(index));
    Rounded r = roundDecimal(value, sec.fracPlaces);
    // A value that rounds to zero takes the third section if nonempty, else the first, and is
    // shown without a sign, so -0.001 with "0.00" gives 0.00.
    if (r.isZero()) {
        index = sections.size() > 2 && !sections.at(2).isEmpty() ? 2 : 0;
        sec = parseSection(sections.at(index));
        r = roundDecimal(0, sec.fracPlaces);
        return render(sec, r);
    }
    const QString text = render(sec, r);
    return value < 0 && index == 0 ? '-' + text : text;
}

QString NumberFormat::format(const QVariant &value, const QString &pattern)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    return format(d, pattern);
}

namespace {

// Most numbers people keep have a few decimals. The fewest decimals that read back as
// value, found with integer arithmetic, several times quicker than the general shortest
// form, which gives the same text. Below 1e9 with up to 6 decimals a double's spacing is
// far under one unit of the last decimal, so the nearest integer is the only candidate.
// Writes them to end just before end, which has kFewDecimalsRoom bytes of room before it,
// and returns where they start, or nullptr.
constexpr int kFewDecimalsRoom = 32;
const char *fewDecimals(double value, char *end)
{
    static constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    if (!(std::fabs(value) < 1e9))
        return nullptr;
    for (int k = 0; k <= 6; ++k) {
        // 12.5 fails at k 0, since nearbyint gives 12, and passes at k 1 with m 125, giving
        // "12.5".
        const double m = std::nearbyint(value * kPow10[k]);
        if (m / kPow10[k] != value)
            continue;
        // At most a sign, 9 integer digits, a point and 6 decimals, 17 bytes in all, fall within
        // kFewDecimalsRoom.
        char *p = end;
        auto digits = quint64(std::fabs(m));
        for (int i = 0; i < k; ++i) {
            *--p = char('0' + digits % 10);
            digits /= 10;
        }
        if (k > 0)
            *--p = '.';
        do {
            *--p = char('0' + digits % 10);
            digits /= 10;
        } while (digits);
        if (value < 0)
            *--p = '-';
        return p;
    }
    return nullptr;
}

// The edit text of value made by text(chars, length), which decides where it is kept.
template <typename Text> QString editTextOf(double value, Text &&text)
{
    // Both zeros give "0" without a sign; NaN and the infinities take format's NAN, INF and -INF.
    if (value == 0 || std::isnan(value) || std::isinf(value))
        return value == 0 ? QStringLiteral("0") : NumberFormat::format(value, QString());
    // Fixed notation of the largest and smallest doubles runs to a few hundred characters; the
    // first kFewDecimalsRoom bytes also serve as fewDecimals' room.
    char buf[400];
    static_assert(sizeof buf >= kFewDecimalsRoom);
    if (const char *start = fewDecimals(value, buf + kFewDecimalsRoom))
        return text(start, buf + kFewDecimalsRoom - start);
    // The shortest text that reads back as the same number, without exponent. A grid
    // shows one per cell, so this goes without QLocale's general machinery.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (r.ec != std::errc())
        return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
    return text(buf, r.ptr - buf);
}

template <typename Text> QString editTextOf(const QVariant &value, Text &&text)
{
    if (value.isNull())
        return QString();
    // Whole numbers keep every digit even beyond a double's precision.
    char buf[24];
    std::to_chars_result r{};
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        r = std::to_chars(buf, buf + sizeof buf, value.toLongLong());
        return text(buf, r.ptr - buf);
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        r = std::to_chars(buf, buf + sizeof buf, value.toULongLong());
        return text(buf, r.ptr - buf);
    default:
        break;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    return editTextOf(d, text);
}

} // namespace

QString NumberFormat::editText(double value)
{
    // Latin-1 is enough because the bytes handed to the callback are only digits, '-' and '.'.
    return editTextOf(value, [](const char *chars, qsizetype n) { return QString::fromLatin1(chars, n); });
}

QString NumberFormat::editText(const QVariant &value)
{
    return editTextOf(value, [](const char *chars, qsizetype n) { return QString::fromLatin1(chars, n); });
}

QString NumberFormat::editText(const QVariant &value, TextBlocks &texts)
{
    return editTextOf(value, [&texts](const char *chars, qsizetype n) { return texts.fromLatin1(chars, n); });
}

namespace {
constexpr int kMaxDecimals = 30;
} // namespace

QString NumberFormat::patternForSample(const QString &displayFormat, const QString &digit)
{
    const QString sample = displayFormat.trimmed();
    if (sample.isEmpty())
        return QString();
    bool ok = false;
    const int n = digit.trimmed().toInt(&ok);
    // A stored count past what a number can show is taken as the most it can.
    const QString d = ok && n > 0 ? "." + QString(qMin(n, kMaxDecimals), '#') : QString();
    struct Row {
        const char *sample;
        const char *pattern;
        bool decimals;
        const char *suffix;
    };
    static const Row rows[] = {
        {"123,456,789", "###,###,###", false, ""},     {"$123,456,789", "$###,###,###", true, ""},
        {"123,456,789$", "###,###,###", true, "$"},    {"$12,34,56,789", "$##,##,##,###", false, ""},
        {"12,34,56,789$", "##,##,##,###", true, "$"},  {"￥123,456,789", "￥###,###,###", false, ""},
        {"123,456,789￥", "###,###,###", true, "￥"},  {"￥12,34,56,789", "￥##,##,##,###", false, ""},
        {"12,34,56,789￥", "##,##,##,###", true, "￥"},
    };
    // Only an exact match with the trimmed sample counts, and decimals go before the suffix:
    // "123,456,789$" with digit 2 gives ###,###,###.##$; rows whose decimals flag is off ignore
    // digit, and an unlisted sample is used as a pattern itself.
    for (const Row &row : rows) {
        if (sample == QString::fromUtf8(row.sample))
            return QString::fromUtf8(row.pattern) + (row.decimals ? d : QString()) + QString::fromUtf8(row.suffix);
    }
    return sample;
}

} // namespace vek

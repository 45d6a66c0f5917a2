/*
 * Turns stored filter text into FilterTokens and reads values as typed. TokenizeFilter drives
 * SqlLexer in FilterText mode and skips spaces. It converts names, strings, numbers, parameters
 * and words itself and passes every other token to symbol, which knows operators, #dates#,
 * brackets, commas and minus. Anything that cannot be read throws DbError through fail.
 * ReadNumberText, ReadDateText and ReadDateTimeText accept only their listed forms and return
 * nullopt for everything else.
 */
#include "FilterText.h"

#include "platform/DbError.h"
#include "platform/SqlLexer.h"

#include <algorithm>

#include <cmath>

namespace vek {

namespace {

// Marked noreturn so that callers can use fail in place of a return.
[[noreturn]] void fail(const QString &why)
{
    throw DbError(why);
}

// Operators, brackets, commas, minus signs and #dates#; anything else has no place.
void symbol(SqlLexer &lex, const SqlToken &t, QList<FilterToken> &out)
{
    const QStringView raw = lex.raw(t);
    // The whole raw token must match. "!=" is stored as "<>" so later code sees one form, while
    // "==" is kept as written.
    static const char *const ops[] = {"=", "<", ">", "<=", ">=", "<>", "!=", "=="};
    for (const char *op : ops) {
        if (raw == QLatin1String(op)) {
            out << FilterToken{FilterToken::Op, raw == u"!=" ? QStringLiteral("<>") : raw.toString()};
            return;
        }
    }
    if (raw == u"#") {
        // A date runs to the next # whatever it holds.
        const qsizetype close = lex.text().indexOf(QLatin1Char('#'), t.end());
        if (close < 0)
            fail(QStringLiteral("日期没有结束"));
        out << FilterToken{FilterToken::Date, lex.text().mid(t.end(), close - t.end()).toString()};
        lex.setPosition(close + 1);
        return;
    }
    static const struct {
        char c;
        FilterToken::Type type;
    } singles[] = {{'(', FilterToken::LParen}, {')', FilterToken::RParen}, {',', FilterToken::Comma}, {'-', FilterToken::Minus}};
    for (const auto &one : singles) {
        if (raw == QLatin1Char(one.c)) {
            out << FilterToken{one.type, raw.toString()};
            return;
        }
    }
    // The message names only the first character of the token.
    fail(QStringLiteral("不认识的内容 ") + raw.left(1).toString());
}

} // namespace

QList<FilterToken> TokenizeFilter(const QString &s)
{
    QList<FilterToken> out;
    // Stored filters are Jet texts: [names], '...' and "..." both strings, no comments.
    SqlLexer lex(s, SqlLexer::FilterText);
    for (SqlToken t = lex.next(); t.kind != SqlToken::End; t = lex.next()) {
        const QStringView raw = lex.raw(t);
        switch (t.kind) {
        case SqlToken::Space:
            break;
        case SqlToken::BracketName:
            // An unclosed [name] throws instead of yielding a partial name.
            if (!t.closed)
                fail(QStringLiteral("方括号没有结束"));
            out << FilterToken{FilterToken::Name, lex.value(t)};
            break;
        case SqlToken::String:
        case SqlToken::QuotedName:
            if (!t.closed)
                fail(QStringLiteral("引号没有结束"));
            out << FilterToken{FilterToken::String, lex.value(t)};
            break;
        case SqlToken::Number: {
            // 12abc is neither a number nor a name.
            const qsizetype bad = std::find_if(raw.begin(), raw.end(), [](QChar c) { return !c.isDigit() && c != '.'; })
                                  - raw.begin();
            if (bad < raw.size())
                fail(QStringLiteral("不认识的内容 ") + raw.left(bad + 1).toString());
            out << FilterToken{FilterToken::Number, raw.toString()};
            break;
        }
        case SqlToken::Parameter:
            // The raw text is kept, placeholder prefix included.
            out << FilterToken{FilterToken::Param, raw.toString()};
            break;
        case SqlToken::Word:
            out << FilterToken{FilterToken::Word, raw.toString()};
            break;
        default:
            symbol(lex, t, out);
        }
    }
    // The closing End token has empty text, so a reader of the list always finds an end.
    out << FilterToken{};
    return out;
}

std::optional<double> ReadNumberText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (QChar c : t) {
        if (!c.isDigit() && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return std::nullopt;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QDate> ReadDateText(const QString &text)
{
    const QString t = text.trimmed();
    // The formats are tried in order and the first valid one wins; M and d also accept one digit.
    for (const char *format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "M/d/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

std::optional<QDateTime> ReadDateTimeText(const QString &text)
{
    QString t = text.trimmed();
    // The text splits at the first space, or at a T if there is no space; with no split, the date
    // stands alone at midnight.
    qsizetype cut = t.indexOf(' ');
    if (cut < 0)
        cut = t.indexOf('T');
    const auto date = ReadDateText(cut < 0 ? t : t.left(cut));
    if (!date)
        return std::nullopt;
    if (cut < 0)
        return QDateTime(*date, QTime(0, 0));
    const QString clock = t.mid(cut + 1).trimmed();
    // H:mm:ss is tried before H:mm; a time part that fits neither makes the whole value nullopt
    // instead of a date alone.
    for (const char *format : {"H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(clock, QLatin1String(format));
        if (time.isValid())
            return QDateTime(*date, time);
    }
    return std::nullopt;
}

} // namespace vek

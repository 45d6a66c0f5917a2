/*
 * Splits SQL text into tokens given as offsets into the text, following one engine's feature set
 * for comments, quotes, bracket names, E'' strings and dollar quotes. value() turns a token back
 * into the text it stands for. next() looks at the one or two characters at m_pos and picks a
 * kind. Every branch ends in make(), which moves m_pos to the token's end, so tokens come strictly
 * in order. The lexer keeps a view, so the text must outlive it. An unterminated quote or comment
 * runs to the end of the text with closed false, and value() then strips no closing quote.
 */
#include "SqlLexer.h"

namespace vek {

namespace {

// Gives 0–15, or -1 for a non-hex character; readDigits also uses it for octal by rejecting digits
// at or above the base.
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Reads up to max digits of base at i; returns the value and moves i past them.
uint readDigits(QStringView s, qsizetype &i, int base, int max)
{
    uint v = 0;
    // Stops after max digits, at the end, or at a digit outside the base: octal "\128" reads 1 and
    // 2, stops at 8 and gives 10.
    for (int n = 0; n < max && i < s.size(); ++n, ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0 || d >= base)
            break;
        v = v * uint(base) + uint(d);
    }
    return v;
}

void appendCodePoint(QString &out, uint code)
{
    // Surrogates and values past the Unicode range become U+FFFD.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD; // the server refuses these; the replacement keeps the value readable
    const char32_t c = char32_t(code);
    out += QString::fromUcs4(&c, 1);
}

// An empty literal or name is the empty text, never NULL.
QString nonNull(QStringView s)
{
    // Starting from a literal instead of QString() keeps the result non-null even when nothing is
    // appended.
    QString out = QStringLiteral("");
    out += s;
    return out;
}

// The content of E'...' (from just after the opening quote to before the closing one).
QString unescape(QStringView s)
{
    QString out = QStringLiteral("");
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        // Inside the content, a quote can only be the first of a doubled pair, because the lexer
        // ends the literal at a single one; one is kept and both are skipped.
        if (c == QLatin1Char('\'')) {
            out += c; // a doubled quote
            i += 2;
            continue;
        }
        // A backslash as the last character is kept as is.
        if (c != QLatin1Char('\\') || i + 1 >= s.size()) {
            out += c;
            ++i;
            continue;
        }
        const QChar e = s[i + 1];
        i += 2;
        switch (e.unicode()) {
        case 'b': out += QChar(8); break;
        case 'f': out += QChar(12); break;
        case 'n': out += QChar(10); break;
        case 'r': out += QChar(13); break;
        case 't': out += QChar(9); break;
        case 'x': {
            const qsizetype from = i;
            // \x takes one or two hex digits: "\x4g" gives code 4 and leaves g as text.
            const uint v = readDigits(s, i, 16, 2);
            if (i == from)
                out += e; // \x without digits is an x
            else
                appendCodePoint(out, v);
            break;
        }
        case 'u':
        case 'U': {
            const int want = e == QLatin1Char('u') ? 4 : 8;
            const qsizetype from = i;
            const uint v = readDigits(s, i, 16, want);
            if (i - from != want) {
                i = from;
                out += e;
            } else {
                appendCodePoint(out, v);
            }
            break;
        }
        default:
            if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                // i is already past the first octal digit, so it steps back to read up to three
                // digits: "\12" gives code 10.
                --i;
                appendCodePoint(out, readDigits(s, i, 8, 3));
            } else {
                out += e;
            }
        }
    }
    return out;
}

// The content of a '...' or "..." literal, its doubled quotes undone.
QString undouble(QStringView s, QChar quote)
{
    QString out = QStringLiteral(""); // '' is the empty text, not NULL
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        out += s[i];
        // The second of a doubled quote is skipped: it''s becomes it's.
        if (s[i] == quote && i + 1 < s.size() && s[i + 1] == quote)
            ++i;
    }
    return out;
}

} // namespace

SqlLexer::SqlLexer(QStringView text, Features features) : m_text(text), m_features(features) {}

SqlToken SqlLexer::make(SqlToken::Kind kind, qsizetype start, qsizetype end, bool closed)
{
    m_pos = end;
    return SqlToken{kind, start, end - start, closed};
}

SqlToken SqlLexer::quoted(SqlToken::Kind kind, qsizetype start, QChar close, bool backslash)
{
    const qsizetype n = m_text.size();
    // The opening quote is the last character of the opener (E' has two).
    qsizetype i = m_text.indexOf(close, start) + 1;
    while (i < n) {
        const QChar c = m_text[i];
        if (backslash && c == QLatin1Char('\\')) {
            // In E'' strings a backslash skips the next character, so \' does not close the
            // literal.
            i += 2;
        } else if (c == close) {
            // A doubled closer is content, and scanning goes on past both characters.
            if (i + 1 < n && m_text[i + 1] == close)
                i += 2;
            else
                return make(kind, start, i + 1);
        } else {
            ++i;
        }
    }
    return make(kind, start, n, false);
}

SqlToken SqlLexer::blockComment(qsizetype start)
{
    const qsizetype n = m_text.size();
    const bool nested = m_features & NestedComments;
    int depth = 1;
    qsizetype i = start + 2;
    // Each step needs two characters; an unclosed comment runs to the end with closed false.
    while (i + 1 < n) {
        if (m_text[i] == QLatin1Char('*') && m_text[i + 1] == QLatin1Char('/')) {
            i += 2;
            if (--depth == 0)
                return make(SqlToken::Comment, start, i);
        } else if (nested && m_text[i] == QLatin1Char('/') && m_text[i + 1] == QLatin1Char('*')) {
            i += 2;
            ++depth;
        } else {
            ++i;
        }
    }
    return make(SqlToken::Comment, start, n, false);
}

qsizetype SqlLexer::dollarTagEnd(qsizetype at) const
{
    // $$ or $tag$, the tag a name that does not start with a digit ($1 is a parameter).
    qsizetype j = at + 1;
    // A digit after $ means a positional parameter such as $1, not a quote.
    if (j < m_text.size() && m_text[j].isDigit())
        return -1;
    while (j < m_text.size() && isNameChar(m_text[j]))
        ++j;
    // Gives the index just past the tag's closing $: "$fn$" at 0 gives 4, "$$" gives 2; any other
    // character there gives -1.
    return j < m_text.size() && m_text[j] == QLatin1Char('$') ? j + 1 : -1;
}

SqlToken SqlLexer::next()
{
    const qsizetype n = m_text.size();
    const qsizetype i = m_pos;
    if (i >= n)
        return make(SqlToken::End, n, n);
    const QChar c = m_text[i];
    // Past the end this is a null QChar, which matches none of the checks below.
    const QChar nx = i + 1 < n ? m_text[i + 1] : QChar();
    auto runWhile = [&](qsizetype from, auto belongs) {
        while (from < n && belongs(m_text[from]))
            ++from;
        return from;
    };

    if (c.isSpace())
        return make(SqlToken::Space, i, runWhile(i, [](QChar ch) { return ch.isSpace(); }));
    if ((m_features & Comments) && c == QLatin1Char('-') && nx == QLatin1Char('-')) {
        const qsizetype eol = m_text.indexOf(QLatin1Char('\n'), i);
        // The token stops before the newline, so the newline becomes part of the following Space
        // token.
        return make(SqlToken::Comment, i, eol < 0 ? n : eol);
    }
    if ((m_features & Comments) && c == QLatin1Char('/') && nx == QLatin1Char('*'))
        return blockComment(i);
    if (c == QLatin1Char('\''))
        return quoted(SqlToken::String, i, c, false);
    if (c == QLatin1Char('"'))
        return quoted(SqlToken::QuotedName, i, c, false);
    if ((m_features & BracketNames) && c == QLatin1Char('[')) {
        const qsizetype close = m_text.indexOf(QLatin1Char(']'), i + 1);
        return close < 0 ? make(SqlToken::BracketName, i, n, false) : make(SqlToken::BracketName, i, close + 1);
    }
    // This is checked before the Word branch, so E'x' is not read as the word E followed by a
    // string.
    if ((m_features & EscapeStrings) && (c == QLatin1Char('E') || c == QLatin1Char('e')) && nx == QLatin1Char('\''))
        return quoted(SqlToken::EscapeString, i, nx, true);
    if ((m_features & DollarQuotes) && c == QLatin1Char('$')) {
        const qsizetype tagEnd = dollarTagEnd(i);
        if (tagEnd > 0) {
            const QStringView tag = m_text.mid(i, tagEnd - i);
            // Only the same tag closes: inside $a$ … $a$, a $b$ is content.
            const qsizetype close = m_text.indexOf(tag, tagEnd);
            return close < 0 ? make(SqlToken::DollarString, i, n, false)
                             : make(SqlToken::DollarString, i, close + tag.size());
        }
    }
    if (c.isDigit() || (c == QLatin1Char('.') && nx.isDigit()))
        return make(SqlToken::Number, i, runWhile(i, [](QChar ch) { return isNameChar(ch) || ch == QLatin1Char('.'); }));
    // Checked before parameters, so the cast in x::int is not read as the parameter :int.
    if (c == QLatin1Char(':') && nx == QLatin1Char(':'))
        return make(SqlToken::Symbol, i, i + 2);
    if (c == QLatin1Char(':') && isNameChar(nx))
        return make(SqlToken::Parameter, i, runWhile(i + 1, isNameChar));
    if (isNameChar(c)) {
        const bool dollar = m_features & DollarQuotes;
        return make(SqlToken::Word, i,
                    runWhile(i, [dollar](QChar ch) { return isNameChar(ch) || (dollar && ch == QLatin1Char('$')); }));
    }
    static const char *const pairs[] = {"<=", ">=", "<>", "!=", "==", "||"};
    for (const char *p : pairs) {
        if (c == QLatin1Char(p[0]) && nx == QLatin1Char(p[1]))
            return make(SqlToken::Symbol, i, i + 2);
    }
    // Anything that is not a listed pair is a one-character symbol.
    return make(SqlToken::Symbol, i, i + 1);
}

SqlToken SqlLexer::nextSignificant()
{
    SqlToken t = next();
    while (t.kind == SqlToken::Space || t.kind == SqlToken::Comment)
        t = next();
    return t;
}

QString SqlLexer::value(const SqlToken &t) const
{
    const QStringView r = raw(t);
    // A closing quote is stripped only when the token was closed.
    const qsizetype closer = t.closed ? 1 : 0;
    switch (t.kind) {
    case SqlToken::String:
        return undouble(r.mid(1, r.size() - 1 - closer), QLatin1Char('\''));
    case SqlToken::QuotedName:
        return undouble(r.mid(1, r.size() - 1 - closer), QLatin1Char('"'));
    case SqlToken::EscapeString:
        // E' opens with two characters, so the content starts at offset 2.
        return unescape(r.mid(2, r.size() - 2 - closer));
    case SqlToken::BracketName:
        return nonNull(r.mid(1, r.size() - 1 - closer));
    case SqlToken::DollarString: {
        // tag is the index just past the opener's second $: for "$a$x$a$" it is 3, and the length
        // 7-3-3 leaves "x"; when unclosed, no closing tag is removed.
        const qsizetype tag = r.indexOf(QLatin1Char('$'), 1) + 1;
        return nonNull(r.mid(tag, r.size() - tag - (t.closed ? tag : 0)));
    }
    case SqlToken::Parameter:
        // The parameter's name without its ':'.
        return r.mid(1).toString();
    default:
        return r.toString();
    }
}

} // namespace vek

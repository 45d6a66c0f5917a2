#pragma once

#include <QString>
#include <QStringView>

namespace vek {

// One token of an SQL text: where it lies and what it is. The text is not copied;
// SqlLexer::value() reads a literal's content when it is wanted.
struct SqlToken {
    enum Kind {
        End,           // past the last character
        Space,         // a run of blanks and line ends
        Comment,       // -- up to the line end (not included), or /* ... */
        String,        // '...' with '' for a quote
        EscapeString,  // E'...' with backslash escapes as well
        DollarString,  // $$...$$ or $tag$...$tag$
        QuotedName,    // "..." with "" for a quote
        BracketName,   // [...]
        Word,          // a keyword or bare name: letters, digits, _ (and $ after the first
                       // where dollar quotes are read, as the server reads names)
        Number,        // starts with a digit (or . and a digit), runs over letters, digits and dots
        Parameter,     // :name
        Symbol,        // anything else: one character, or one of <= >= <> != == :: ||
    };
    Kind kind = End;
    qsizetype start = 0;
    qsizetype length = 0;
    // False for a quote, bracket, dollar quote or block comment the text never closes:
    // the token then runs to the end of the text.
    bool closed = true;

    qsizetype end() const { return start + length; }
    bool isLiteral() const { return kind == String || kind == EscapeString || kind == DollarString; }
    bool isQuotedName() const { return kind == QuotedName || kind == BracketName; }
    // Text in which nothing is SQL: literals, quoted names, comments.
    bool isOpaque() const { return isLiteral() || isQuotedName() || kind == Comment; }
};

// Splits an SQL text into tokens, one at a time, without rewriting anything. The one
// place that knows where quotes, quoted names and comments begin and end, so that no
// caller looking for ";", ":name" or a keyword is fooled by one inside them.
//
// The engines read a few things differently, so the syntax is chosen: SQLite takes
// [names] and its block comments do not nest; PostgreSQL takes E'...' and dollar
// quotes, and its block comments nest. Stored filter texts take [names] only.
class SqlLexer {
public:
    enum Feature : unsigned {
        BracketNames = 0x1,
        Comments = 0x2,
        NestedComments = 0x4, // with Comments: /* /* */ */ is one comment
        EscapeStrings = 0x8,
        DollarQuotes = 0x10,
    };
    using Features = unsigned;
    static constexpr Features Sqlite = BracketNames | Comments;
    static constexpr Features Postgres = Comments | NestedComments | EscapeStrings | DollarQuotes;
    // Where the engine is not known: every form is taken (comments do not nest).
    static constexpr Features AnySql = BracketNames | Comments | EscapeStrings | DollarQuotes;
    static constexpr Features FilterText = BracketNames;

    explicit SqlLexer(QStringView text, Features features = AnySql);

    // The token at the current position, moving past it; End at the end (again and again).
    SqlToken next();
    // The next token that is neither Space nor Comment.
    SqlToken nextSignificant();
    qsizetype position() const { return m_pos; }
    // Goes on from pos (a caller that reads a construct of its own, such as #dates#).
    void setPosition(qsizetype pos) { m_pos = qBound<qsizetype>(0, pos, m_text.size()); }

    QStringView text() const { return m_text; }
    QStringView raw(const SqlToken &t) const { return m_text.mid(t.start, t.length); }
    // A literal's or quoted name's content without its quotes, doubled quotes and
    // escapes undone; a parameter's name without ':'; any other token's text.
    QString value(const SqlToken &t) const;

    // A letter, digit or _: what a bare name and a parameter's name are made of.
    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

private:
    SqlToken make(SqlToken::Kind kind, qsizetype start, qsizetype end, bool closed = true);
    SqlToken quoted(SqlToken::Kind kind, qsizetype start, QChar close, bool backslash);
    SqlToken blockComment(qsizetype start);
    qsizetype dollarTagEnd(qsizetype at) const;

    QStringView m_text;
    Features m_features;
    qsizetype m_pos = 0;
};

} // namespace vek

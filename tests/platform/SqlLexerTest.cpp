#include "platform/SqlLexer.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace vek;

namespace {

QString kindName(SqlToken::Kind k)
{
    static const char *const names[] = {"End",        "Space",       "Comment", "String", "EscapeString",
                                        "DollarString", "QuotedName", "BracketName", "Word", "Number",
                                        "Parameter",  "Symbol"};
    return QString::fromLatin1(names[k]);
}

// Every token but blanks as Kind(raw), with ! after an unclosed one.
QString tokens(const QString &text, SqlLexer::Features syntax)
{
    SqlLexer lex(text, syntax);
    QStringList out;
    qsizetype at = 0;
    for (SqlToken t = lex.next(); t.kind != SqlToken::End; t = lex.next()) {
        // Tokens cover the text without gaps or overlaps.
        EXPECT_EQ(t.start, at) << text.toStdString();
        at = t.end();
        if (t.kind != SqlToken::Space)
            out << kindName(t.kind) + '(' + lex.raw(t).toString() + ')' + (t.closed ? "" : "!");
    }
    EXPECT_EQ(at, text.size());
    return out.join(' ');
}

// The value of the first token that is not blank.
QString firstValue(const QString &text, SqlLexer::Features syntax)
{
    SqlLexer lex(text, syntax);
    return lex.value(lex.nextSignificant());
}

constexpr auto Sqlite = SqlLexer::Sqlite;
constexpr auto Postgres = SqlLexer::Postgres;
constexpr auto Filter = SqlLexer::FilterText;

} // namespace

TEST(SqlLexer, SplitsTextAsEachSyntaxReadsIt)
{
    const struct {
        const char *text;
        SqlLexer::Features syntax;
        const char *tokens;
    } cases[] = {
        {"select a, b from t where x=:名字 and y::int <> 1.5",
         Postgres,
         "Word(select) Word(a) Symbol(,) Word(b) Word(from) Word(t) Word(where) Word(x) Symbol(=) Parameter(:名字) "
         "Word(and) Word(y) Symbol(::) Word(int) Symbol(<>) Number(1.5)"},
        // Backslash escapes only in E'' and only on the server.
        {"E'\\'' x", Postgres, "EscapeString(E'\\'') Word(x)"},
        {"E'\\'' x", Sqlite, "Word(E) String('\\'' x)!"},
        {"type'x'", Postgres, "Word(type) String('x')"},
        // Dollar quotes hide quotes and semicolons; a digit after $ is a parameter, not a tag.
        {"$$a;'b$$ $1", Postgres, "DollarString($$a;'b$$) Symbol($) Number(1)"},
        {"$a$ x $$ y $a$;", Postgres, "DollarString($a$ x $$ y $a$) Symbol(;)"},
        {"a$b $$", Postgres, "Word(a$b) DollarString($$)!"},
        {"a$b", Sqlite, "Word(a) Symbol($) Word(b)"},
        // Quotes inside other quotes are text.
        {"'say \"hi\"' \"it's\" 'it''s' \"a\"\"b\"", Sqlite,
         "String('say \"hi\"') QuotedName(\"it's\") String('it''s') QuotedName(\"a\"\"b\")"},
        {"[a;b] [x'y]", Sqlite, "BracketName([a;b]) BracketName([x'y])"},
        {"[a;b]", Postgres, "Symbol([) Word(a) Symbol(;) Word(b) Symbol(])"},
        // Comments hide quotes and parameters; a line comment ends before the line end.
        {"-- it's :x\n:y /* ' :z */ :w", Sqlite, "Comment(-- it's :x) Parameter(:y) Comment(/* ' :z */) Parameter(:w)"},
        {"/* a /* b */ c */ d", Postgres, "Comment(/* a /* b */ c */) Word(d)"},
        {"/* a /* b */ c */ d", Sqlite, "Comment(/* a /* b */) Word(c) Symbol(*) Symbol(/) Word(d)"},
        {"a -- b\n- c", Filter, "Word(a) Symbol(-) Symbol(-) Word(b) Symbol(-) Word(c)"},
        // Whatever is left open runs to the end.
        {"x 'abc", Sqlite, "Word(x) String('abc)!"},
        {"x \"abc", Sqlite, "Word(x) QuotedName(\"abc)!"},
        {"x [abc", Filter, "Word(x) BracketName([abc)!"},
        {"x /* abc", Sqlite, "Word(x) Comment(/* abc)!"},
        {"x /* /* */", Postgres, "Word(x) Comment(/* /* */)!"},
        {"x $q$ abc $Q$", Postgres, "Word(x) DollarString($q$ abc $Q$)!"},
        {"x E'abc\\'", Postgres, "Word(x) EscapeString(E'abc\\')!"},
        {"x E'abc\\", Postgres, "Word(x) EscapeString(E'abc\\)!"},
        {"'", Sqlite, "String(')!"},
        // Numbers run over letters, so 1e3 and 12abc are one token; a lone dot is a symbol.
        {"1e3 12abc .5 a.b", Sqlite, "Number(1e3) Number(12abc) Number(.5) Word(a) Symbol(.) Word(b)"},
        {"a<=b>=c!=d==e||f!g", Sqlite,
         "Word(a) Symbol(<=) Word(b) Symbol(>=) Word(c) Symbol(!=) Word(d) Symbol(==) Word(e) Symbol(||) Word(f) "
         "Symbol(!) Word(g)"},
        {":::x :", Sqlite, "Symbol(::) Parameter(:x) Symbol(:)"},
        {"", Sqlite, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokens(QString::fromUtf8(c.text), c.syntax), QString::fromUtf8(c.tokens)) << c.text;
}

TEST(SqlLexer, ValuesUndoQuotesDoublingAndEscapes)
{
    const struct {
        const char *text;
        SqlLexer::Features syntax;
        const char *value;
    } cases[] = {
        {"'it''s'", Sqlite, "it's"},
        {"\"a\"\"b\"", Sqlite, "a\"b"},
        {"[学生 表]", Sqlite, "学生 表"},
        {"E'a\\'b''c\\\\'", Postgres, "a'b'c\\"},
        {"E'\\n\\t|\\x41\\101\\u4E2D\\U0001F600|\\q\\x'", Postgres, "\n\t|AA中😀|qx"},
        {"E'\\u12'", Postgres, "u12"}, // too few digits: not an escape
        {"$$a;'b$$", Postgres, "a;'b"},
        {"$tag$ $$ $tag$", Postgres, " $$ "},
        {"$q$open", Postgres, "open"},
        {"'open", Sqlite, "open"},
        {":班级", Sqlite, "班级"},
        {"select", Sqlite, "select"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(firstValue(QString::fromUtf8(c.text), c.syntax), QString::fromUtf8(c.value)) << c.text;

    // An empty literal is the empty text, not NULL.
    EXPECT_FALSE(firstValue("''", Sqlite).isNull());
    EXPECT_TRUE(firstValue("''", Sqlite).isEmpty());
}

TEST(SqlLexer, EndRepeatsAndACallerMayReadAConstructOfItsOwn)
{
    const QString text = "#2024-01-02# = [d]";
    SqlLexer lex(text, Filter);
    const SqlToken hash = lex.next();
    EXPECT_EQ(lex.raw(hash), u"#");
    lex.setPosition(text.indexOf('#', hash.end()) + 1);
    EXPECT_EQ(lex.raw(lex.nextSignificant()), u"=");
    EXPECT_EQ(lex.value(lex.nextSignificant()), "d");
    for (int i = 0; i < 2; ++i) {
        const SqlToken end = lex.next();
        EXPECT_EQ(end.kind, SqlToken::End);
        EXPECT_EQ(end.start, text.size());
    }
}

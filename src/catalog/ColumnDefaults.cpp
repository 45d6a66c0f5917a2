#include "ColumnDefaults.h"

#include "platform/Query.h"
#include "platform/SqlLexer.h"
#include "platform/TDModule.h"

#include <QDate>
#include <QDateTime>
#include <optional>

namespace vek {

namespace {

using Kind = ColumnDefault::Kind;
using ColumnKind = ColumnInfo::Kind;

// Every engine other than Postgres is lexed with SQLite's rules.
SqlLexer::Features syntaxOf(Engine engine)
{
    return engine == Engine::Postgres ? SqlLexer::Postgres : SqlLexer::Sqlite;
}

bool isSymbol(const SqlLexer &lex, const SqlToken &t, QStringView symbol)
{
    return t.kind == SqlToken::Symbol && lex.raw(t) == symbol;
}

// Whether e is wrapped in one pair of parentheses that close at its end.
bool wrapped(const QString &e, Engine engine)
{
    // The first token comes from next(), not nextSignificant(), so leading space makes this false;
    // callers pass trimmed text. For "(a)+(b)" depth reaches 0 at the first ")", short of the end,
    // so the result is false.
    SqlLexer lex(e, syntaxOf(engine));
    SqlToken t = lex.next();
    if (!isSymbol(lex, t, u"("))
        return false;
    int depth = 1;
    for (t = lex.nextSignificant(); t.kind != SqlToken::End; t = lex.nextSignificant()) {
        // An unterminated string or comment inside means the text is not one balanced group.
        if (!t.closed)
            return false;
        if (isSymbol(lex, t, u"("))
            ++depth;
        else if (isSymbol(lex, t, u")") && --depth == 0)
            return t.end() == e.size();
    }
    return false;
}

// The server writes its defaults with a cast to the column's type ('a'::character
// varying): the value before the last cast, when what follows is a plain type name.
bool stripCast(QString &e)
{
    SqlLexer lex(e, SqlLexer::Postgres);
    // Only the last "::" counts; at <= 0 means no cast at all, or a cast with nothing before it.
    qsizetype at = -1;
    for (SqlToken t = lex.next(); t.kind != SqlToken::End; t = lex.next()) {
        if (isSymbol(lex, t, u"::"))
            at = t.start;
    }
    if (at <= 0)
        return false;
    // The type part may hold only words, numbers, spaces, commas and balanced parentheses.
    // "character varying(20)" passes; in "f('x'::regclass)" the trailing ")" drives depth to -1.
    SqlLexer type(QStringView(e).mid(at + 2), SqlLexer::Postgres);
    int depth = 0;
    bool named = false;
    for (SqlToken t = type.next(); t.kind != SqlToken::End; t = type.next()) {
        if (t.kind == SqlToken::Word || t.kind == SqlToken::Number) {
            named = true;
            continue;
        }
        if (t.kind == SqlToken::Space || isSymbol(type, t, u","))
            continue;
        if (isSymbol(type, t, u"("))
            ++depth;
        else if (!isSymbol(type, t, u")") || --depth < 0)
            return false; // not a type name, or the cast was inside a call: f('x'::regclass)
    }
    if (!named || depth != 0)
        return false;
    e = e.left(at).trimmed();
    return true;
}

bool isNumber(const QString &s)
{
    // Accepts "-1.5e3", ".5" and "5."; rejects "", "+", "e5" and "1e", because the mantissa or the
    // exponent has no digits.
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9')
        ++i, ++digits;
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9')
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'-' || s[i] == u'+'))
            ++i;
        qsizetype exponent = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9')
            ++i, ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == n;
}

// 'it''s' -> it's; nothing for anything but one plain quoted text.
std::optional<QString> unquoted(const QString &e, Engine engine)
{
    SqlLexer lex(e, syntaxOf(engine));
    const SqlToken t = lex.next();
    // The whole expression must be one closed string token, so "'a' || 'b'" ends before e.size()
    // and is refused.
    if (t.kind != SqlToken::String || !t.closed || t.end() != e.size())
        return std::nullopt;
    return lex.value(t);
}

// CURRENT_TIMESTAMP, CURRENT_TIMESTAMP(0) and the like.
bool isKeyword(const QString &e, const char *word, Engine engine)
{
    const QString w = QString::fromLatin1(word);
    if (e.compare(w, Qt::CaseInsensitive) == 0)
        return true;
    // "CURRENT_TIMESTAMP(3)" leaves "(3)", which is wrapped; "CURRENT_TIMESTAMP()" leaves an empty
    // precision whose toInt fails.
    if (!e.startsWith(w, Qt::CaseInsensitive) || !wrapped(e.mid(w.size()).trimmed(), engine))
        return false;
    const QString precision = e.mid(w.size()).trimmed().chopped(1).mid(1).trimmed();
    bool ok = false;
    precision.toInt(&ok);
    return ok;
}

} // namespace

ColumnDefault ColumnDefault::parse(const QString &expression, Engine engine)
{
    QString e = expression.trimmed();
    // Peeling alternates until neither step applies: "('5'::integer)" becomes "'5'::integer" and
    // then "'5'". Only Postgres strips casts.
    for (;;) {
        if (wrapped(e, engine))
            e = e.mid(1, e.size() - 2).trimmed();
        else if (!(engine == Engine::Postgres && stripCast(e)))
            break;
    }
    // Quoted text is tried before numbers, so "'5'" stays Text; render converts it back for
    // numeric columns.
    if (const std::optional<QString> text = unquoted(e, engine))
        return {Kind::Text, *text};
    if (isNumber(e))
        return {Kind::Number, e.startsWith(u'+') ? e.mid(1) : e};
    if (e.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return {Kind::Boolean, QStringLiteral("1")};
    if (e.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return {Kind::Boolean, QStringLiteral("0")};
    // now() and LOCALTIMESTAMP are recognised only for Postgres.
    if (isKeyword(e, "CURRENT_TIMESTAMP", engine)
        || (engine == Engine::Postgres
            && (e.compare(QLatin1String("now()"), Qt::CaseInsensitive) == 0 || isKeyword(e, "LOCALTIMESTAMP", engine))))
        return {Kind::CurrentTimestamp, {}};
    if (e.compare(QLatin1String("CURRENT_DATE"), Qt::CaseInsensitive) == 0)
        return {Kind::CurrentDate, {}};
    // Anything unrecognised is Kind::None, which renders as empty.
    return {};
}

QString ColumnDefault::render(const ColumnInfo &column, const SqlDialect &d) const
{
    const ColumnKind k = column.kind;
    const bool numeric = k == ColumnKind::Integer || k == ColumnKind::Float || k == ColumnKind::Currency;
    const bool textual = k == ColumnKind::Text || k == ColumnKind::Memo || k == ColumnKind::Other;
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::Number:
        if (k == ColumnKind::Integer)
            return value.contains(u'.') || value.contains(u'e', Qt::CaseInsensitive) ? QString() : value;
        if (numeric)
            return value;
        // Only 0 and 1 become the dialect's boolean literal; any other number gives empty.
        if (k == ColumnKind::Boolean && (value == u"0" || value == u"1"))
            return d.boolLiteral(value == u"1");
        // A number in a text column is rendered as quoted text through the Text case.
        if (textual)
            return ColumnDefault{Kind::Text, value}.render(column, d);
        return {};
    case Kind::Text:
        if (numeric || k == ColumnKind::Boolean)
            return isNumber(value.trimmed()) ? ColumnDefault{Kind::Number, value.trimmed()}.render(column, d) : QString();
        if (k == ColumnKind::Date)
            return QDate::fromString(value, QStringLiteral("yyyy-MM-dd")).isValid() ? SqlDialect::stringLiteral(value)
                                                                                    : QString();
        if (k == ColumnKind::DateTime)
            return QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()
                        || QDate::fromString(value, QStringLiteral("yyyy-MM-dd")).isValid()
                ? SqlDialect::stringLiteral(value)
                : QString();
        if (k == ColumnKind::Text && column.size > 0 && value.size() > column.size)
            return {}; // every insert would fail on the server
        // Blob, Boolean and other non-textual kinds reaching here get empty.
        return textual ? SqlDialect::stringLiteral(value) : QString();
    case Kind::Boolean:
        if (k == ColumnKind::Boolean)
            return d.boolLiteral(value == u"1");
        // true/false in a numeric column become 1/0.
        return numeric ? value : QString();
    case Kind::CurrentTimestamp:
        if (k == ColumnKind::DateTime)
            return QStringLiteral("CURRENT_TIMESTAMP");
        // A date column keeps to its 'yyyy-MM-dd' form.
        return k == ColumnKind::Date ? QStringLiteral("CURRENT_DATE") : QString();
    case Kind::CurrentDate:
        return k == ColumnKind::Date || k == ColumnKind::DateTime ? QStringLiteral("CURRENT_DATE") : QString();
    }
    // Reached only for a kind value outside the enum.
    return {};
}

QHash<QString, QString> ColumnDefaults::read(TDModule &db, const QString &table)
{
    QHash<QString, QString> out;
    if (db.engine() == Engine::Postgres) {
        // Generated columns keep their expression in the same place: those are no defaults.
        Query q(db,
                "SELECT a.attname, pg_get_expr(d.adbin, d.adrelid) FROM pg_attribute a "
                "JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                "WHERE a.attrelid = to_regclass(:HostT) AND a.attnum > 0 AND NOT a.attisdropped "
                "AND a.attgenerated = ''",
                {{":HostT", db.dialect().quoteExactIdent(table)}});
        // Keys are the column names exactly as pg_attribute spells them.
        while (q.next())
            out.insert(q.value(0).toString(), q.value(1).toString());
    } else {
        Query q(db, "PRAGMA table_info(" + db.dialect().quoteExactIdent(table) + ")");
        while (q.next()) {
            // Column 4 of table_info is the declared default; NULL means the column has none and
            // is left out.
            if (!q.value(4).isNull())
                out.insert(q.value(1).toString(), q.value(4).toString());
        }
    }
    return out;
}

} // namespace vek

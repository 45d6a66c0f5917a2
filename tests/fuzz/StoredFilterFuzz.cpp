// Fuzz target for stored filters, read for both engines. A text is either refused with
// a DbError or read into a condition whose SQL holds no value of the text: every literal
// in it is one of the engine's own pieces, every placeholder is bound and every bind is
// used. On SQLite the condition must also parse.
#include "FuzzCheck.h"
#include "platform/StoredFilter.h"
#include "platform/DbError.h"
#include "platform/SqlDialect.h"
#include "platform/SqlLexer.h"

#include <QSet>
#include <sqlite3.h>

using namespace vek;

namespace {

// Names this target in each failure report passed to fuzz::check.
constexpr const char *kTarget = "StoredFilter";

// Collects the decoded value of every literal token the dialect's own lexer finds in sql. Because
// the result is a set, a literal that appears twice is kept once.
QSet<QString> literalsOf(const SqlDialect &d, const QString &sql)
{
    QSet<QString> out;
    SqlLexer lex(sql, d.sqlSyntax());
    for (SqlToken t = lex.next(); t.kind != SqlToken::End; t = lex.next()) {
        if (t.isLiteral())
            out.insert(lex.value(t));
    }
    return out;
}

// The literals of the dialect's pieces a filter is made of.
QSet<QString> dialectLiterals(const SqlDialect &d)
{
    // Joins every dialect piece a stored filter is built from into one string, so that their
    // literals form the allowed set. "x" and ":p" only fill the slots.
    QString pieces = d.likeClause("x", ":p") + d.monthOf(d.asDate("x")) + d.dayOf(d.asDate("x"))
                     + d.yearOf(d.asDate("x"));
    using T = SqlDialect::ValueType;
    // typedParam can differ for each value type, so all five are added. Each one goes after a
    // space so that adjacent pieces stay separate tokens.
    for (T type : {T::Text, T::Number, T::Date, T::DateTime, T::Bool})
        pieces += u' ' + d.typedParam(":p", type);
    return literalsOf(d, pieces);
}

void checkSql(const SqlDialect &d, const QSet<QString> &ownLiterals, const QString &text, const Condition &c)
{
    // Shared start of each failure message: the dialect, the input text and the SQL read from it.
    const auto where = [&] { return QStringLiteral("%1 reads \"%2\" as\n%3").arg(d.name(), text, c.sql()); };
    // Placeholder names found in the SQL, with a colon put in front so they compare against the
    // keys of c.binds().
    QSet<QString> params;
    SqlLexer lex(c.sql(), d.sqlSyntax());
    for (SqlToken t = lex.next(); t.kind != SqlToken::End; t = lex.next()) {
        // An unclosed token means a quote or comment ran to the end of the condition.
        fuzz::check(t.closed, kTarget, where() + QStringLiteral("\nsomething left open"));
        if (t.isLiteral())
            fuzz::check(ownLiterals.contains(lex.value(t)), kTarget,
                        where() + QStringLiteral("\na literal from the text: ") + lex.raw(t).toString());
        if (t.kind == SqlToken::Parameter)
            params.insert(u':' + lex.value(t));
    }
    const QStringList bound = c.binds().keys();
    // One set comparison covers both rules: a placeholder without a bind fails, and so does a bind
    // that no placeholder uses.
    fuzz::check(params == QSet<QString>(bound.cbegin(), bound.cend()), kTarget,
                where() + QStringLiteral("\nbinds: ") + bound.join(u' '));
}

// SQLite names a missing column only once the statement has parsed.
void checkParses(const QString &text, const Condition &c)
{
    // One in-memory database, opened on the first call, serves every later prepare in the process.
    static sqlite3 *db = [] {
        sqlite3 *h = nullptr;
        sqlite3_open(":memory:", &h);
        return h;
    }();
    const QByteArray sql = ("SELECT 1 WHERE " + c.sql()).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK) {
        sqlite3_finalize(stmt);
        return;
    }
    // Only parse failures count. Other errors, such as a missing column, are expected because the
    // database has no tables.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    fuzz::check(!error.contains(QStringLiteral("syntax error")) && !error.contains(QStringLiteral("unrecognized token"))
                    && !error.contains(QStringLiteral("incomplete input")),
                kTarget, QStringLiteral("\"%1\" reads as\n%2\nwhich SQLite refuses: %3").arg(text, c.sql(), error));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once and reused for every input. Index 0 is SQLite and 1 is Postgres, in the same
    // order as ownLiterals.
    static const std::unique_ptr<SqlDialect> dialects[] = {SqlDialect::create(Engine::Sqlite),
                                                           SqlDialect::create(Engine::Postgres)};
    static const QSet<QString> ownLiterals[] = {dialectLiterals(*dialects[0]), dialectLiterals(*dialects[1])};
    // Host values a filter may refer to: text, date, date-time, number, flag and a null.
    static const QVariantMap binds{
        {QStringLiteral(":HostCurrentUser"), QStringLiteral("teacher")},
        {QStringLiteral(":HostNow0"), QDate(2024, 2, 29)},
        {QStringLiteral(":HostTime"), QDateTime(QDate(2024, 2, 29), QTime(8, 30))},
        {QStringLiteral(":HostCount"), 42},
        {QStringLiteral(":HostFlag"), true},
        {QStringLiteral(":HostNothing"), QVariant()},
    };

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int i = 0; i < 2; ++i) {
        const SqlDialect &d = *dialects[i];
        Condition c;
        try {
            c = ReadStoredFilter(d, text, binds, QDate(2024, 2, 29));
        } catch (const DbError &e) {
            // A DbError is an allowed outcome, but it must carry a reason.
            fuzz::check(!e.message().isEmpty(), kTarget, QStringLiteral("a refusal without a reason"));
            continue;
        }
        fuzz::check(!text.trimmed().isEmpty() || c.isEmpty(), kTarget, QStringLiteral("a blank text reads as a condition"));
        checkSql(d, ownLiterals[i], text, c);
        // An empty condition would leave "WHERE " with nothing after it, so only a non-empty
        // SQLite condition is prepared.
        if (d.engine() == Engine::Sqlite && !c.isEmpty())
            checkParses(text, c);
    }
    return 0;
}

#pragma once

#include "SqlLexer.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>

namespace vek {

enum class Engine { Sqlite, Postgres };

// What differs between the engines, as data and a few small functions.
// No SQL text is ever rewritten: callers build statements from these pieces and
// bind every value.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    static std::unique_ptr<SqlDialect> create(Engine engine);

    virtual Engine engine() const = 0;
    QString name() const { return engine() == Engine::Sqlite ? "SQLite" : "PostgreSQL"; }
    // How the engine reads quotes, quoted names and comments, for SqlLexer.
    SqlLexer::Features sqlSyntax() const { return engine() == Engine::Sqlite ? SqlLexer::Sqlite : SqlLexer::Postgres; }

    // Quotes a table or field name. Throws DbError for a name that cannot be quoted
    // safely (empty, control characters, double quotes, too long). On PostgreSQL the
    // names the system creates are folded to lower case, as the engine folds unquoted
    // names, so that names match without regard to case on both engines.
    virtual QString quoteIdent(const QString &name) const = 0;
    // A text expression to sort by in pinyin order, for ORDER BY.
    virtual QString pinyinOrder(const QString &expr) const = 0;
    // On the server: the collation that gives Chinese order (empty: the server's own).
    void setTextCollation(const QString &name) { m_textCollation = name; }

    // Quotes a name exactly as read from the engine's own schema (foreign databases).
    QString quoteExactIdent(const QString &name) const;

    // Catalog DDL column types.
    virtual QString identityPrimaryKey() const = 0; // int IDENTITY(1,1) PRIMARY KEY
    QString varcharType(int n) const { return QString("varchar(%1)").arg(n); }
    virtual QString textType() const = 0;      // Text / memo
    virtual QString bitType() const = 0;       // bit
    virtual QString dateType() const = 0;      // Date
    virtual QString dateTimeType() const = 0;  // DateTime
    virtual QString floatType() const = 0;     // float
    QString integerType() const { return "integer"; }

    // Literals for the few places where a value is part of stored text (saved
    // conditions rendered back); everything else is bound.
    virtual QString dateLiteral(const QDate &d) const = 0;
    virtual QString dateTimeLiteral(const QDateTime &dt) const = 0;
    virtual QString boolLiteral(bool b) const = 0;
    static QString stringLiteral(const QString &s);

    // Converts a value to the form bound for this engine (storage conventions:
    // dates as 'yyyy-MM-dd' text, date-times as 'yyyy-MM-dd HH:mm:ss', booleans 0/1 on
    // SQLite).
    virtual QVariant toDb(const QVariant &v) const = 0;

    // LIKE ignoring letter case, with '\' as escape character: escape the value with
    // likeEscape() and bind it (with the % wildcards the caller wants) to the parameter.
    static QString likeEscape(const QString &text);
    virtual QString likeClause(const QString &expr, const QString &param) const = 0;
    // expr = param, ignoring letter case.
    virtual QString ciEquals(const QString &expr, const QString &param) const = 0;
    // COLLATE clause (or function) used for case-insensitive ordering and keys.
    virtual QString ciKey(const QString &expr) const = 0;

    // Pieces of conditions where the engines read values differently. On SQLite each is
    // the expression itself (or NULLIF), as its loose typing needs no help.
    enum class ValueType { Text, Number, Date, DateTime, Bool };
    // A bound parameter with a type of its own: the server otherwise takes the type of
    // what it is compared with (and refuses 5.5 for an integer) or cannot tell at all.
    virtual QString typedParam(const QString &param, ValueType type) const = 0;
    // An expression as text (the server refuses '' as a number or a date).
    virtual QString asText(const QString &expr) const = 0;
    // expr read as a date, for month/day/year: a date column, a date-time column, or a
    // 'yyyy-MM-dd' text column alike (an empty text is no date).
    virtual QString asDate(const QString &expr) const = 0;
    // A text expression compared and ordered by character code, whatever the collation.
    virtual QString byCharacterCode(const QString &expr) const = 0;
    // The texts of a JSON array bound to param, as the right side of IN: one parameter
    // for a whole set, as a chain of OR terms fails past a thousand values.
    virtual QString textSet(const QString &param) const = 0;
    // A numeric column's value for aggregates: SQLite lets such a column hold '' (imported
    // empties), which is empty, not 0.
    virtual QString numericValue(const QString &expr) const = 0;
    // The size in bytes of a binary expression (NULL for NULL): what pages read of a blob.
    virtual QString byteLength(const QString &expr) const = 0;

    QString limit(int n) const { return QString(" LIMIT %1").arg(n); }
    // Suffix of an INSERT that returns the new identity (both engines support RETURNING).
    QString returning(const QString &column) const { return " RETURNING " + quoteIdent(column); }

    virtual QString yearOf(const QString &expr) const = 0;
    virtual QString monthOf(const QString &expr) const = 0;
    virtual QString dayOf(const QString &expr) const = 0;
    virtual QString today() const = 0;
    // Whole days from expression b to expression a (a - b).
    virtual QString daysBetween(const QString &a, const QString &b) const = 0;

protected:
    QString m_textCollation;
    void checkIdent(const QString &name, int maxUtf8Bytes) const;
};

} // namespace vek

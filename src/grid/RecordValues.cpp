/*
 * Converts and compares record values for the rules and builds the SQL they run. Values become
 * text in fixed date formats, so snapshots, range checks and uniqueness checks compare the same
 * strings. columnValue coerces a value to a column's kind, or returns nullopt when it cannot.
 * IsValueUnique and GetMaxValue look the field up in the schema, quote names through the dialect
 * and bind values instead of splicing them into the text. parsePlaceholders rewrites an after-save
 * statement's parameters into positional :HostP names.
 */
#include "RecordValues.h"

#include "RecordRules.h"

#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <cmath>

namespace vek::rules {

bool isTextKind(const ColumnInfo &c)
{
    return c.kind == ColumnInfo::Kind::Text || c.kind == ColumnInfo::Kind::Memo;
}

bool isTimeColumn(const ColumnInfo &c)
{
    // A time column is recognised by its declared type and a kind of Other, e.g. a declared "TIME"
    // column.
    const QString t = c.declaredType.trimmed().toLower();
    return c.kind == ColumnInfo::Kind::Other && t.startsWith(QLatin1String("time"));
}

const ColumnInfo *findColumn(const ColumnList &columns, const QString &name)
{
    for (const ColumnInfo &c : columns) {
        // The wanted name is trimmed and both sides compare ignoring case; the first match wins.
        if (c.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

std::pair<QString, ColumnInfo> schemaColumn(TDModule &db, const QString &table, const QString &field)
{
    const QString actual = db.actualTableName(table);
    // An empty name from actualTableName is taken to mean that no such table exists.
    if (actual.isEmpty())
        throw DbError(QStringLiteral("数据表不存在: %1").arg(table));
    const ColumnList columns = db.columns(actual);
    const ColumnInfo *c = findColumn(columns, field);
    if (!c)
        throw DbError(QStringLiteral("字段不存在: %1").arg(field));
    // Returns the schema's own spelling of the table and column names, which the callers then
    // quote exactly.
    return {actual, *c};
}

QString textOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        // Dates and date-times get fixed formats, so the same moment always gives the same text.
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

bool isEmptyValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    // Byte arrays are tested directly for emptiness rather than through a text form.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray().isEmpty();
    return textOf(v).isEmpty();
}

QString numberText(double x)
{
    // Whole numbers below 1e15 print without a decimal point, so 42.0 gives "42"; others use 15
    // significant digits, so 0.1 stays "0.1".
    if (std::floor(x) == x && std::fabs(x) < 1e15)
        return QString::number(qlonglong(x));
    return QString::number(x, 'g', 15);
}

QDateTime parseDateTime(const QString &t)
{
    // Formats are tried from the most to the least specific; the date-only forms come last and
    // give midnight.
    for (const char *f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid())
        return iso;
    for (const char *f : {"yyyy-MM-dd", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return {};
}

std::optional<QVariant> columnValue(const ColumnInfo &c, const QVariant &v)
{
    // A null passes unchanged into a column of any kind.
    if (v.isNull())
        return v;
    const QString t = textOf(v).trimmed();
    bool ok = false;
    switch (c.kind) {
    case ColumnInfo::Kind::Integer: {
        // Integer text must parse whole: "12.5" or an empty text yields nullopt, and assign then
        // skips the field.
        const qlonglong n = t.toLongLong(&ok);
        return ok ? std::optional<QVariant>(n) : std::nullopt;
    }
    case ColumnInfo::Kind::Float:
    case ColumnInfo::Kind::Currency: {
        const double x = t.toDouble(&ok);
        return ok ? std::optional<QVariant>(x) : std::nullopt;
    }
    case ColumnInfo::Kind::Boolean: {
        const QString l = t.toLower();
        // A real bool passes as it is; text is matched after lower-casing, and "-1" counts as
        // true.
        if (v.typeId() == QMetaType::Bool)
            return v;
        if (l == "1" || l == "-1" || l == "true" || l == "yes" || l == QStringLiteral("是"))
            return QVariant(true);
        if (l == "0" || l == "false" || l == "no" || l == QStringLiteral("否"))
            return QVariant(false);
        return std::nullopt;
    }
    case ColumnInfo::Kind::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v;
        const QDateTime dt = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : parseDateTime(t);
        return dt.isValid() ? std::optional<QVariant>(dt.date()) : std::nullopt;
    }
    case ColumnInfo::Kind::DateTime: {
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : parseDateTime(t);
        return dt.isValid() ? std::optional<QVariant>(dt) : std::nullopt;
    }
    case ColumnInfo::Kind::Text:
    case ColumnInfo::Kind::Memo: {
        const QString s = textOf(v);
        // Text longer than the column's size is refused rather than cut, so with size 10 an
        // 11-character text gives nullopt; a size of 0 or less means no limit.
        if (c.size > 0 && s.size() > c.size)
            return std::nullopt;
        return QVariant(s);
    }
    default:
        return v;
    }
}

Placeholders parsePlaceholders(const QString &s, SqlLexer::Features syntax)
{
    Placeholders out;
    out.sql.reserve(s.size());
    SqlLexer lex(s, syntax);
    for (SqlToken t = lex.next(); t.kind != SqlToken::End; t = lex.next()) {
        // Everything but a parameter is copied as written; an open quote or comment runs
        // to the end and hides what follows, as the engine will read it.
        if (t.kind == SqlToken::Parameter) {
            // Each occurrence gets the next index, so ":a ... :a" becomes :HostP0 and :HostP1, and
            // names holds "a" twice.
            out.sql += QStringLiteral(":HostP%1").arg(out.names.size());
            out.names << lex.value(t);
        } else {
            out.sql += lex.raw(t);
        }
    }
    return out;
}

} // namespace vek::rules

namespace vek {

using namespace rules;

bool IsValueUnique(TDModule &db, const QString &table, const QString &field, const QVariant &value,
                   const QVariant &exceptKey, const QString &keyExpr)
{
    if (value.isNull())
        return true; // NULL equals nothing
    const auto [actual, column] = schemaColumn(db, table, field);
    const SqlDialect &d = db.dialect();
    const QString expr = d.quoteExactIdent(column.name);
    QString sql = "SELECT 1 FROM " + d.quoteExactIdent(actual) + " WHERE ";
    QVariant bound = value;
    // Text columns use the dialect's case-insensitive equality, and the value is bound as its text
    // form.
    if (isTextKind(column)) {
        sql += d.ciEquals(expr, QStringLiteral(":HostValue"));
        bound = textOf(value);
    } else {
        sql += expr + QStringLiteral(" = :HostValue");
    }
    // The own-key exclusion needs both a key and its SQL expression; if either is missing, every
    // row counts.
    const bool except = !exceptKey.isNull() && !keyExpr.isEmpty();
    if (except)
        sql += " AND " + keyExpr + QStringLiteral(" <> :HostExcept");
    sql += d.limit(1);
    Query q(db);
    q.prepare(sql);
    q.bind(QStringLiteral(":HostValue"), bound);
    if (except)
        q.bind(QStringLiteral(":HostExcept"), exceptKey);
    q.exec();
    // Any row found means the value is already taken.
    return !q.next();
}

QString GetMaxValue(TDModule &db, const QString &table, const QString &field, const QString &groupField,
                    const QVariant &groupValue)
{
    const auto [actual, column] = schemaColumn(db, table, field);
    const SqlDialect &d = db.dialect();
    const QString expr = d.quoteExactIdent(column.name);
    QStringList where;
    if (!groupField.trimmed().isEmpty()) {
        // The group field is resolved against the same table, so a group field missing from the
        // schema throws DbError.
        const QString group = d.quoteExactIdent(schemaColumn(db, actual, groupField).second.name);
        where << (groupValue.isNull() ? group + " IS NULL" : group + " = :HostGroup");
    }
    QString sql;
    if (isTextKind(column)) {
        // Longer first, so that "10" counts above "9" and "A100" above "A99".
        where << expr + " IS NOT NULL";
        sql = "SELECT " + expr + " FROM " + d.quoteExactIdent(actual) + " WHERE " + where.join(" AND ")
            + " ORDER BY length(" + expr + ") DESC, " + expr + " DESC" + d.limit(1);
    } else {
        sql = "SELECT max(" + expr + ") FROM " + d.quoteExactIdent(actual)
            + (where.isEmpty() ? QString() : " WHERE " + where.join(" AND "));
    }
    Query q(db);
    q.prepare(sql);
    if (!groupField.trimmed().isEmpty() && !groupValue.isNull())
        q.bind(QStringLiteral(":HostGroup"), groupValue);
    q.exec();
    // No row, or a null maximum from an empty table or group, gives empty text.
    if (!q.next() || q.value(0).isNull())
        return {};
    const QVariant v = q.value(0);
    // Numeric maxima are printed again by numberText, so 7.0 comes back as "7".
    if (column.isNumeric()) {
        bool ok = false;
        const double x = v.toDouble(&ok);
        if (ok)
            return numberText(x);
    }
    return textOf(v);
}

QStringList AfterSaveParameterNames(const QString &statement)
{
    QStringList out;
    for (const QString &name : parsePlaceholders(statement).names) {
        // Unlike parsePlaceholders, this drops repeated names, ignoring case and keeping the first
        // spelling.
        if (!out.contains(name, Qt::CaseInsensitive))
            out << name;
    }
    return out;
}

} // namespace vek

/*
 * Checks and creates user tables described by a TableDesign, and adds single fields to existing
 * tables. Each field kind maps to a column type and a default literal through the SqlDialect, so
 * one design serves both engines. check and checkNewField return the first problem as user-facing
 * text. create and addField run those checks, then execute DDL in a transaction, turning DbError
 * into text.
 */
#include "TableDesign.h"

#include "CatalogTables.h"
#include "platform/ColumnInfo.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/SqlDialect.h"
#include "platform/TDModule.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <cmath>

namespace vek {

namespace {

using Kind = DesignField::Kind;

QString badName(const QString &name)
{
    return QStringLiteral("“%1”不能用作名称：名称只能由文字、数字和下划线组成，不能以数字开头。").arg(name);
}

bool isRefusedTable(const QString &name)
{
    // Any name with the usys_ prefix, in any case, is refused, as well as every catalog table
    // name.
    return name.startsWith(QLatin1String("usys_"), Qt::CaseInsensitive) || IsCatalogTable(name);
}

} // namespace

const QList<DesignField::Kind> &TableDesign::kinds()
{
    // Fixed order of the kinds, as offered for choosing.
    static const QList<Kind> all = {Kind::Text, Kind::Integer, Kind::Number, Kind::Currency, Kind::Date,
                                    Kind::DateTime, Kind::YesNo, Kind::Memo, Kind::Picture, Kind::Attachment};
    return all;
}

QString TableDesign::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text: return QStringLiteral("文本");
    case Kind::Integer: return QStringLiteral("整数");
    case Kind::Number: return QStringLiteral("数值");
    case Kind::Currency: return QStringLiteral("货币");
    case Kind::Date: return QStringLiteral("日期");
    case Kind::DateTime: return QStringLiteral("日期时间");
    case Kind::YesNo: return QStringLiteral("是/否");
    case Kind::Memo: return QStringLiteral("备注");
    case Kind::Picture: return QStringLiteral("图片");
    case Kind::Attachment: return QStringLiteral("附件");
    }
    return {};
}

bool TableDesign::isAcceptableName(const QString &name, const SqlDialect &d)
{
    // The server's limit on both engines, so that a library can move to the server.
    if (name.isEmpty() || name.front().isDigit() || name.toUtf8().size() > kMaxNameBytes)
        return false;
    // Letters include CJK characters. Byte length was measured in UTF-8 above, so each such
    // character costs 3 bytes against kMaxNameBytes.
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    try {
        // quoteIdent throwing is treated as just another unacceptable name, not an error.
        d.quoteIdent(name);
    } catch (const DbError &) {
        return false;
    }
    return true;
}

QString TableDesign::columnType(const DesignField &f, const SqlDialect &d)
{
    switch (f.kind) {
    case Kind::Text: return d.varcharType(f.length);
    case Kind::Integer: return d.integerType();
    case Kind::Number: return QStringLiteral("numeric(%1,%2)").arg(f.precision).arg(f.scale);
    // Currency is fixed at 19 digits with 4 decimals and ignores precision and scale.
    case Kind::Currency: return QStringLiteral("numeric(19,4)");
    case Kind::Date: return d.dateType();
    case Kind::DateTime: return d.dateTimeType();
    case Kind::YesNo: return d.bitType();
    case Kind::Memo: return d.textType();
    case Kind::Picture:
    case Kind::Attachment: return d.engine() == Engine::Postgres ? QStringLiteral("bytea") : QStringLiteral("blob");
    }
    return d.textType();
}

QString TableDesign::defaultLiteral(const DesignField &f, const SqlDialect &d, bool *ok)
{
    const QString v = f.defaultValue.trimmed();
    *ok = true;
    switch (f.kind) {
    case Kind::Text:
    case Kind::Memo:
        *ok = f.kind == Kind::Memo || f.defaultValue.size() <= f.length;
        return SqlDialect::stringLiteral(f.defaultValue);
    case Kind::Integer: {
        // toLongLong sets ok false for text like "12a" or a value past the 64-bit range.
        const qlonglong n = v.toLongLong(ok);
        return QString::number(n);
    }
    case Kind::Number:
    case Kind::Currency: {
        const double n = v.toDouble(ok);
        *ok = *ok && std::isfinite(n);
        return QString::number(n, 'g', 17);
    }
    case Kind::Date: {
        const QDate date = QDate::fromString(v, Qt::ISODate);
        *ok = date.isValid();
        return d.dateLiteral(date);
    }
    case Kind::DateTime: {
        // The space-separated form is tried first, then ISO, so "2020-01-02T03:04:05" is also
        // accepted.
        QDateTime t = QDateTime::fromString(v, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!t.isValid())
            t = QDateTime::fromString(v, Qt::ISODate);
        *ok = t.isValid();
        return d.dateTimeLiteral(t);
    }
    case Kind::YesNo: {
        static const QStringList yes = {QStringLiteral("1"), QStringLiteral("是"), QStringLiteral("true")};
        static const QStringList no = {QStringLiteral("0"), QStringLiteral("否"), QStringLiteral("false")};
        // The match ignores case, so "TRUE" and "False" are valid. Any word in neither list sets
        // ok false.
        const bool isYes = yes.contains(v, Qt::CaseInsensitive);
        *ok = isYes || no.contains(v, Qt::CaseInsensitive);
        return d.boolLiteral(isYes);
    }
    case Kind::Picture:
    case Kind::Attachment:
        *ok = false;
        return {};
    }
    *ok = false;
    return {};
}

std::optional<QString> TableDesign::checkField(const DesignField &f, const SqlDialect &d)
{
    if (!isAcceptableName(f.name, d))
        return badName(f.name);
    // An attachment also needs a usable name for its second column.
    if (f.kind == Kind::Attachment && !isAcceptableName(f.companionName(), d))
        return badName(f.companionName());
    if (f.kind == Kind::Text && (f.length < 1 || f.length > kMaxTextLength))
        return QStringLiteral("字段“%1”的长度应在1到%2之间。").arg(f.name).arg(kMaxTextLength);
    // numeric(10,2) passes, while precision 5 with scale 6, or precision 39, is refused.
    if (f.kind == Kind::Number && (f.precision < 1 || f.precision > 38 || f.scale < 0 || f.scale > f.precision))
        return QStringLiteral("字段“%1”的位数应在1到38之间，小数位数不能超过位数。").arg(f.name);
    if (!f.defaultValue.isEmpty()) {
        bool ok = false;
        // Only validity is wanted here; the literal itself is rebuilt in columnDefinitions.
        defaultLiteral(f, d, &ok);
        if (!ok)
            return QStringLiteral("字段“%1”的默认值“%2”不是有效的%3。").arg(f.name, f.defaultValue, kindName(f.kind));
    }
    return std::nullopt;
}

QStringList TableDesign::columnDefinitions(const DesignField &f, const SqlDialect &d)
{
    QString column = d.quoteIdent(f.name) + u' ' + columnType(f, d);
    if (!f.defaultValue.isEmpty()) {
        bool ok = false;
        const QString literal = defaultLiteral(f, d, &ok);
        // This throw is reached only when checkField was skipped, because check and checkNewField
        // refuse the same default first.
        if (!ok)
            throw DbError(QStringLiteral("字段“%1”的默认值无效。").arg(f.name));
        column += QStringLiteral(" DEFAULT ") + literal;
    }
    if (f.required)
        column += QStringLiteral(" NOT NULL");
    QStringList out{column};
    if (f.kind == Kind::Attachment)
        out << d.quoteIdent(f.companionName()) + u' ' + d.varcharType(10);
    return out;
}

std::optional<QString> TableDesign::check(TDModule &db) const
{
    const SqlDialect &d = db.dialect();
    const QString name = table.trimmed();
    if (name.isEmpty())
        return QStringLiteral("数据表名称不能为空!");
    if (isRefusedTable(name))
        return QStringLiteral("“%1”是系统表的名称，不能用作数据表名称。").arg(name);
    if (!isAcceptableName(name, d))
        return badName(name);
    if (fields.isEmpty())
        return QStringLiteral("数据表至少需要一个字段!");
    QSet<QString> seen;
    // Names are case-folded, so "Name" and "NAME" collide. It returns true for a repeat and
    // records new names otherwise.
    const auto taken = [&seen](const QString &n) {
        const QString key = n.toCaseFolded();
        if (seen.contains(key))
            return true;
        seen.insert(key);
        return false;
    };
    if (!identityName.isEmpty()) {
        if (!isAcceptableName(identityName, d))
            return badName(identityName);
        // The identity name is recorded first, so a field spelled like it in any case is reported
        // as a repeat.
        taken(identityName);
    }
    for (const DesignField &f : fields) {
        if (auto problem = checkField(f, d))
            return problem;
        // Empty names are skipped, so only a real companion name is checked for clashes.
        for (const QString &n : {f.name, f.companionName()}) {
            if (!n.isEmpty() && taken(n))
                return QStringLiteral("字段“%1”重复!").arg(n);
        }
    }
    // The database lookup runs last, only after every local rule has passed.
    if (db.tableExists(name))
        return QStringLiteral("数据表“%1”已经存在!").arg(name);
    return std::nullopt;
}

std::optional<QString> TableDesign::checkNewField(TDModule &db, const QString &table, const DesignField &field)
{
    const SqlDialect &d = db.dialect();
    if (isRefusedTable(table) || !db.tableExists(table))
        return QStringLiteral("数据表“%1”不存在或不能修改!").arg(table);
    if (auto problem = checkField(field, d))
        return problem;
    // Both the field and its companion name are compared, ignoring case, with every existing
    // column.
    for (const ColumnInfo &c : db.columns(table)) {
        for (const QString &n : {field.name, field.companionName()}) {
            if (!n.isEmpty() && c.name.compare(n, Qt::CaseInsensitive) == 0)
                return QStringLiteral("字段“%1”重复!").arg(n);
        }
    }
    // Rows already there would have no value for it.
    if (field.required && field.defaultValue.isEmpty())
        return QStringLiteral("给已有的数据表增加必填字段“%1”时，需要给出默认值。").arg(field.name);
    return std::nullopt;
}

QString TableDesign::createStatement(const SqlDialect &d) const
{
    QStringList columns;
    if (!identityName.isEmpty())
        columns << d.quoteIdent(identityName) + u' ' + d.identityPrimaryKey();
    for (const DesignField &f : fields)
        columns << columnDefinitions(f, d);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(d.quoteIdent(table.trimmed()), columns.join(QStringLiteral(", ")));
}

std::optional<QString> TableDesign::create(TDModule &db) const
{
    try {
        // check sits inside the try because tableExists can throw DbError, which is then reported
        // as a create failure.
        if (auto problem = check(db))
            return problem;
        Transaction tx(db);
        Query::run(db, createStatement(db.dialect()));
        // commit is reached only when the statement ran without throwing.
        tx.commit();
    } catch (const DbError &e) {
        return QStringLiteral("建立数据表失败: ") + e.message();
    }
    return std::nullopt;
}

std::optional<QString> TableDesign::addField(TDModule &db, const QString &table, const DesignField &field)
{
    try {
        if (auto problem = checkNewField(db, table, field))
            return problem;
        const SqlDialect &d = db.dialect();
        // The attachment's two columns arrive together or not at all.
        Transaction tx(db);
        for (const QString &column : columnDefinitions(field, d))
            Query::run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(d.quoteIdent(table), column));
        tx.commit();
    } catch (const DbError &e) {
        return QStringLiteral("增加字段失败: ") + e.message();
    }
    return std::nullopt;
}

} // namespace vek

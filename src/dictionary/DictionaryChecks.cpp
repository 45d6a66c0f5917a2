/*
 * Checks the values of one dictionary row against its type name and returns the message to show,
 * or nothing. Only date, time, money and number types are tested; any other type name accepts any
 * default.
 */
#include "DictionaryChecks.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

namespace vek {

namespace {

bool readsAsDate(const QString &t)
{
    for (const char *format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy-M-d H:m:s", "yyyy/M/d H:m:s", "yyyy-M-d H:m"})
        if (QDateTime::fromString(t, QString::fromLatin1(format)).isValid()
            || QDate::fromString(t, QString::fromLatin1(format)).isValid())
            return true;
    return false;
}

bool readsAsTime(const QString &t)
{
    // Single-digit parts pass: "9:5" reads with H:m and "23:59:59" with H:m:s.
    for (const char *format : {"H:m:s", "H:m"})
        if (QTime::fromString(t, QString::fromLatin1(format)).isValid())
            return true;
    return false;
}

bool isKeyword(const QString &t, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

std::optional<QString> DictionaryChecks::defaultValue(const QString &typeName, const QString &text)
{
    const QString type = typeName.trimmed();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (type == QStringLiteral("日期") || type == QStringLiteral("日期时间")) {
        // Keywords compare without letter case, so "datetime" passes too.
        if (isKeyword(t, {"DATETIME"}) || readsAsDate(t))
            return std::nullopt;
        return QStringLiteral("日期格式无效,不能作为默认值!要定义该字段为当前日期+时间，输入DATETIME");
    }
    if (type == QStringLiteral("时间")) {
        if (isKeyword(t, {"TIME"}) || readsAsTime(t))
            return std::nullopt;
        return QStringLiteral("时间格式无效,不能作为默认值!");
    }
    if (type == QStringLiteral("货币")) {
        // An optional sign and currency mark, then plain digits or groups of three after commas,
        // then an optional fraction: "1,234.50" and "-$12" pass, "12,34" fails.
        static const QRegularExpression money(QStringLiteral("^[-+]?[￥$]?(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?$"));
        if (money.match(t).hasMatch())
            return std::nullopt;
        return QStringLiteral("货币值无效,不能作为默认值!");
    }
    const bool whole = type == QStringLiteral("整数") || type == QStringLiteral("自动");
    const bool decimal = type == QStringLiteral("浮点") || type == QLatin1String("BCD");
    if (whole || decimal) {
        if (isKeyword(t, {"YEAR", "MONTH", "DAY"}))
            return std::nullopt;
        bool ok = false;
        // Whole types parse as 64-bit integers, so "3.5" fails for 整数 but passes for 浮点.
        if (whole)
            t.toLongLong(&ok);
        else
            t.toDouble(&ok);
        if (ok)
            return std::nullopt;
        return QStringLiteral("输入值无效，不能作为默认值!");
    }
    return std::nullopt;
}

std::optional<QString> DictionaryChecks::range(const QString &minText, const QString &maxText)
{
    bool minOk = false;
    bool maxOk = false;
    const double lo = minText.trimmed().toDouble(&minOk);
    const double hi = maxText.trimmed().toDouble(&maxOk);
    // Only two readable numbers are compared: minimum "10" with maximum "5" fails, while a blank
    // or unreadable bound skips the check.
    if (minOk && maxOk && hi < lo)
        return QStringLiteral("输入范围错误!");
    return std::nullopt;
}

DictionaryChecks::Enables DictionaryChecks::enablesFor(const QString &typeName)
{
    const QString t = typeName.trimmed();
    Enables e;
    // 自动 counts as a whole number for defaults but enables neither sum nor average.
    e.sumAndAverage = t == QStringLiteral("整数") || t == QStringLiteral("浮点") || t == QLatin1String("BCD");
    e.dateEvents = t == QStringLiteral("日期") || t == QStringLiteral("日期时间");
    return e;
}

} // namespace vek

#pragma once

#include <QString>
#include <optional>

namespace vek {

// The checks of the dictionary window on a row's values, by the row's type name
// ("日期", "整数", …). A check returns the message to show, or nothing when it passes.
class DictionaryChecks {
public:
    // A default value must give a value of the field's type. The keywords the record
    // rules fill in (DATETIME, TIME, YEAR, MONTH, DAY, any letter case) pass where they
    // give a value of that type. An empty value passes.
    static std::optional<QString> defaultValue(const QString &typeName, const QString &text);
    // The largest value may not lie below the smallest (blank bounds pass).
    static std::optional<QString> range(const QString &minText, const QString &maxText);

    // Which boxes a type enables.
    struct Enables {
        bool sumAndAverage = false; // "求和", "平均"
        bool dateEvents = false;    // "提醒", "计数", "事件提示"
    };
    static Enables enablesFor(const QString &typeName);
};

} // namespace vek

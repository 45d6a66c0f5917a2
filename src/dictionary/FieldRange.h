#pragma once

#include <QString>

namespace vek {

// The numeric range the dictionary gives a field (MinValue < MaxValue), checked by grids
// and data forms alike: when a control is left and again before a record is saved.
struct FieldRange {
    double minValue = 0;
    double maxValue = 0;

    // An empty text passes (whether a value is needed is the required rule's question);
    // a number with minimum <= value <= maximum passes; any other text does not.
    bool admits(const QString &text) const;
    // "输入值非法!其范围为:" + minimum + "至" + maximum.
    QString refusal() const;
};

} // namespace vek

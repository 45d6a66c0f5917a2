#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace vek {

// One calculated field: "caption:expression", as grids keep them in the settings file and
// data forms in their layout text.
struct CalcDef {
    QString caption;
    QString expression;
};

// The most calculated fields a grid or a form has ("CalcField0" … "CalcField10").
constexpr int MaxCalcColumns = 11;

// Splits one stored entry; an entry without ":" is all expression, captioned "计算"+(n+1).
CalcDef ParseCalcSetting(const QString &setting, int n);

// Text of a calculated field. fieldText gives a field's text, or nothing when no field of
// that name exists. "序号" is the record number; "now-F" the age in years of the date in
// field F; anything else is evaluated strictly left to right (no precedence), with
// non-numbers counting as 0. A failing step (division by zero) gives an empty text.
QString EvaluateCalc(const CalcDef &def, const std::function<std::optional<QString>(const QString &field)> &fieldText,
                     int recordNumber, const QDate &today);

// A replacement value built from fields ("字段A+字段B*1.05"), strictly left to right: an
// operand naming a field is its text, any other is literal text; "+" adds numbers and
// joins texts, "-" subtracts numbers and removes the first occurrence of the right text
// from the left; "*" and "/" need numbers on both sides. Nothing when a step fails (a
// "*" or "/" of text, a division by zero): such a value is never written.
std::optional<QString> EvaluateReplace(const QString &expression,
                                       const std::function<std::optional<QString>(const QString &field)> &fieldText);

// Age in whole years on today: the birthday of this year counts once it is today or past.
int AgeOn(const QDate &birth, const QDate &today);

// The accumulator's text between steps: shortest text with at most 15 significant digits.
QString CalcStepText(double v);
// "##.00": two decimals, no leading zero before the point (0.5 → ".50").
QString FormatHashDot00(double v);

} // namespace vek

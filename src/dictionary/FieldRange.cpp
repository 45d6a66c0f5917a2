/*
 * Checks a typed text against a field's numeric range and builds the refusal message, printing the
 * bounds with up to 15 significant digits.
 */
#include "FieldRange.h"

namespace vek {

bool FieldRange::admits(const QString &text) const
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double x = t.toDouble(&ok);
    return ok && x >= minValue && x <= maxValue;
}

QString FieldRange::refusal() const
{
    return QStringLiteral("输入值非法!其范围为:") + QString::number(minValue, 'g', 15) + QStringLiteral("至")
           + QString::number(maxValue, 'g', 15);
}

} // namespace vek

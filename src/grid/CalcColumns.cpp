/*
 * Turns one settings section into a list of calculated-column definitions, making one
 * ParseCalcSetting call per numbered key.
 */
#include "CalcColumns.h"

#include "platform/IniFile.h"

namespace vek {

QList<CalcDef> ReadCalcDefs(IniFile &ini, const QString &section)
{
    QList<CalcDef> out;
    // The count is clamped to 0..MaxCalcColumns. A missing key n defaults to the caption with
    // number n+1.
    const int count = qBound(0, ini.intValue(section, "CalcFieldCount", 0), MaxCalcColumns);
    for (int n = 0; n < count; ++n) {
        const QString key = QStringLiteral("CalcField%1").arg(n);
        out << ParseCalcSetting(ini.value(section, key, QStringLiteral("计算%1").arg(n + 1)), n);
    }
    return out;
}

} // namespace vek

/*
 * Shows a calculated-field box's text for the record set's current row, giving empty text when the
 * set is closed or has no current row.
 */
#include "FormCalc.h"

#include "platform/RecordSet.h"
#include "util/CalcExpression.h"

#include <QDateTime>

namespace vek {

QString FormCalcText(const QString &entry, const RecordSet &rs, const QDate &today)
{
    if (!rs.isOpen() || rs.currentRow() < 0)
        return {};
    const auto fieldText = [&rs](const QString &name) -> std::optional<QString> {
        if (rs.columnIndex(name) < 0)
            return std::nullopt;
        const QVariant v = rs.value(name);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return v.toString();
    };
    // The 0-based current row becomes the 1-based record number: row 4 is record 5.
    return EvaluateCalc(ParseCalcSetting(entry, 0), fieldText, rs.currentRow() + 1, today);
}

} // namespace vek

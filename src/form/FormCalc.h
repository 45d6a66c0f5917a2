#pragma once

#include <QDate>
#include <QString>

namespace vek {

class RecordSet;

// The text a calculated-field box of a data form shows for the current record of rs:
// entry is the layout's "caption:expression" (all expression when it has no ":"), fields
// are found by name without regard to letter case, and "序号" is the current record's
// number. The evaluation is the one grids use for their calculated columns.
QString FormCalcText(const QString &entry, const RecordSet &rs, const QDate &today);

} // namespace vek

#pragma once

#include "util/CalcExpression.h"

#include <QList>
#include <QString>

namespace vek {

class IniFile;

// Reads CalcFieldCount and the "CalcField"+n settings of section, once per column build
// (cells are evaluated on every paint, so the settings file is not read per cell).
QList<CalcDef> ReadCalcDefs(IniFile &ini, const QString &section);

} // namespace vek

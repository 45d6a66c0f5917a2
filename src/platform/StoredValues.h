#pragma once

#include <QList>
#include <QVariant>
#include <QVariantList>

namespace vek {

// Whether two values read from the engine hold the same stored value. NULL equals only
// NULL (an empty text is not NULL), bytes compare byte for byte, and numbers exactly:
// both were read the same way, so any difference is a change, except that NaN equals
// NaN. Values of different types (SQLite keeps any type in any column) compare as text.
bool SameStoredValue(const QVariant &a, const QVariant &b);

// Positions where two reads of one row differ.
QList<int> DifferingColumns(const QVariantList &a, const QVariantList &b);

} // namespace vek

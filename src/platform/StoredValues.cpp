/*
 * Compares two reads of the same row value by value, and lists the column positions where they
 * differ.
 */
#include "StoredValues.h"

#include <cmath>

namespace vek {

namespace {

bool isFloating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

bool SameStoredValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isFloating(a) && isFloating(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.typeId() == b.typeId() && a.toByteArray() == b.toByteArray();
    if (a.typeId() == b.typeId())
        return a == b;
    // Different types compare as text, e.g. the qlonglong 5 and the text "5" are equal.
    return a.toString() == b.toString();
}

QList<int> DifferingColumns(const QVariantList &a, const QVariantList &b)
{
    QList<int> out;
    const qsizetype n = qMax(a.size(), b.size());
    // Past the end of the shorter list, value(i) gives an invalid QVariant, which counts as NULL:
    // [1] against [1, NULL] differs nowhere, [1] against [1, 2] differs at 1.
    for (qsizetype i = 0; i < n; ++i) {
        if (!SameStoredValue(a.value(i), b.value(i)))
            out << int(i);
    }
    return out;
}

} // namespace vek

#pragma once

#include <QString>
#include <QVariant>
#include <utility>

namespace vek {

// A QVariant holding text, for a grid that makes one for every cell it paints. Qt 6.4's
// QVariant cannot take a QString by move; building an empty one and moving the text in
// goes through the type's generic constructor and measured slower than the copy, whose
// only cost is one reference count.
inline QVariant TextVariant(QString &&text)
{
    return QVariant(std::as_const(text));
}

} // namespace vek

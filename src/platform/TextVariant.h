#pragma once

#include <QString>
#include <QVariant>
#include <utility>

namespace vek {

// A QVariant holding text, moved in. QVariant(const QString &) copies, and each copy of
// a shared string costs an atomic count, which a grid pays for every cell it paints.
inline QVariant TextVariant(QString &&text)
{
    QVariant v(QMetaType::fromType<QString>());
    *static_cast<QString *>(v.data()) = std::move(text);
    return v;
}

} // namespace vek

#pragma once

#include <QString>

namespace vek {

// Conversions the readers share, so that a value arrives alike from every source.
class SourceValues {
public:
    // units / 10^scale as exact decimal text without trailing zeros: (123400, 4) -> "12.34".
    static QString fixedPoint(qint64 units, int scale);
    // A decimal text as a reader's library writes it ("12.3400", "-0.50", " 7 "), in the
    // same form; empty when it is no number.
    static QString decimal(const QString &text);
};

} // namespace vek

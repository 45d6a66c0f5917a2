#pragma once

#include "import/SourceField.h"

#include <QVariantList>
#include <optional>

namespace vek {

// The rows of one table of a source, read front to back. A reader never holds a big
// source in memory: each next() reads what one row needs. Errors throw SourceError.
class SourceTable {
public:
    virtual ~SourceTable() = default;
    virtual QString name() const = 0;
    virtual SourceFieldList fields() const = 0;
    // Rows the file says it holds, when its form tells without reading them all.
    virtual std::optional<qint64> rowCount() const = 0;
    // The next row, one value per field; false after the last.
    virtual bool next(QVariantList &row) = 0;
};

} // namespace vek

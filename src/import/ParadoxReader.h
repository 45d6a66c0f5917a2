#pragma once

#include "import/SourceReader.h"

namespace vek {

// A Paradox table (.db) through pxlib, with its blob file (.mb beside it): one table,
// named after the file. Text is decoded from the table's code page.
class ParadoxReader : public SourceReader {
public:
    explicit ParadoxReader(const QString &path);
    QStringList tables() const override;
    std::unique_ptr<SourceTable> table(const QString &name) const override;
};

} // namespace vek

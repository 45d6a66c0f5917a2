#pragma once

#include "import/SingleTableReader.h"

namespace vek {

// A Paradox table (.db) through pxlib, with its blob file (.mb beside it): one table,
// named after the file. Text is decoded from the table's code page.
class ParadoxReader : public SingleTableReader {
public:
    explicit ParadoxReader(const QString &path);

protected:
    std::unique_ptr<SourceTable> openTable(const QString &name) const override;
};

} // namespace vek

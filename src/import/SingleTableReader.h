#pragma once

#include "import/SourceReader.h"

namespace vek {

// A source that is one table, named after its file (dBase, Paradox, text files).
class SingleTableReader : public SourceReader {
public:
    QStringList tables() const override;
    std::unique_ptr<SourceTable> table(const QString &name) const override;

protected:
    using SourceReader::SourceReader;
    virtual std::unique_ptr<SourceTable> openTable(const QString &name) const = 0;
};

} // namespace vek

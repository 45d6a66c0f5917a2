#pragma once

#include "import/SourceReader.h"

namespace vek {

// An Access database (.mdb, .accdb) through mdbtools: its user tables, without the
// system's own (MSys…). Jet 3 files keep text in the office's code page, which for the
// files this system meets is GBK; later versions keep UTF-16.
class MdbReader : public SourceReader {
public:
    explicit MdbReader(const QString &path);
    ~MdbReader() override;
    QStringList tables() const override;
    std::unique_ptr<SourceTable> table(const QString &name) const override;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QStringList m_tables;
};

} // namespace vek

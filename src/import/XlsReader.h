#pragma once

#include "import/SourceReader.h"

#include <memory>

namespace vek {

// An Excel 97-2003 workbook (.xls) through freexl: its worksheets as tables (SheetTable),
// cells typed, dates and times by their formats. freexl does not survive every damaged
// file (it overruns buffers on some), so it runs in a child process that writes the
// cells to a temporary file; a child that fails or crashes means a damaged workbook.
class XlsReader : public SourceReader {
public:
    explicit XlsReader(const QString &path);
    ~XlsReader() override;
    QStringList tables() const override;
    std::unique_ptr<SourceTable> table(const QString &name) const override;

private:
    struct Book;
    std::shared_ptr<Book> m_book;
};

} // namespace vek

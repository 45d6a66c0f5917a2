#pragma once

#include "import/SourceReader.h"

#include <QHash>
#include <memory>

namespace vek {

class ZipPackage;

// An Excel workbook (.xlsx) read by our own code on libzip and pugixml: its worksheets
// as tables (SheetTable). Cells keep their types: shared and inline strings, numbers,
// booleans, and numbers shown by a date or time format as dates and times.
class XlsxReader : public SourceReader {
public:
    explicit XlsxReader(const QString &path);
    ~XlsxReader() override;
    QStringList tables() const override;
    std::unique_ptr<SourceTable> table(const QString &name) const override;

    enum class DateStyle { None, Date, DateTime, Time };
    // What a number format shows: builtin formats by id, others by their code.
    static DateStyle dateStyleOf(int numFmtId, const QString &code);

private:
    struct Workbook;
    std::shared_ptr<Workbook> m_book;
};

} // namespace vek

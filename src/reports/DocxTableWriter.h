#pragma once

#include "TableExport.h"

#include <QSet>

namespace vek {

// A table as a Word document (.docx): one real table, the title row repeated on every
// page, one row per record, so commas and line breaks in values stay inside their cell.
// Binary values read "图象"; the columns in leaveOut keep their place with empty cells.
class DocxTableWriter {
public:
    // Written under path + ".part" and renamed at the end.
    static TableExport::Result write(const ReportSource &source, const QString &path,
                                     const TableExport::Progress &progress = {}, const QSet<int> &leaveOut = {});
};

} // namespace vek

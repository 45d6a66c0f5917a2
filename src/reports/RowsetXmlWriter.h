#pragma once

#include "TableExport.h"

class QIODevice;

namespace vek {

// A table in the rowset XML form other tools read: a schema naming each column with its
// title and type, then one z:row per record. Columns are the attributes c0, c1, …
// (titles need not be XML names); a NULL value leaves its attribute out.
class RowsetXmlWriter {
public:
    // False when progress asked to stop.
    static bool write(QIODevice &out, const ReportSource &source, const TableExport::Progress &progress);
};

} // namespace vek

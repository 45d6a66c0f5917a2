#pragma once

#include "ReportSource.h"

namespace vek {

// The one text every export file gives a cell, so that a value reads the same in each.
class ExportText {
public:
    // What a cell of a binary column (a picture, a file) becomes.
    enum class Binary { Mark, Empty };

    // The cell as the grid shows it; a binary value is "图象" (or nothing in files read
    // back into the table, where a mark would land in the field as text).
    static QString cell(const ReportSource &source, int row, int column, ReportColumn::Kind kind,
                        Binary binary = Binary::Mark);
    // The title line.
    static QStringList titles(const QList<ReportColumn> &columns);
};

} // namespace vek

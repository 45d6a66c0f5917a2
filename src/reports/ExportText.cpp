/*
 * Turns one source cell into the text every export writes, with a binary column giving a mark, or
 * nothing when the cell is null or Empty is asked for, and collects the column titles for a header
 * line.
 */
#include "ExportText.h"

#include <QStringList>

namespace vek {

QString ExportText::cell(const ReportSource &source, int row, int column, ReportColumn::Kind kind, Binary binary)
{
    if (kind == ReportColumn::Kind::Binary) {
        if (binary == Binary::Empty || source.isNull(row, column))
            return {};
        return QStringLiteral("图象");
    }
    return source.text(row, column);
}

QStringList ExportText::titles(const QList<ReportColumn> &columns)
{
    QStringList out;
    out.reserve(columns.size());
    for (const ReportColumn &c : columns)
        out << c.title;
    return out;
}

} // namespace vek

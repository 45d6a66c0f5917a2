#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <Qt>

namespace vek {

// One column of a table to print, as the grid shows it.
struct ReportColumn {
    QString title;
    int width = 64; // in screen pixels (logical units of the page)
    Qt::Alignment align = Qt::AlignLeft;
    Qt::Alignment titleAlign = Qt::AlignLeft;
    bool summable = false; // numeric or calculated: takes part in the totals line
    // What the values are, for files that keep types (a workbook's cells).
    enum class Kind { Text, Number, Date, DateTime, Binary } kind = Kind::Text;
};

// The rows a report prints, read one cell at a time so that a big table is never
// copied whole.
class ReportSource {
public:
    virtual ~ReportSource() = default;
    // False when the source has no data behind it, or that data is not open.
    virtual bool hasData() const { return true; }
    virtual bool isOpen() const { return true; }
    virtual QList<ReportColumn> columns() const = 0;
    virtual int rowCount() const = 0;
    // The record a limited range starts from.
    virtual int currentRow() const { return 0; }
    virtual QString text(int row, int column) const = 0;
    // The value summed for the totals line; text() by default.
    virtual QVariant value(int row, int column) const { return text(row, column); }
    // An empty cell that holds no value at all (files that tell NULL from "" leave it out).
    virtual bool isNull(int row, int column) const { return value(row, column).isNull(); }
};

} // namespace vek

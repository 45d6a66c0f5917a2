#pragma once

#include "import/SourceTable.h"

#include <functional>
#include <memory>

namespace vek {

// The cells of a worksheet, row by row: QString, double, bool, QDate, QDateTime or QTime
// at the column's index, an empty QVariant where a cell is empty.
class SheetRows {
public:
    virtual ~SheetRows() = default;
    virtual bool next(QVariantList &cells) = 0;
};

// A worksheet as a table: its first row names the fields (an empty name becomes "F" and
// the column's number); the rest are records, fully empty rows left out. A cell's type
// is its own, so a column's kind is decided over all its cells before the first record
// is given: a column of one type keeps it, a mixed one is text, with every value
// written as its text, so nothing is lost.
class SheetTable : public SourceTable {
public:
    using Opener = std::function<std::unique_ptr<SheetRows>()>;
    SheetTable(const QString &name, Opener open);

    QString name() const override { return m_name; }
    SourceFieldList fields() const override { return m_fields; }
    std::optional<qint64> rowCount() const override { return m_rows; }
    bool next(QVariantList &row) override;

    // A cell's value as text, the way a text column holds it.
    static QString textOf(const QVariant &cell);

private:
    QVariant convert(const QVariant &cell, const SourceField &field) const;

    QString m_name;
    std::unique_ptr<SheetRows> m_source;
    SourceFieldList m_fields;
    qint64 m_rows = 0;
};

} // namespace vek

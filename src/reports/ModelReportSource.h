#pragma once

#include "ReportSource.h"

#include <QPointer>
#include <QAbstractItemModel>
#include <functional>
#include <optional>

namespace vek {

// A report source over any table model (a grid's, a query's): the given model columns
// in the given order, their titles from the model's header.
class ModelReportSource : public ReportSource {
public:
    struct Column {
        int modelColumn = 0;
        int width = 64;
        // Unless told, a right-aligned column holds numbers and any other text.
        std::optional<ReportColumn::Kind> kind = std::nullopt;
    };

    // No columns given: every model column at the default width.
    // While it lives, a model that reads its rows from a database reads them in blocks.
    explicit ModelReportSource(QAbstractItemModel *model, QList<Column> columns = {});
    ~ModelReportSource() override;
    ModelReportSource(const ModelReportSource &) = delete;
    ModelReportSource &operator=(const ModelReportSource &) = delete;

    // Tells whether the data behind the model is open (a record set may be closed).
    void setOpenCheck(std::function<bool()> check) { m_open = std::move(check); }
    void setCurrentRow(int row) { m_current = row; }

    bool hasData() const override { return !m_model.isNull(); }
    bool isOpen() const override { return !m_open || m_open(); }
    QList<ReportColumn> columns() const override;
    int rowCount() const override;
    int currentRow() const override { return m_current; }
    QString text(int row, int column) const override;
    QVariant value(int row, int column) const override;

private:
    QPointer<QAbstractItemModel> m_model;
    QList<Column> m_columns;
    std::function<bool()> m_open;
    int m_current = 0;
};

} // namespace vek

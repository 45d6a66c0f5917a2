/*
 * Adapts any table model to a report source. A list of model columns maps each report column index
 * to a model column. Titles and title alignment come from the model header, cell alignment from
 * the first row, text from the display role and values from the edit role. The model is held
 * through a QPointer, so once it is destroyed every read gives empty results and hasData() turns
 * false. A model that implements InOrderReading is switched into in-order reading for as long as
 * this source lives.
 */
#include "ModelReportSource.h"

#include "platform/InOrderReading.h"

namespace vek {

ModelReportSource::ModelReportSource(QAbstractItemModel *model, QList<Column> columns)
    : m_model(model), m_columns(std::move(columns))
{
    // Only when no columns were given: every model column, in model order, at width 64.
    if (m_columns.isEmpty() && model) {
        for (int c = 0; c < model->columnCount(); ++c)
            m_columns.append({c, 64});
    }
    if (auto *reading = dynamic_cast<InOrderReading *>(model))
        reading->setReadingInOrder(true);
}

ModelReportSource::~ModelReportSource()
{
    if (auto *reading = dynamic_cast<InOrderReading *>(m_model.data()))
        reading->setReadingInOrder(false);
}

QList<ReportColumn> ModelReportSource::columns() const
{
    QList<ReportColumn> out;
    if (!m_model)
        return out;
    for (const Column &c : m_columns) {
        ReportColumn rc;
        rc.title = m_model->headerData(c.modelColumn, Qt::Horizontal).toString();
        rc.width = c.width;
        // A right-aligned column is a number: it is summed and printed to the right.
        const QVariant align = m_model->rowCount() > 0 ? m_model->index(0, c.modelColumn).data(Qt::TextAlignmentRole)
                                                        : QVariant();
        // Only the first row's alignment counts, so an empty model makes every column
        // left-aligned, not summable, and Text unless a kind was given.
        const Qt::Alignment a = Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask;
        rc.align = a ? a : Qt::AlignLeft;
        rc.summable = a & Qt::AlignRight;
        // A kind given by the caller wins over the alignment guess.
        rc.kind = c.kind.value_or(rc.summable ? ReportColumn::Kind::Number : ReportColumn::Kind::Text);
        const QVariant titleAlign = m_model->headerData(c.modelColumn, Qt::Horizontal, Qt::TextAlignmentRole);
        const Qt::Alignment t = Qt::Alignment(titleAlign.toInt()) & Qt::AlignHorizontal_Mask;
        rc.titleAlign = t ? t : Qt::AlignLeft;
        out.append(rc);
    }
    return out;
}

int ModelReportSource::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

QString ModelReportSource::text(int row, int column) const
{
    if (!m_model || column < 0 || column >= m_columns.size())
        return {};
    // An index outside the column list gives an empty string rather than a model lookup.
    return m_model->index(row, m_columns.at(column).modelColumn).data(Qt::DisplayRole).toString();
}

QVariant ModelReportSource::value(int row, int column) const
{
    if (!m_model || column < 0 || column >= m_columns.size())
        return {};
    // The edit role gives the value behind the displayed text; the totals line sums this value.
    return m_model->index(row, m_columns.at(column).modelColumn).data(Qt::EditRole);
}

} // namespace vek

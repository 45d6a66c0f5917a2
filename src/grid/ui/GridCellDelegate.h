#pragma once

#include "PictureCache.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QStyledItemDelegate>

namespace vek {

class GridViewModel;

// Cell editors and painting of the grid: pick lists as editable drop-downs, dates as text
// with a calendar, document cells in blue and underlined.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridCellDelegate(GridViewModel &model, QObject *parent = nullptr);

    void setPickList(int column, const QStringList &entries) { m_pickLists.insert(column, entries); }
    void clearPickLists() { m_pickLists.clear(); }
    // Lines drawn by the cells themselves when the view shows only one direction.
    void setGridLines(bool horizontalOnly, bool verticalOnly)
    {
        m_horizontalOnly = horizontalOnly;
        m_verticalOnly = verticalOnly;
    }

    // "间隔行背景颜色": every odd-numbered record painted in colour.
    void setAlternateRows(bool on) { m_alternateRows = on; }
    bool alternateRows() const { return m_alternateRows; }
    // Where a date cell's calendar opens when the cell is empty.
    void setToday(const QDate &today) { m_today = today; }
    // Writes the text of a cell editor that is still open to the model and closes it;
    // false when none is open.
    bool commitOpenEditor();
    // Binary cells: "包含附件:(.doc)", "无附件" or the picture, read for cells on screen only.
    PictureCache &pictures() { return m_pictures; }
    // The text of a binary cell; empty with *picture set when the picture is drawn.
    QString blobText(const QModelIndex &index, QImage *picture) const;
    // Closes an open cell editor without writing its text.
    void discardOpenEditor();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Drop-downs and dates get the width they need, when the column is narrower.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // The view closed the editor itself (the user left the cell): it is no longer open.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    // Enter is the grid's: it saves the cell and moves on, once (the delegate would
    // also commit and close the editor later, on an editor the grid has closed).
    bool eventFilter(QObject *editor, QEvent *event) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QWidget *track(QWidget *editor) const;

    GridViewModel &m_model;
    mutable QPointer<QWidget> m_openEditor;
    QDate m_today = QDate::currentDate();
    QHash<int, QStringList> m_pickLists;
    bool m_horizontalOnly = false;
    bool m_verticalOnly = false;
    bool m_alternateRows = false;
    mutable PictureCache m_pictures;
};

} // namespace vek

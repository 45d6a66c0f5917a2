/*
 * A styled item delegate for the grid view model. It chooses a combo, date or default editor per
 * column and keeps a guarded pointer to the editor created last, so the grid can commit or discard
 * it from outside the view. It widens narrow combo and date editors. It paints binary cells as
 * text, or as a picture decoded through a PictureCache filled while painting. Alternate-row
 * colour, one-direction grid lines and document-column styling are applied in initStyleOption and
 * paint.
 */
#include "GridCellDelegate.h"

#include <QKeyEvent>
#include "DateCellEditor.h"

#include "grid/BlobField.h"
#include "grid/GridViewModel.h"
#include "platform/DbError.h"

#include <QComboBox>
#include <QPainter>

namespace vek {

GridCellDelegate::GridCellDelegate(GridViewModel &model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A non-empty pick list wins over the column's kind. An empty list registered for a column
    // falls through to the date or default editor.
    const auto pick = m_pickLists.constFind(index.column());
    if (pick != m_pickLists.constEnd() && !pick->isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems(*pick);
        return track(combo);
    }
    // Calculated columns never get the date editor.
    if (!m_model.isCalcColumn(index.column())) {
        const ColumnInfo &c = m_model.records().columns().at(index.column());
        if (c.kind == ColumnInfo::Kind::Date) {
            auto *edit = new DateCellEditor(parent);
            edit->setToday(m_today);
            return track(edit);
        }
    }
    return track(QStyledItemDelegate::createEditor(parent, option, index));
}

QWidget *GridCellDelegate::track(QWidget *editor) const
{
    // Only the most recent editor is tracked; the QPointer becomes null by itself if the widget is
    // deleted elsewhere.
    m_openEditor = editor;
    return editor;
}

void GridCellDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // The pointer is cleared only for the tracked editor, so destroying an older editor keeps a
    // newer one tracked.
    if (m_openEditor == editor)
        m_openEditor.clear();
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool GridCellDelegate::eventFilter(QObject *editor, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and Enter skip the base filter. All other keys, Tab and Escape included, keep the
        // standard handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return false;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

void GridCellDelegate::discardOpenEditor()
{
    if (QWidget *editor = m_openEditor.data()) {
        // The pointer is cleared before emitting, so a second call finds nothing open;
        // RevertModelCache closes the editor without writing its text.
        m_openEditor.clear();
        Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

bool GridCellDelegate::commitOpenEditor()
{
    QWidget *editor = m_openEditor.data();
    if (!editor)
        return false;
    m_openEditor.clear();
    // The view writes the text to the record and closes the editor, as when the user
    // leaves the cell; buttons that take no focus would otherwise lose the text.
    Q_EMIT commitData(editor);
    // NoHint closes the editor without moving to another cell.
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void GridCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // A drop-down or a date with its buttons needs more room than a narrow column gives:
    // it then lies over the next cells while open, inside the table.
    if (!qobject_cast<QComboBox *>(editor) && !qobject_cast<DateCellEditor *>(editor))
        return;
    QRect r = editor->geometry();
    // Example: a 60-pixel column holding a combo whose size hint is 120 gets a 120-pixel editor.
    const int needed = editor->sizeHint().width();
    if (r.width() >= needed)
        return;
    r.setWidth(needed);
    if (const QWidget *area = editor->parentWidget(); area && r.right() >= area->width())
        r.moveRight(area->width() - 1);
    r.moveLeft(qMax(0, r.left()));
    editor->setGeometry(r);
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setCurrentText(v.toString());
        return;
    }
    if (auto *date = qobject_cast<DateCellEditor *>(editor)) {
        // A QDate is used as is. Other values are parsed from their first ten characters, and text
        // that is not a date is shown unchanged.
        const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate);
        date->setText(d.isValid() ? d.toString(Qt::ISODate) : v.toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, combo->currentText());
        return;
    }
    if (auto *date = qobject_cast<DateCellEditor *>(editor)) {
        model->setData(index, date->text().trimmed()); // empty clears the date
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

QString GridCellDelegate::blobText(const QModelIndex &index, QImage *picture) const
{
    RecordSet &rs = m_model.records();
    const int column = index.column();
    const int row = index.row();
    const BlobField f = BlobField::of(rs.columns(), rs.columns().at(column).name);
    // The row being edited is read from the record buffer rather than the stored rows. In Insert
    // state, the new record is the row at rowCount, just past the last one.
    const bool buffered = (rs.state() == RecordSet::State::Edit && row == rs.currentRow())
                          || (rs.state() == RecordSet::State::Insert && row == rs.rowCount());
    QString ext;
    bool content = false;
    try {
        if (f.isAttachment())
            ext = (buffered ? rs.value(f.extensionColumn) : rs.valueAt(row, f.extensionColumn)).toString();
        content = RecordSet::hasBytes(buffered ? rs.value(f.field) : rs.cellAt(row, column));
    } catch (const DbError &) {
        return {};
    }
    const QString text = BlobCellText(f, ext, content);
    // Non-empty text or an empty field ends here. Only a field with bytes for which BlobCellText
    // gives no text is looked up as a picture.
    if (!text.isEmpty() || !content)
        return text;
    const PictureCache::Picture p = m_pictures.picture(rs, row, column);
    if (p.image.isNull())
        return UndecodedPictureText();
    *picture = p.image;
    return {};
}

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // rowCount() + 1 admits the inserted row below the last record. The picture is drawn over the
    // standard paint only when blobText returned empty with an image.
    if (!m_model.isCalcColumn(index.column()) && index.row() < m_model.records().rowCount() + 1
        && m_model.records().columns().value(index.column()).kind == ColumnInfo::Kind::Blob) {
        QImage picture;
        if (blobText(index, &picture).isEmpty() && !picture.isNull())
            painter->drawImage(option.rect.adjusted(1, 1, -1, -1), picture);
    }
    // With lines in both directions or neither, the view draws them. Otherwise each cell draws its
    // bottom edge for horizontal-only lines or its right edge for vertical-only lines.
    if (!m_horizontalOnly && !m_verticalOnly)
        return;
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    if (m_horizontalOnly)
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    else
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_model.isCalcColumn(index.column())
        && m_model.records().columns().value(index.column()).kind == ColumnInfo::Kind::Blob) {
        // Only the text is wanted here; paint draws the picture, if any.
        QImage unused;
        option->text = blobText(index, &unused);
    }
    // Records 1, 3, 5, … (rows 0, 2, 4, …) in $FFC4C4, a colour value: red C4, green C4, blue FF.
    if (m_alternateRows && index.row() % 2 == 0)
        option->backgroundBrush = QColor(0xC4, 0xC4, 0xFF);
    // Document columns get blue underlined text, like a link.
    if (m_model.isDocumentColumn(index.column())) {
        option->palette.setColor(QPalette::Text, QColor(0, 0, 255));
        option->font.setUnderline(true);
    }
}

} // namespace vek

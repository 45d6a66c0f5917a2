// The commands of a grid window: moving, sorting, refreshing, keys and double-clicks,
// printing, and what the shell asks of it as a record window.
#include "TfrmDBGrid.h"

#include "GridPrinting.h"

#include "ClassificationPane.h"
#include "FindBarWidget.h"
#include "MultiLevelHeaderView.h"
#include "SchoolPanel.h"

#include "grid/DocumentLink.h"
#include "GridBlobCommands.h"
#include "grid/RecordHint.h"
#include "platform/AppPaths.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"
#include "reports/TDBExpress.h"
#include "reports/ui/TfrmPreviewDbGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QToolTip>
#include <QUrl>

namespace vek {

// Rows outside the model are ignored, so moving past the last record leaves the cursor where it
// was.
void TfrmDBGrid::moveTo(int row)
{
    GridViewModel &model = m_session->model();
    if (row < 0 || row >= model.rowCount())
        return;
    // Keeps the current column; with no current cell, the column shown first, and column 0 when
    // the header returns -1.
    const int column = m_table->currentIndex().isValid() ? m_table->currentIndex().column() : qMax(0, m_header->logicalIndex(0));
    m_table->setCurrentIndex(model.index(row, column));
    m_table->scrollTo(model.index(row, column));
}

// Runs when the table's current index changes; m_moving is set while this class moves the cursor
// itself, so those moves are skipped here.
void TfrmDBGrid::currentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_moving || !current.isValid())
        return;
    RecordSet &rs = m_session->records();
    const bool editing = rs.state() == RecordSet::State::Edit || rs.state() == RecordSet::State::Insert;
    if (editing) {
        // A new record is shown after the stored rows, so while inserting into 10 records the edit
        // row is 10; when editing, it is the current stored row.
        const int editRow = rs.state() == RecordSet::State::Insert ? rs.rowCount() : rs.currentRow();
        if (current.row() == editRow)
            return;
        // Leaving the edit row must first save or settle the edit; false means the user chose to
        // stay.
        if (!settleEdit()) {
            // The user stays on the record being edited. A click selects its row after
            // this, so the cursor and the highlight are put back once it is done too.
            const QModelIndex back = m_session->model().index(editRow, previous.isValid() ? previous.column() : 0);
            // A persistent index keeps pointing at the edit row if the model changes before the
            // queued call runs.
            auto stay = [this, back = QPersistentModelIndex(back)] {
                m_moving = true;
                m_table->selectionModel()->setCurrentIndex(back, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                m_moving = false;
            };
            stay();
            // Runs once now and once more after the click's own selection is done, which would
            // otherwise move the highlight away again.
            QMetaObject::invokeMethod(this, stay, Qt::QueuedConnection);
            return;
        }
    }
    // The insert row has no stored record to seek to, so only rows below rowCount() are sought.
    if (current.row() < rs.rowCount()) {
        try {
            rs.seek(current.row());
        } catch (const DbError &) {
            // When the seek fails, recordChanged is not called, so the labels and hint keep the
            // old record.
            return;
        }
    }
    recordChanged();
}

void TfrmDBGrid::refreshDisplay()
{
    // A refresh re-reads the records, so a pending edit is settled first; if the user stays,
    // nothing is refreshed.
    if (!settleEdit())
        return;
    try {
        m_session->model().refresh();
        m_classPane->rebuild();
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    // Runs even when the refresh failed, so the window shows whatever the model now holds.
    afterRequery();
}

void TfrmDBGrid::toggleFindBar()
{
    m_findBar->setVisible(!m_findBar->isVisible());
    // Keeps the tool bar's check mark in step with the bar's visibility.
    action("actFilter")->setChecked(m_findBar->isVisible());
}

void TfrmDBGrid::headerClicked(int logical)
{
    GridViewModel &model = m_session->model();
    // Calculated columns, blobs and memos are not sorted; a click on them does nothing.
    if (logical < 0 || model.isCalcColumn(logical))
        return;
    const ColumnInfo &c = m_session->records().columns().at(logical);
    if (c.kind == ColumnInfo::Kind::Blob || c.kind == ColumnInfo::Kind::Memo)
        return;
    // The modifiers were stored by eventFilter when the title was pressed; only Ctrl on its own
    // counts, not Ctrl with Shift.
    const bool ctrlOnly = m_titleClickModifiers == Qt::ControlModifier;
    // Text sorts in pinyin order, as Chinese users expect of a list of names.
    const SqlDialect &d = m_ctx.db.dialect();
    const QString key = c.kind == ColumnInfo::Kind::Text ? d.pinyinOrder(d.quoteExactIdent(c.name)) : d.quoteExactIdent(c.name);
    // The next step is worked out from the title's current mark, but the edit is settled before
    // anything is applied.
    const SortStep step = NextSort(m_header->mark(logical), key, ctrlOnly);
    if (!settleEdit())
        return;
    try {
        model.setOrder(step.orderBy);
    } catch (const DbError &) {
        return; // a sort the engine refuses changes nothing
    }
    // The mark changes only after the engine took the new order, so title and rows stay in
    // agreement.
    m_header->setMark(logical, step.mark);
    afterRequery();
}

// Three cases in order: a non-blank document cell opens the document; the visible find bar, when
// set to take cell values, takes the cell; otherwise the record's first attachment opens.
void TfrmDBGrid::cellDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    GridViewModel &model = m_session->model();
    const QString text = model.displayText(index.row(), index.column());
    if (model.isDocumentColumn(index.column()) && !text.trimmed().isEmpty()) {
        // The document is looked for in the program folder and then the user data folder.
        OpenDocument(text, {AppPaths::programDir(), AppPaths::userDataDir()}, m_ctx.prompter,
                     [](const QUrl &url) { return QDesktopServices::openUrl(url); });
        return;
    }
    if (m_findBar->isVisible() && m_findBar->takeCellValue() && !model.isCalcColumn(index.column())) {
        m_findBar->takeCell(model.fieldAt(index.column()), text);
        return;
    }
    m_blobs->openFirstAttachment();
}

void TfrmDBGrid::enterPressed()
{
    GridViewModel &model = m_session->model();
    const QModelIndex at = m_table->currentIndex();
    if (!at.isValid())
        return;
    // With the enter mode on, Enter walks across the shown columns, then wraps to the next record.
    if (action("popEnterMode")->isChecked()) {
        // Next shown column; from the last one, the first column of the next record.
        if (const int next = m_header->nextShown(at.column()); next >= 0) {
            m_table->setCurrentIndex(model.index(at.row(), next));
            return;
        }
        moveTo(at.row() + 1);
        // moveTo does nothing on the last row, so the column is reset only when the cursor really
        // moved down; nextShown(-1) gives the first shown column.
        if (m_table->currentIndex().row() == at.row() + 1)
            m_table->setCurrentIndex(model.index(at.row() + 1, m_header->nextShown(-1)));
        return;
    }
    moveTo(at.row() + 1);
}

bool TfrmDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Return and Enter are taken; the event is swallowed so the view does not handle it
        // too.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) { // an open editor takes its own keys
            enterPressed();
            return true;
        }
    }
    // Recorded on press so headerClicked, which gets no event, knows which keys were held.
    if (watched == m_header->viewport() && event->type() == QEvent::MouseButtonPress)
        m_titleClickModifiers = static_cast<QMouseEvent *>(event)->modifiers();
    if (watched == m_table->viewport() && event->type() == QEvent::ToolTip) {
        // The hint is built when asked for, not on every move.
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), recordHint(), m_table);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmDBGrid::activated()
{
    // Activation before open() has nothing to reload.
    if (!m_opened)
        return;
    // In special mode the rules and rights are not set up again.
    if (!m_session->specialMode()) {
        setUpRules();
        applyRights();
    }
    // The first activation follows the opening: what the window shows is fresh.
    if (!m_activatedBefore) {
        m_activatedBefore = true;
        recordChanged();
        return;
    }
    // Every later activation re-reads, as other windows may have changed the records.
    reloadShown();
}

void TfrmDBGrid::reloadShown()
{
    // A pending edit stays with the user, on the records as they were read.
    if (m_session->records().state() != RecordSet::State::Browse) {
        recordChanged();
        return;
    }
    try {
        // A failed refresh is reported, but the tree, the school list and the footers are still
        // rebuilt.
        m_session->model().refresh();
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    m_classPane->rebuild();
    if (m_school)
        m_school->reload();
    afterRequery();
}

void TfrmDBGrid::closeEvent(QCloseEvent *event)
{
    // A new record is not saved behind the user's back: closing asks to save, discard or
    // stay. An edit of a saved record is saved through the rules, as on leaving it.
    if (!settleEdit(m_session->records().state() == RecordSet::State::Insert)) {
        event->ignore();
        return;
    }
    // The layout is saved, and status panel 3 cleared, only when the window really closes.
    saveLayout();
    Q_EMIT statusText(3, QString());
    event->accept();
}

void TfrmDBGrid::bindCommands()
{
    // Ties each shell record command to the grid action of that name; the picture and attachment
    // commands below use the actions of the blob commands.
    const std::pair<RecordCommand, const char *> commands[] = {
        {RecordCommand::First, "popFirst"},         {RecordCommand::Prior, "popPrior"},
        {RecordCommand::Next, "popNext"},           {RecordCommand::Last, "popLast"},
        {RecordCommand::Add, "popAdd"},             {RecordCommand::Insert, "popInsert"},
        {RecordCommand::Delete, "popDelete"},       {RecordCommand::MultiDelete, "popMultiDelete"},
        {RecordCommand::AddCopy, "popAddCopy"},     {RecordCommand::InsertCopy, "popInsertCopy"},
        {RecordCommand::MultiCopy, "popMultiCopy"}, {RecordCommand::Clear, "popClear"},
        {RecordCommand::Refresh, "actRefresh"},     {RecordCommand::FilterFind, "actFilter"},
        {RecordCommand::GroupView, "actGroup"},     {RecordCommand::EnterMode, "popEnterMode"},
        {RecordCommand::Carry, "popCarry"},         {RecordCommand::PrintPreview, "popPreview"},
        {RecordCommand::Print, "popTablePrint"},    {RecordCommand::PrintSetup, "popPrintSetup"},
        {RecordCommand::Export, "popExport"},
        {RecordCommand::ImportAppend, "popImportAppend"}, {RecordCommand::ImportInsert, "popImportInsert"},
    };
    for (const auto &[command, name] : commands)
        bindCommand(command, action(QString::fromLatin1(name)));
    const std::pair<RecordCommand, const char *> files[] = {
        {RecordCommand::InsertPicture, "popInsertPicture"},       {RecordCommand::ClearPicture, "popClearPicture"},
        {RecordCommand::InsertAttachment, "popInsertAttachment"}, {RecordCommand::OpenAttachment, "popOpenAttachment"},
        {RecordCommand::DeleteAttachment, "popDeleteAttachment"},
    };
    for (const auto &[command, name] : files)
        bindCommand(command, m_blobs->action(QString::fromLatin1(name)));
}

bool TfrmDBGrid::settle(SettleChoice choice)
{
    // Discard drops the pending edit without asking; every other choice settles it as leaving the
    // record would.
    if (choice == SettleChoice::Discard) {
        cancelEdit();
        return true;
    }
    return settleEdit();
}

RightsRecord TfrmDBGrid::rights() const
{
    return m_session->rules().windowRights();
}

RecordSource TfrmDBGrid::recordSource() const
{
    const GridResource &g = m_session->resource();
    // Holds pointers to the session's rules and records, which are valid only while this window's
    // session exists.
    return {g.id, g.title, g.table, m_session->current(), m_session->dictionaryKey(), &m_session->rules(),
            &m_session->records()};
}

bool TfrmDBGrid::showQuery(const Condition &condition, const QString &orderBy, QString *error)
{
    if (!settleEdit())
        return false;
    // The query takes the place of a retrieval; the rows it cannot read are not shown.
    const Condition before = m_session->filter(GridSession::FilterLayer::Query);
    const QString order = m_session->records().orderBy();
    try {
        m_session->setFilter(GridSession::FilterLayer::Query, condition);
        m_session->model().setOrder(orderBy);
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        // Restores the earlier rows; if that fails too, the error is swallowed and the grid is
        // left as read.
        try {
            m_session->setFilter(GridSession::FilterLayer::Query, before);
            m_session->model().setOrder(order);
        } catch (const DbError &) {
            // The rows as they were could not be read either: the grid shows empty cells.
        }
        afterRequery();
        return false;
    }
    // Only a non-empty condition or order counts as a shown query; an empty pair returns the grid
    // to its plain rows.
    m_queryShown = !condition.isEmpty() || !orderBy.isEmpty();
    afterRequery();
    // The shell is told of the change only when the query succeeded.
    notifyStateChanged();
    return true;
}

bool TfrmDBGrid::showRow(int row)
{
    RecordSet &rs = m_session->records();
    if (row < 0 || row >= rs.rowCount())
        return false;
    // Staying on the current row needs no settling; another row does.
    if (row != rs.currentRow() && !settleEdit())
        return false;
    if (!rs.seek(row))
        return false;
    // The record is sought before the cursor moves, and m_moving stops currentRowChanged from
    // seeking again, so recordChanged runs once.
    m_moving = true;
    m_table->setCurrentIndex(m_session->model().index(row, qMax(0, m_table->currentIndex().column())));
    m_moving = false;
    recordChanged();
    return true;
}

bool TfrmDBGrid::setCurrentValue(const QString &field, const QVariant &value, QString *error)
{
    GridViewModel &m = m_session->model();
    const int row = m_session->records().currentRow();
    const int column = m.columnOf(field);
    QString reason;
    // The model reports why setData refused through its failed signal; the connection lasts only
    // for this call, as the lambda captures a local by reference.
    const QMetaObject::Connection told = connect(&m, &GridViewModel::failed, this, [&reason](const QString &t) { reason = t; });
    // Nothing is written outside edit mode, without a current record or for an unknown field.
    const bool taken = m_editMode && row >= 0 && column >= 0 && m.setData(m.index(row, column), value);
    disconnect(told);
    if (!taken && error)
        *error = reason.isEmpty() ? QStringLiteral("数据浏览状态，不能更改数据！") : reason;
    return taken;
}

} // namespace vek

namespace vek {

GridPrinting &TfrmDBGrid::printing()
{
    // Created on the first print command, with the title and cell fonts the grid has at that
    // moment.
    if (!m_printing)
        m_printing = std::make_unique<GridPrinting>(m_ctx.ini, resourceTitle(), m_header->font(), m_table->font());
    return *m_printing;
}

bool TfrmDBGrid::mayUse(Right right)
{
    // requireRight throws RecordRefused when the right is missing; the rules already showed the
    // message, so only false is returned.
    try {
        m_session->rules().requireRight(right);
        return true;
    } catch (const RecordRefused &) {
        return false; // said by the rules
    }
}

void TfrmDBGrid::printPreview()
{
    if (!mayUse(Right::Print))
        return;
    // Every record is printed: wait for the keys read in the background.
    m_session->waitLoaded();
    ModelReportSource source(m_table->model(), reportColumns());
    source.setOpenCheck([this] { return m_session->records().isOpen(); });
    // With no current cell the index row is -1, so the report starts at row 0.
    source.setCurrentRow(qMax(0, m_table->currentIndex().row()));
    TDBExpress report;
    printing().configure(report, *m_table, m_rowLines, m_columnLines);
    report.setSource(&source);
    TfrmPreviewDbGrid::Preview(report, m_ctx.prompter, this);
}

void TfrmDBGrid::printSetUp()
{
    // The print set-up also needs the print right.
    if (mayUse(Right::Print))
        printing().setUp(m_ctx.prompter, this);
}

} // namespace vek

// The commands of a grid window: moving, sorting, refreshing, keys and double-clicks,
// and what the shell asks of it as a record window.
#include "TfrmDBGrid.h"

#include "ClassificationPane.h"
#include "FindBarWidget.h"
#include "MultiLevelHeaderView.h"
#include "SchoolPanel.h"

#include "grid/DocumentLink.h"
#include "grid/RecordHint.h"
#include "platform/AppPaths.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"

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

void TfrmDBGrid::moveTo(int row)
{
    GridViewModel &model = m_session->model();
    if (row < 0 || row >= model.rowCount())
        return;
    const int column = m_table->currentIndex().isValid() ? m_table->currentIndex().column() : qMax(0, m_header->logicalIndex(0));
    m_table->setCurrentIndex(model.index(row, column));
    m_table->scrollTo(model.index(row, column));
}

void TfrmDBGrid::currentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (m_moving || !current.isValid())
        return;
    RecordSet &rs = m_session->records();
    const bool editing = rs.state() == RecordSet::State::Edit || rs.state() == RecordSet::State::Insert;
    if (editing) {
        const int editRow = rs.state() == RecordSet::State::Insert ? rs.rowCount() : rs.currentRow();
        if (current.row() == editRow)
            return;
        if (!settleEdit()) {
            // The user stays on the record being edited. A click selects its row after
            // this, so the cursor and the highlight are put back once it is done too.
            const QModelIndex back = m_session->model().index(editRow, previous.isValid() ? previous.column() : 0);
            auto stay = [this, back = QPersistentModelIndex(back)] {
                m_moving = true;
                m_table->selectionModel()->setCurrentIndex(back, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                m_moving = false;
            };
            stay();
            QMetaObject::invokeMethod(this, stay, Qt::QueuedConnection);
            return;
        }
    }
    if (current.row() < rs.rowCount()) {
        try {
            rs.seek(current.row());
        } catch (const DbError &) {
            return;
        }
    }
    recordChanged();
}

void TfrmDBGrid::refreshDisplay()
{
    if (!settleEdit())
        return;
    try {
        m_session->model().refresh();
        m_classPane->rebuild();
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    afterRequery();
}

void TfrmDBGrid::toggleFindBar()
{
    m_findBar->setVisible(!m_findBar->isVisible());
    action("actFilter")->setChecked(m_findBar->isVisible());
}

void TfrmDBGrid::headerClicked(int logical)
{
    GridViewModel &model = m_session->model();
    if (logical < 0 || model.isCalcColumn(logical))
        return;
    const ColumnInfo &c = m_session->records().columns().at(logical);
    if (c.kind == ColumnInfo::Kind::Blob || c.kind == ColumnInfo::Kind::Memo)
        return;
    const bool ctrlOnly = m_titleClickModifiers == Qt::ControlModifier;
    // Text sorts in pinyin order, as Chinese users expect of a list of names.
    const SqlDialect &d = m_ctx.db.dialect();
    const QString key = c.kind == ColumnInfo::Kind::Text ? d.pinyinOrder(d.quoteExactIdent(c.name)) : d.quoteExactIdent(c.name);
    const SortStep step = NextSort(m_header->mark(logical), key, ctrlOnly);
    if (!settleEdit())
        return;
    try {
        model.setOrder(step.orderBy);
    } catch (const DbError &) {
        return; // a sort the engine refuses changes nothing
    }
    m_header->setMark(logical, step.mark);
    afterRequery();
}

void TfrmDBGrid::cellDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    GridViewModel &model = m_session->model();
    const QString text = model.displayText(index.row(), index.column());
    if (model.isDocumentColumn(index.column()) && !text.trimmed().isEmpty()) {
        const QUrl url = DocumentTarget(text, {AppPaths::programDir(), AppPaths::userDataDir()});
        if (!url.isValid())
            m_ctx.prompter.error(QStringLiteral("文件不存在：") + text.trimmed());
        else if (!QDesktopServices::openUrl(url))
            m_ctx.prompter.error(QStringLiteral("无法打开：") + text.trimmed());
        return;
    }
    if (m_findBar->isVisible() && m_findBar->takeCellValue() && !model.isCalcColumn(index.column()))
        m_findBar->takeCell(model.fieldAt(index.column()), text);
}

void TfrmDBGrid::enterPressed()
{
    GridViewModel &model = m_session->model();
    const QModelIndex at = m_table->currentIndex();
    if (!at.isValid())
        return;
    if (action("popEnterMode")->isChecked()) {
        // Next shown column; from the last one, the first column of the next record.
        if (const int next = m_header->nextShown(at.column()); next >= 0) {
            m_table->setCurrentIndex(model.index(at.row(), next));
            return;
        }
        moveTo(at.row() + 1);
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
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) { // an open editor takes its own keys
            enterPressed();
            return true;
        }
    }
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
    if (!m_opened)
        return;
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
    saveLayout();
    Q_EMIT statusText(3, QString());
    event->accept();
}

void TfrmDBGrid::bindCommands()
{
    const std::pair<RecordCommand, const char *> commands[] = {
        {RecordCommand::First, "popFirst"},         {RecordCommand::Prior, "popPrior"},
        {RecordCommand::Next, "popNext"},           {RecordCommand::Last, "popLast"},
        {RecordCommand::Add, "popAdd"},             {RecordCommand::Insert, "popInsert"},
        {RecordCommand::Delete, "popDelete"},       {RecordCommand::MultiDelete, "popMultiDelete"},
        {RecordCommand::AddCopy, "popAddCopy"},     {RecordCommand::InsertCopy, "popInsertCopy"},
        {RecordCommand::MultiCopy, "popMultiCopy"}, {RecordCommand::Clear, "popClear"},
        {RecordCommand::Refresh, "actRefresh"},     {RecordCommand::FilterFind, "actFilter"},
        {RecordCommand::GroupView, "actGroup"},     {RecordCommand::EnterMode, "popEnterMode"},
        {RecordCommand::Carry, "popCarry"},
    };
    for (const auto &[command, name] : commands)
        bindCommand(command, action(QString::fromLatin1(name)));
}

bool TfrmDBGrid::settle(SettleChoice choice)
{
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

} // namespace vek

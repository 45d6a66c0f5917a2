// Opening a grid window: columns, classification, rights, and what follows a requery.
#include "TfrmDBGrid.h"

#include "detail/ui/DetailArea.h"

#include "ClassificationPane.h"
#include "FindBarWidget.h"
#include "FooterView.h"
#include "GridCellDelegate.h"
#include "MultiLevelHeaderView.h"

#include "dictionary/FieldDictionary.h"
#include "grid/RecordHint.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>

namespace vek {

// The session's signals are connected before m_session->open(), so signals it emits from then on
// reach this window. Columns must exist before the selection model's currentRowChanged is
// connected. Exactly one of three layouts is set up: birthday mode, school mode or the
// classification tree. m_opened is set before the first afterRequery; saveLayout writes nothing
// until then.
void TfrmDBGrid::open()
{
    connect(m_session.get(), &GridSession::keysLoaded, this, &TfrmDBGrid::keysArrived);
    connect(m_session.get(), &GridSession::footersReady, this, [this] {
        m_footerValues = m_session->footerValues();
        showFooters();
    });
    connect(m_session.get(), &GridSession::classTreeReady, this, [this] { m_classSetUpPending = false; });
    connect(m_classPane, &ClassificationPane::buildFailed, this, &TfrmDBGrid::classTreeFailed);
    // Read errors of the table model are shown through reportFailure.
    connect(&m_session->model(), &GridTableModel::readFailed, this, &TfrmDBGrid::reportFailure);
    m_session->open();
    m_findBar->refillFields();
    m_classPane->refillFieldList();
    setUpRules();
    applyGridFonts();
    applyColumns();
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmDBGrid::currentRowChanged);
    if (m_session->birthdayField())
        setUpBirthdayMode();
    else if (m_session->school().kind != SchoolKind::None)
        setUpSchoolMode();
    else
        setUpClassification();
    applyRights();
    showCommandsOfResource();
    m_opened = true;
    afterRequery();
    buildDetails();
}

void TfrmDBGrid::buildDetails()
{
    const GridResource &r = m_session->resource();
    // Detail pages belong to the resources of the catalog, not to the special lists.
    if (r.browseMode || r.id <= 0 || m_session->specialMode())
        return;
    m_detailArea->build(r.id, &m_session->records());
}

// The detail command shows only for resources edited in a form. Statistics show only when the
// field dictionary has statistics fields for this resource, and they are never looked up in browse
// mode.
void TfrmDBGrid::showCommandsOfResource()
{
    const GridResource &r = m_session->resource();
    action("actDetail")->setVisible(r.formEditing);
    bool statistics = false;
    if (!r.browseMode) {
        FieldDictionary dict(m_ctx.db);
        statistics = dict.HasStatisticsFields(m_session->dictionaryKey());
    }
    action("actStatistics")->setVisible(statistics);
    // The settings say whether grids open with the find bar.
    if (!m_session->specialMode()) {
        // Special modes keep their find bar as it is; other grids follow the Navigator setting,
        // which defaults to hidden.
        const bool bar = m_ctx.ini.boolValue("vek2000", "Navigator", false);
        m_findBar->setVisible(bar);
        action("actFilter")->setChecked(bar);
    }
}

// Editability is applied again because the rules just read decide mayUpdate.
void TfrmDBGrid::setUpRules()
{
    m_session->setUpRules();
    applyEditable();
    // Rules that could not be read are not enforced: say so, once for each new failure.
    const QString error = m_session->rules().lastSetUpError();
    // A failure is warned about only when it differs from the one before. For example, the same
    // error twice gives one warning. A successful read stores an empty error, so a later failure
    // warns again.
    if (!error.isEmpty() && error != m_ruleSetUpError)
        m_ctx.prompter.warning(error);
    m_ruleSetUpError = error;
}

// Titles default to the field names, and non-calculated planned columns get the plan's title, or
// the field name when that title is empty. order lists model columns in plan order and skips
// fields the model lacks (-1). Each column is then moved to its plan position. For example, with
// order [3, 0], column 3 moves from visual 3 to 0, which shifts column 0 to visual 1, so it needs
// no move. restoreLayout runs after the widths, so a saved layout wins over the plan.
void TfrmDBGrid::applyColumns()
{
    const ColumnPlan &plan = m_session->buildColumns();
    GridViewModel &model = m_session->model();
    QStringList titles;
    for (int c = 0; c < model.fieldCount(); ++c)
        titles << model.fieldAt(c);
    m_delegate->clearPickLists();
    QList<int> order;
    for (const PlannedColumn &pc : plan.columns) {
        // Calculated columns are looked up by their index among calculated columns, the others by
        // field name.
        const int column = pc.calculated ? model.calcColumn(pc.calcIndex) : model.columnOf(pc.field);
        if (column < 0)
            continue;
        order << column;
        if (!pc.calculated && column < titles.size())
            titles[column] = pc.title.isEmpty() ? pc.field : pc.title;
        if (!pc.pickList.isEmpty())
            m_delegate->setPickList(column, pc.pickList);
    }
    model.setTitles(titles);
    m_header->setCentered(m_ctx.ini.boolValue("vek2000", "GridTitleAlign", false));
    // Columns the plan leaves out are hidden; the rest follow the plan's order.
    for (int c = 0; c < model.columnCount(); ++c)
        m_table->setColumnHidden(c, !order.contains(c));
    for (int i = 0; i < order.size(); ++i) {
        const int from = m_header->visualIndex(order[i]);
        if (from != i)
            m_header->moveSection(from, i);
    }
    for (const PlannedColumn &pc : plan.columns) {
        const int column = pc.calculated ? model.calcColumn(pc.calcIndex) : model.columnOf(pc.field);
        if (column >= 0)
            m_table->setColumnWidth(column, pc.width);
    }
    restoreLayout();
    m_header->updateGeometry();
    m_footer->setRows(plan.footerRowCount());
    QStringList remarks;
    if (!plan.remark.isEmpty())
        remarks << plan.remark;
    if (!plan.documentRemark.isEmpty())
        remarks << plan.documentRemark;
    // The plan's remark and the document remark are joined with two spaces; either one may be
    // missing.
    m_remark->setText(remarks.join(QStringLiteral("  ")));
}

// The tree starts hidden. The two reads of ClassDisplay, with the defaults true and then false,
// let it show only when the setting is stored as true and a first class field exists. A stored
// width of 10 or less falls back to 137.
void TfrmDBGrid::setUpClassification()
{
    IniFile &ini = m_ctx.ini;
    const QString section = m_session->resource().title;
    m_classPane->setVisible(false);
    if (!ini.boolValue(section, "ClassDisplay", true))
        return;
    const ClassFields f = m_session->classFields();
    if (!ini.boolValue(section, "ClassDisplay", false) || f.f1.isEmpty())
        return;
    // Marks the build as part of opening, so that classTreeFailed can turn the tree off.
    // classTreeReady clears the mark.
    m_classSetUpPending = true;
    m_classPane->build(f, m_session->resource().groupCounts);
    const int width = ini.intValue(section, "TreeviewWidth", 137);
    m_classPane->setFieldListVisible(f.f2.isEmpty());
    m_classPane->setVisible(true);
    m_splitter->setSizes({width > 10 ? width : 137, qMax(400, this->width() - width)});
}

void TfrmDBGrid::classTreeFailed(const QString &reason)
{
    // Only a failure while the tree is being set up turns it off. Later failures only show the
    // reason.
    if (m_classSetUpPending) {
        // The next opening shows no tree rather than failing again.
        m_classSetUpPending = false;
        m_ctx.ini.setBool(m_session->resource().title, "ClassDisplay", false);
        m_classPane->setVisible(false);
    }
    m_ctx.prompter.error(reason);
}

// Runs when background key loading ends: the actions and the count are refreshed, and the view is
// moved to the record set's row. The view keeps its current column, or uses the first visible one
// when no cell is current.
void TfrmDBGrid::keysArrived()
{
    recordChanged();
    // A record followed across a sort or a filter is found once every key is in.
    const int row = m_session->records().currentRow();
    if (row >= 0 && m_table->currentIndex().row() != row) {
        m_moving = true;
        const int column = m_table->currentIndex().isValid() ? m_table->currentIndex().column()
                                                             : qMax(0, m_header->logicalIndex(0));
        m_table->setCurrentIndex(m_session->model().index(row, column));
        m_moving = false;
    }
}

void TfrmDBGrid::applyRights()
{
    // The popup commands follow the rights. popEdit is first set with the copy commands, which
    // need both update and add, and then set again to need update alone.
    const bool update = m_session->mayUpdate();
    const bool add = m_session->rules().mayAdd();
    const bool remove = m_session->rules().mayDelete();
    action("actAdd")->setVisible(add);
    action("actModify")->setVisible(update);
    action("actDelete")->setVisible(remove);
    for (const char *name : {"popEdit", "popAddCopy", "popInsertCopy", "popMultiCopy", "popCarry"})
        action(QString::fromLatin1(name))->setEnabled(update && add);
    action("popEdit")->setEnabled(update);
    for (const char *name : {"popDelete", "popMultiDelete", "popClear"})
        action(QString::fromLatin1(name))->setEnabled(remove);
    for (const char *name : {"popAdd", "popInsert", "popImportAppend", "popImportInsert"})
        action(QString::fromLatin1(name))->setEnabled(add);
}

// Without footer rows, the stored values are cleared. Otherwise new values are requested, and the
// values taken here stay empty until footersReady delivers them and calls showFooters again.
void TfrmDBGrid::updateFooters()
{
    if (m_session->plan().footerRowCount() == 0)
        m_footerValues = {};
    else if (m_session->requestFooters())
        m_footerValues = m_session->footerValues(); // empty until the new values are in
    showFooters();
}

void TfrmDBGrid::showFooters()
{
    const ColumnPlan &plan = m_session->plan();
    m_footer->clearCells();
    if (plan.footerRowCount() == 0)
        return;
    GridViewModel &model = m_session->model();
    // FooterTexts gives one map for each footer row, from field name to text. Fields the model
    // does not have are skipped.
    const QList<QMap<QString, QString>> rows = FooterTexts(plan, m_footerValues);
    for (int row = 0; row < rows.size(); ++row) {
        for (auto it = rows[row].begin(); it != rows[row].end(); ++it) {
            if (const int column = model.columnOf(it.key()); column >= 0)
                m_footer->setCell(row, column, it.value());
        }
    }
    // The labels go into the column the user sees first, which the saved layout or a
    // drag may have changed, and never over a value of that column.
    const int firstLogical = m_header->nextShown(-1);
    for (const PlannedColumn &pc : plan.columns) {
        const int column = pc.calculated ? model.calcColumn(pc.calcIndex) : model.columnOf(pc.field);
        if (column != firstLogical)
            continue;
        const QStringList labels = FooterLabelsFor(plan, pc);
        for (int r = 0; r < labels.size(); ++r) {
            if (!labels[r].isEmpty())
                m_footer->setCell(r, firstLogical, labels[r]);
        }
    }
}

// After a requery, the footers and actions are refreshed and the view is put on the record set's
// current row, in the first visible column.
void TfrmDBGrid::afterRequery()
{
    updateFooters();
    recordChanged();
    RecordSet &rs = m_session->records();
    if (rs.currentRow() >= 0 && m_table->model()) {
        // m_moving is held true around the setCurrentIndex that the code makes itself.
        m_moving = true;
        const int column = qMax(0, m_header->logicalIndex(0));
        m_table->setCurrentIndex(m_session->model().index(rs.currentRow(), column));
        m_moving = false;
    }
}

void TfrmDBGrid::recordChanged()
{
    RecordSet &rs = m_session->records();
    // Delete and modify need at least one record. Print setup needs only the print right.
    const bool any = rs.rowCount() > 0;
    for (const char *name : {"actDelete", "actModify"})
        action(QString::fromLatin1(name))->setEnabled(any);
    // Printing needs records and the print right.
    const bool print = any && m_session->rules().rights().print;
    for (const char *name : {"actPrint", "popPreview", "popTablePrint"})
        action(QString::fromLatin1(name))->setEnabled(print);
    action("popPrintSetup")->setEnabled(m_session->rules().rights().print);
    action("popExport")->setEnabled(any && m_session->rules().rights().exportData);
    // The count shows once every key is in.
    const QString text = rs.countKnown() ? RecordCountLabel(m_session->resource().recordLabel, rs.rowCount())
                                         : RecordCountLabel(m_session->resource().recordLabel, 0).chopped(1);
    m_recordLabel->setText(text);
    if (m_detailArea)
        m_detailArea->masterChanged();
    // School mode does not send the count to status slot 3.
    if (!m_school)
        Q_EMIT statusText(3, text);
}

// Builds a hint from the title and text of each visible column, in the order the user sees them.
// The row comes from the view's current cell, or from the record set when no cell is current; with
// no row the hint is empty. Blob columns only say whether they have content. A '|' in a title
// becomes a space.
QString TfrmDBGrid::recordHint()
{
    RecordSet &rs = m_session->records();
    GridViewModel &model = m_session->model();
    const int row = m_table->currentIndex().isValid() ? m_table->currentIndex().row() : rs.currentRow();
    QList<QPair<QString, QString>> lines;
    if (row < 0)
        return {};
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (logical < 0 || m_table->isColumnHidden(logical))
            continue;
        const QString title = model.headerData(logical, Qt::Horizontal).toString().replace('|', ' ');
        if (!model.isCalcColumn(logical) && rs.columns().at(logical).kind == ColumnInfo::Kind::Blob)
            lines << qMakePair(title, PictureHintValue(!model.displayText(row, logical).isEmpty()));
        else
            lines << qMakePair(title, model.displayText(row, logical));
    }
    return RecordHintText(lines);
}

void TfrmDBGrid::saveLayout()
{
    if (!m_opened)
        return;
    // The header layout is stored under the window title; the alternate colors and the pane width
    // are stored under the resource title.
    m_ctx.ini.setValue(windowTitle(), "GridLayout", QString::fromLatin1(m_header->saveState().toBase64()));
    m_ctx.ini.setBool(m_session->resource().title, "GridColor", action("popAlternate")->isChecked());
    // The pane keeps the width the user gave it; a collapsed pane keeps the stored one.
    const int width = paneWidth();
    if (!m_school && width > 10)
        m_ctx.ini.setInt(m_session->resource().title, "TreeviewWidth", width);
}

// Nothing happens without a stored layout. A layout saved for a different column count is ignored,
// and if restoring changes the count, the header is reset. clearMarks runs whenever a layout was
// stored.
void TfrmDBGrid::restoreLayout()
{
    const QString stored = m_ctx.ini.value(windowTitle(), "GridLayout");
    if (stored.isEmpty())
        return;
    const QByteArray state = QByteArray::fromBase64(stored.toLatin1());
    // A layout saved for another set of columns would hide or misplace them.
    const int columns = m_session->model().columnCount();
    if (!state.isEmpty() && m_header->count() == columns) {
        m_header->restoreState(state);
        if (m_header->count() != columns)
            m_header->reset();
    }
    m_header->clearMarks();
}

} // namespace vek

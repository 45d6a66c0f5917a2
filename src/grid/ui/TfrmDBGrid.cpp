/*
 * Shows a resource's records in a grid window. A GridSession owns the records, rules and view
 * model, and RecordCommands acts on them for adding, editing and moving. The constructor builds
 * the commands, the widgets (tool bar, find bar, classification pane, table with its multi-level
 * header and delegate, footer, status labels and detail area), then the blob commands, the
 * actions, the popup menu and the command bindings, in that order. Actions are kept in m_actions
 * by object name. The window filters events of the table, its viewport and the header viewport,
 * and the destructor removes those filters and deletes the detail area and the table before the
 * other members go.
 */
#include "TfrmDBGrid.h"

#include "detail/ui/DetailArea.h"

#include "GridPrinting.h"

#include "grid/RecordCommands.h"

#include "ClassificationPane.h"
#include "FindBarWidget.h"
#include "FooterView.h"
#include "GridBlobCommands.h"
#include "GridCellDelegate.h"
#include "MultiLevelHeaderView.h"

#include "grid/PendingEdit.h"
#include "grid/RecordHint.h"
#include "platform/Clock.h"
#include "platform/DbError.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QCursor>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace vek {

TfrmDBGrid::TfrmDBGrid(AppContext &ctx, GridResource resource, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_session(std::make_unique<GridSession>(ctx, std::move(resource)))
{
    setObjectName(QStringLiteral("TfrmDBGrid"));
    // A resource without a title shows the generic caption.
    setWindowTitle(m_session->resource().title.isEmpty() ? QStringLiteral("应用表格") : m_session->resource().title);
    // The window deletes itself when it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    RecordCommands::View view;
    // These two hooks let RecordCommands start a new row and re-read the rows through the view
    // model.
    view.beginAppend = [this] { m_session->model().beginAppend(); };
    view.reload = [this] { m_session->model().refresh(); };
    m_commands = std::make_unique<RecordCommands>(ctx.db, ctx.prompter, m_session->records(), m_session->rules(), view);
    buildWidgets();
    GridBlobCommands::Hooks hooks;
    // A blob edit may start only with the update right and when RecordCommands manages to put the
    // current record into edit.
    hooks.beginEdit = [this] { return m_session->mayUpdate() && m_commands->edit(); };
    // Blobs are editable only in edit mode and with the update right.
    hooks.editable = [this] { return m_editMode && m_session->mayUpdate(); };
    hooks.changed = [this] { m_table->viewport()->update(); };
    // Created before buildPopupMenu, which takes the blob commands' file menu; the hooks reach
    // m_table only when they run.
    m_blobs = new GridBlobCommands(m_session->records(), ctx.prompter, this, hooks);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // Calculated columns have no field, so clicks on them go nowhere.
        if (index.isValid() && !m_session->model().isCalcColumn(index.column())) {
            m_blobs->cellClicked(m_session->model().fieldAt(index.column()), QCursor::pos());
            notifyStateChanged(); // the main menu's "文件操作" follows the field clicked
        }
    });
    // Actions come before the popup menu and the bindings, which look them up by name.
    buildActions();
    buildPopupMenu();
    bindCommands();
}

TfrmDBGrid::~TfrmDBGrid()
{
    // The filter must not see the events of a table being torn down.
    m_table->removeEventFilter(this);
    m_table->viewport()->removeEventFilter(this);
    m_header->viewport()->removeEventFilter(this);
    // The detail pages stop following records that go with the session.
    delete m_detailArea;
    m_detailArea = nullptr;
    // The table view goes before the model it shows.
    delete m_table;
    m_table = nullptr;
}

void TfrmDBGrid::buildWidgets()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolBar = new QToolBar(QStringLiteral("ToolBar2"), this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar2"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    column->addWidget(m_toolBar);

    m_findBar = new FindBarWidget(*m_session, this);
    m_findBar->setVisible(false);
    // The find bar and the pane call settleEdit, so a pending edit is settled or kept before they
    // read the rows again.
    m_findBar->setSettle([this] { return settleEdit(); });
    column->addWidget(m_findBar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("gridSplitter"));
    m_classPane = new ClassificationPane(*m_session, m_splitter);
    m_classPane->setSettle([this] { return settleEdit(); });
    m_classPane->setVisible(false);

    auto *right = new QWidget(m_splitter);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    m_tableRow = new QHBoxLayout;
    m_tableRow->setContentsMargins(0, 0, 0, 0);
    m_tableRow->setSpacing(0);
    // Brings a collapsed classification pane back; shown only while it is collapsed.
    m_showPane = new QToolButton(right);
    m_showPane->setObjectName(QStringLiteral("showClassPane"));
    m_showPane->setArrowType(Qt::RightArrow);
    m_showPane->setToolTip(QStringLiteral("显示分组"));
    m_showPane->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_showPane->setFixedWidth(14);
    m_showPane->setVisible(false);
    // The show-pane button sits left of the table in the same row.
    m_tableRow->addWidget(m_showPane);
    m_table = new QTableView(right);
    m_table->setObjectName(QStringLiteral("gridTable"));
    m_header = new MultiLevelHeaderView(m_table);
    m_table->setHorizontalHeader(m_header);
    m_table->setModel(&m_session->model());
    m_delegate = new GridCellDelegate(m_session->model(), m_table);
    m_table->setItemDelegate(m_delegate);
    // Whole rows are selected, and several at once, which the multi-row copy and delete work on.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Editing starts on a double click, the platform edit key or any typed key.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    // Rows are the font height plus 8 pixels tall, the same height as one header level.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // The delegate gets today's date from the clock.
    m_delegate->setToday(m_ctx.clock.today());
    m_table->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    m_header->viewport()->installEventFilter(this);
    m_tableRow->addWidget(m_table, 1);
    rightColumn->addLayout(m_tableRow, 1);
    m_footer = new FooterView(m_table, right);
    rightColumn->addWidget(m_footer);

    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(6, 2, 6, 2);
    m_recordLabel = new QLabel(right);
    m_recordLabel->setObjectName(QStringLiteral("recordLabel"));
    statusRow->addWidget(m_recordLabel);
    m_remark = new QLabel(right);
    m_remark->setContentsMargins(12, 0, 0, 0);
    m_remark->setObjectName(QStringLiteral("remarkLabel"));
    statusRow->addWidget(m_remark, 1);
    m_sortLabel = new QLabel(SortLabelText(), right);
    m_sortLabel->setToolTip(SortCancelHint());
    statusRow->addWidget(m_sortLabel);
    rightColumn->addLayout(statusRow);

    m_splitter->addWidget(m_classPane);
    m_splitter->addWidget(right);
    // Extra width goes to the table side, not to the pane.
    m_splitter->setStretchFactor(1, 1);
    // The detail pages go below the records, as tall as the user drags them.
    m_masterDetail = new QSplitter(Qt::Vertical, this);
    m_masterDetail->setObjectName(QStringLiteral("masterDetailSplitter"));
    m_masterDetail->addWidget(m_splitter);
    m_detailArea = new DetailArea(m_ctx, m_masterDetail);
    m_masterDetail->addWidget(m_detailArea);
    // The records and the detail pages share the height 3 to 2.
    m_masterDetail->setStretchFactor(0, 3);
    m_masterDetail->setStretchFactor(1, 2);
    column->addWidget(m_masterDetail, 1);

    connect(m_header, &QHeaderView::sectionClicked, this, &TfrmDBGrid::headerClicked);
    // A moved column moves its footer as well.
    connect(m_header, &QHeaderView::sectionMoved, this, &TfrmDBGrid::showFooters);
    connect(m_table, &QTableView::doubleClicked, this, &TfrmDBGrid::cellDoubleClicked);
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Edit is enabled according to the update right each time the menu opens.
        action("popEdit")->setEnabled(m_session->mayUpdate());
        m_popup->popup(m_table->viewport()->mapToGlobal(pos));
    });
    connect(m_findBar, &FindBarWidget::rowFound, this, &TfrmDBGrid::moveTo);
    // A find-bar filter and a chosen class node both end in afterRequery.
    connect(m_findBar, &FindBarWidget::filtered, this, &TfrmDBGrid::afterRequery);
    connect(m_classPane, &ClassificationPane::nodeSelected, this, &TfrmDBGrid::afterRequery);
    connect(m_classPane, &ClassificationPane::collapseRequested, this, &TfrmDBGrid::collapsePane);
    connect(m_showPane, &QToolButton::clicked, this, &TfrmDBGrid::restorePane);
    // The show button follows the user dragging the pane shut or open.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { m_showPane->setVisible(paneCollapsed()); });
    connect(&m_session->model(), &GridViewModel::failed, this, &TfrmDBGrid::reportFailure);
}

QAction *TfrmDBGrid::addAction(const QString &name, const QString &text, void (TfrmDBGrid::*slot)())
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    // With no slot, nothing is connected here; the caller connects a lambda instead.
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    // A later action with the same name replaces this one in the lookup; the QAction itself stays
    // a child of the window.
    m_actions.insert(name, a);
    return a;
}

void TfrmDBGrid::buildActions()
{
    // Commands not yet provided stay visible but disabled, and their tooltip says so.
    auto notYet = [](QAction *a) {
        a->setEnabled(false);
        a->setToolTip(a->text() + QStringLiteral("（尚未提供）"));
    };
    m_toolBar->addAction(addAction("actDetail", "详细"));
    // Connected now, so only enabling the action is needed once a record editor exists.
    connect(action("actDetail"), &QAction::triggered, this, [this] { editInForm(QStringLiteral("display")); });
    notYet(action("actDetail")); // until a record editor is given
    m_toolBar->addAction(addAction("actAdd", "添加"));
    connect(action("actAdd"), &QAction::triggered, this, [this] { addRecord(); });
    m_toolBar->addAction(addAction("actModify", "修改", &TfrmDBGrid::editRecord));
    m_toolBar->addAction(addAction("actDelete", "删除", &TfrmDBGrid::deleteRecord));
    m_toolBar->addAction(addAction("actRefresh", "刷新显示", &TfrmDBGrid::refreshDisplay));
    m_toolBar->addAction(addAction("actFilter", "筛选", &TfrmDBGrid::toggleFindBar));
    action("actFilter")->setCheckable(true);
    m_toolBar->addAction(addAction("actPrint", "打印", &TfrmDBGrid::printPreview));
    m_toolBar->addAction(addAction("actQuery", "查询", &TfrmDBGrid::toggleRetrieval));
    m_toolBar->addAction(addAction("actStatistics", "统计"));
    notYet(action("actStatistics"));
    m_toolBar->addAction(addAction("actGroup", "分组显示", &TfrmDBGrid::showClassDialog));
    m_toolBar->addAction(addAction("actView", "视图"));
    connect(action("actView"), &QAction::triggered, this, [this] { chooseView(); });
    m_toolBar->addAction(addAction("actClose", "关闭"));
    connect(action("actClose"), &QAction::triggered, this, [this] {
        // Inside an MDI subwindow the frame is closed, so the subwindow goes with the grid;
        // otherwise the grid closes itself.
        if (parentWidget() && parentWidget()->inherits("QMdiSubWindow"))
            parentWidget()->close();
        else
            close();
    });
}

void TfrmDBGrid::buildPopupMenu()
{
    auto notYet = [](QAction *a) {
        a->setEnabled(false);
        a->setToolTip(a->text() + QStringLiteral("（尚未提供）"));
    };
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("gridPopup"));
    m_popup->addAction(addAction("popAdd", "添加"));
    connect(action("popAdd"), &QAction::triggered, this, [this] { addRecord(); });
    m_popup->addAction(addAction("popInsert", "插入"));
    // Insert runs the same addRecord as Add.
    connect(action("popInsert"), &QAction::triggered, this, [this] { addRecord(); });
    m_popup->addAction(addAction("popAddCopy", "添加复制", &TfrmDBGrid::copyRecord));
    // Both copy entries run copyRecord.
    m_popup->addAction(addAction("popInsertCopy", "插入复制", &TfrmDBGrid::copyRecord));
    QMenu *multi = m_popup->addMenu(QStringLiteral("多行操作"));
    multi->setObjectName(QStringLiteral("popMulti"));
    multi->addAction(addAction("popMultiCopy", "添加复制", &TfrmDBGrid::copySelectedRows));
    multi->addAction(addAction("popMultiDelete", "多行删除", &TfrmDBGrid::deleteSelectedRows));
    m_popup->addAction(addAction("popDelete", "删除", &TfrmDBGrid::deleteRecord));
    m_popup->addMenu(m_blobs->fileMenu());
    m_popup->addAction(addAction("popClear", "清空记录", &TfrmDBGrid::clearRecords));
    m_popup->addAction(addAction("popSelectAll", "全选"));
    connect(action("popSelectAll"), &QAction::triggered, m_table, &QTableView::selectAll);
    m_popup->addAction(addAction("popReplace", "替换"));
    notYet(action("popReplace"));
    m_popup->addAction(addAction("popCarry", "携带"));
    action("popCarry")->setCheckable(true);
    // The check is passed straight to the commands, which start new records as a copy while it is
    // on.
    connect(action("popCarry"), &QAction::toggled, this, [this](bool on) { m_commands->setCarry(on); });
    m_popup->addAction(addAction("popEdit", "编辑", &TfrmDBGrid::editRecord));
    m_popup->addAction(addAction("popEnterMode", "回车方式"));
    action("popEnterMode")->setCheckable(true);
    // Enter mode starts checked.
    action("popEnterMode")->setChecked(true);
    for (const char *check : {"popEnterMode", "popCarry"})
        connect(action(QString::fromLatin1(check)), &QAction::toggled, this, [this] { notifyStateChanged(); });
    m_popup->addSeparator();
    m_popup->addAction(addAction("popFirst", "第一条"));
    connect(action("popFirst"), &QAction::triggered, this, [this] { moveTo(0); });
    m_popup->addAction(addAction("popPrior", "上一条"));
    connect(action("popPrior"), &QAction::triggered, this, [this] { moveTo(m_table->currentIndex().row() - 1); });
    m_popup->addAction(addAction("popNext", "下一条"));
    // With no current index the row is -1, so Next moves to row 0.
    connect(action("popNext"), &QAction::triggered, this, [this] { moveTo(m_table->currentIndex().row() + 1); });
    m_popup->addAction(addAction("popLast", "最后一条"));
    // An empty table gives -1.
    connect(action("popLast"), &QAction::triggered, this, [this] { moveTo(m_session->model().rowCount() - 1); });
    m_popup->addSeparator();
    QMenu *lines = m_popup->addMenu(QStringLiteral("网格线"));
    lines->addAction(addAction("popGridBoth", "水平/垂直网格线"));
    connect(action("popGridBoth"), &QAction::triggered, this, [this] { setGridLines(true, true); });
    lines->addAction(addAction("popGridHorizontal", "水平网格线"));
    connect(action("popGridHorizontal"), &QAction::triggered, this, [this] { setGridLines(true, false); });
    lines->addAction(addAction("popGridVertical", "垂直网格线"));
    connect(action("popGridVertical"), &QAction::triggered, this, [this] { setGridLines(false, true); });
    lines->addAction(addAction("popGridNone", "空网格线"));
    connect(action("popGridNone"), &QAction::triggered, this, [this] { setGridLines(false, false); });
    m_popup->addAction(addAction("popAlternate", "间隔行背景颜色"));
    action("popAlternate")->setCheckable(true);
    connect(action("popAlternate"), &QAction::toggled, this, [this](bool on) {
        m_delegate->setAlternateRows(on);
        m_table->viewport()->update();
    });
    // The choice is the resource's, kept from one opening to the next.
    action("popAlternate")->setChecked(m_ctx.ini.boolValue(m_session->resource().title, "GridColor", false));
    QMenu *skins = m_popup->addMenu(QStringLiteral("界面风格"));
    for (const char *skin : {"海洋蓝色", "银色XP", "橄榄绿XP", "苹果水晶"})
        notYet(skins->addAction(QString::fromUtf8(skin)));
    QMenu *import = m_popup->addMenu(QStringLiteral("导入数据"));
    import->setObjectName(QStringLiteral("popImport"));
    import->addAction(addAction("popImportAppend", "数据追加"));
    connect(action("popImportAppend"), &QAction::triggered, this, [this] { importData(false); });
    import->addAction(addAction("popImportInsert", "数据插入"));
    connect(action("popImportInsert"), &QAction::triggered, this, [this] { importData(true); });
    m_popup->addAction(addAction("popExport", "导出数据...", &TfrmDBGrid::exportData));
    m_popup->addAction(addAction("popTitleFont", "标题设置..."));
    connect(action("popTitleFont"), &QAction::triggered, this, [this] { chooseGridFont(GridFonts::Part::Titles); });
    m_popup->addAction(addAction("popCellFont", "内容设置..."));
    connect(action("popCellFont"), &QAction::triggered, this, [this] { chooseGridFont(GridFonts::Part::Cells); });
    m_popup->addAction(addAction("popPrintSetup", "打印设置...", &TfrmDBGrid::printSetUp));
    m_popup->addAction(addAction("popPreview", "打印预览", &TfrmDBGrid::printPreview));
    // The table printed is the one previewed: the pages are sent from the preview.
    m_popup->addAction(addAction("popTablePrint", "表格打印", &TfrmDBGrid::printPreview));
    // Attachments arrive with their own windows; the menu stays hidden until then.
    QMenu *files = m_popup->addMenu(QStringLiteral("文件操作"));
    // Hiding the submenu's own action hides its entry in the popup.
    files->menuAction()->setVisible(false);
}

bool TfrmDBGrid::paneCollapsed() const
{
    // The pane counts as collapsed when it is shown but the splitter gives it at most 1 pixel.
    return m_classPane->isVisible() && m_splitter->sizes().value(0) <= 1;
}

void TfrmDBGrid::collapsePane()
{
    // The width is remembered so restorePane can bring it back.
    m_lastPaneWidth = m_splitter->sizes().value(0);
    m_splitter->setSizes({0, m_splitter->width()}); // collapsed; the splitter still shows its handle
    m_showPane->setVisible(paneCollapsed());
}

void TfrmDBGrid::restorePane()
{
    // A remembered width of 9 pixels or less, such as 0 from collapsing a pane already shut,
    // restores to 180 instead.
    const int width = m_lastPaneWidth > 9 ? m_lastPaneWidth : 180;
    // The table keeps at least 1 pixel.
    m_splitter->setSizes({width, qMax(1, m_splitter->width() - width)});
    m_showPane->setVisible(false);
}

int TfrmDBGrid::paneWidth() const
{
    // A hidden pane counts as width 0.
    return m_classPane->isVisible() ? m_splitter->sizes().value(0) : 0;
}

void TfrmDBGrid::setGridLines(bool horizontal, bool vertical)
{
    m_rowLines = horizontal;
    m_columnLines = vertical;
    // Qt draws the grid only when both directions are on; a single direction is drawn by the
    // delegate, and with neither, no lines are drawn at all.
    m_table->setShowGrid(horizontal && vertical);
    m_delegate->setGridLines(horizontal && !vertical, vertical && !horizontal);
    m_table->viewport()->update();
}

void TfrmDBGrid::reportFailure(const QString &text)
{
    m_ctx.prompter.error(text);
}

QString TfrmDBGrid::recordLabelText() const
{
    return m_recordLabel->text();
}

QString TfrmDBGrid::remarkText() const
{
    return m_remark->text();
}

} // namespace vek

/*
 * Maintains the data dictionary table: a tree of record sets on the left and, on the right, a grid
 * over the rows of the chosen set plus an editing area for the current row. load fills the tree
 * (all rows, public rows, then each title) and opens the all-rows set; double-clicking a set calls
 * chooseSet, which may create it, and reopen refilters the grid. Moving the grid's current row
 * calls showRow, and the menu's edit and delete follow the enabled state of the set's delete
 * button.
 */
#include "TfrmDict.h"

#include "catalog/Catalog.h"
#include "dictionary/DictionarySets.h"
#include "grid/GridTableModel.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/TDModule.h"
#include "platform/ui/RowList.h"
#include "reports/ui/TablePrint.h"
#include "security/OperationLog.h"
#include "security/Permissions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

// Parallel to kTitles: the entry at index k of one names the column whose title is at index k of
// the other, and k is also that column's place in the grid.
const QStringList kFields = {QStringLiteral("EField"),       QStringLiteral("Type"),  QStringLiteral("FieldSize"),
                             QStringLiteral("DefaultValue"), QStringLiteral("Cfield"), QStringLiteral("TableName")};
const QStringList kTitles = {QStringLiteral("字段名称"), QStringLiteral("类型"),     QStringLiteral("大小"),
                             QStringLiteral("默认值"),   QStringLiteral("中文名称"), QStringLiteral("窗体名称")};

} // namespace

// Starts on the all-rows set, so the title bar has a name before load runs.
TfrmDict::TfrmDict(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx), m_set(DictionarySets::allRows())
{
    setObjectName(QStringLiteral("TfrmDict"));
    setWindowTitle(QStringLiteral("数据字典维护"));
    m_model = new GridTableModel(ctx.db, this);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setToolTip(QStringLiteral("双击选择"));
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { chooseSet(item->text(0)); });

    auto *right = new QWidget(this);
    auto *v = new QVBoxLayout(right);
    auto *titleRow = new QHBoxLayout;
    m_titleBar = new QLabel(QStringLiteral(" ") + m_set, right);
    m_titleBar->setObjectName(QStringLiteral("lblTitle"));
    titleRow->addWidget(m_titleBar, 1);
    m_delete = new QPushButton(QStringLiteral("删除"), right);
    m_delete->setObjectName(QStringLiteral("btnDeleteSet"));
    m_delete->setToolTip(QStringLiteral("删除当前记录集合"));
    titleRow->addWidget(m_delete);
    titleRow->addWidget(buildNavigator());
    v->addLayout(titleRow);
    m_grid = new QTableView(right);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(m_model);
    SetUpRowList(m_grid);
    v->addWidget(m_grid, 1);
    v->addWidget(buildEditor());

    auto *split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 720});
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(buildMenu());
    layout->addWidget(split);
    resize(960, 680);

    connect(m_delete, &QPushButton::clicked, this, &TfrmDict::deleteSet);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showRow(current.row()); });
}

bool TfrmDict::load()
{
    try {
        // Declining to rebuild a missing dictionary table ends load with false, so no window is
        // shown.
        if (!m_ctx.db.tableExists(CatalogName(CatalogTable::Dict))) {
            if (!m_ctx.prompter.confirm(QStringLiteral("数据字典文件不存在,重建吗")))
                return false;
            CreateCatalogTable(m_ctx.db, CatalogTable::Dict);
        }
        const QStringList titles = DictionarySets(m_ctx.db, m_ctx.user).titles();
        auto *all = new QTreeWidgetItem(m_tree, {DictionarySets::allRows()});
        new QTreeWidgetItem(m_tree, {DictionarySets::publicRows()});
        for (const QString &t : titles)
            new QTreeWidgetItem(m_tree, {t});
        // The tree's current item is all rows, matching m_set from the constructor.
        m_tree->setCurrentItem(all);
        reopen();
        WriteLogEntry(m_ctx, LogKind::Enter, LogTitle::Dictionary);
    } catch (const VekError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    return true;
}

void TfrmDict::reopen(int row)
{
    const DictionarySets::Filter f = DictionarySets::filter(m_set);
    // Opens usys_dict narrowed by the set's filter condition and its bound values.
    m_model->open(QStringLiteral("usys_dict"), {}, f.condition, f.binds, QStringLiteral("id"));
    // Only the row table's six columns show; the editing area shows the rest.
    QStringList titles;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString name = m_model->records().columns().at(c).name;
        // Names match case-insensitively: a column named efield gets 字段名称, while a column such as
        // Remark keeps its own name as title and is hidden.
        int i = -1;
        for (int k = 0; k < kFields.size(); ++k)
            if (kFields.at(k).compare(name, Qt::CaseInsensitive) == 0)
                i = k;
        titles << (i >= 0 ? kTitles.at(i) : name);
        m_grid->setColumnHidden(c, i < 0);
    }
    m_model->setTitles(titles);
    // In the order the row table shows them, whatever the table's own order.
    QHeaderView *header = m_grid->horizontalHeader();
    // Moving the fields in k order puts each at visual index k; a later move only shifts sections
    // at or right of its target, so the ones already placed stay put.
    for (int k = 0; k < kFields.size(); ++k) {
        const int logical = m_model->records().columnIndex(kFields.at(k));
        if (logical >= 0)
            header->moveSection(header->visualIndex(logical), k);
    }
    const int last = m_model->rowCount() - 1;
    // Clamps to the last row: asking for row 7 with 5 rows selects row 4; with no rows last is -1,
    // nothing is selected and showRow gets -1.
    row = std::min(row, last);
    if (row >= 0)
        m_grid->setCurrentIndex(m_model->index(row, m_model->records().columnIndex(QStringLiteral("EField"))));
    showRow(row);
}

void TfrmDict::chooseSet(const QString &name)
{
    m_set = name;
    m_titleBar->setText(QStringLiteral(" ") + name);
    m_titleBar->setToolTip(name);
    DictionarySets sets(m_ctx.db, m_ctx.user);
    try {
        // The all-rows and public sets are never created; any other name with no rows is created
        // only if the user agrees, otherwise the empty set is just shown.
        if (name != DictionarySets::allRows() && name != DictionarySets::publicRows() && sets.count(name) == 0
            && m_ctx.prompter.confirm(QStringLiteral("数据字典中,不存在《") + name + QStringLiteral("》的信息,要创建吗?"))) {
            sets.createRows(name);
            WriteLogEntry(m_ctx, LogKind::Define, LogTitle::dictionaryDefined(name));
        }
        reopen();
    } catch (const PermissionDenied &e) {
        m_ctx.prompter.warning(e.text());
    } catch (const VekError &e) {
        m_ctx.prompter.error(e.message());
    }
    m_grid->setFocus();
}

void TfrmDict::deleteSet()
{
    if (!m_ctx.prompter.confirmDestructive(QStringLiteral("是否确定要删除[") + m_set + QStringLiteral("]的数据集合?")))
        return;
    try {
        // The set is logged as deleted only after the deletion returned, then the grid is
        // refiltered.
        DictionarySets(m_ctx.db, m_ctx.user).deleteSet(m_set);
        WriteLogEntry(m_ctx, LogKind::Delete, LogTitle::dictionaryDefined(m_set));
        reopen();
    } catch (const PermissionDenied &e) {
        m_ctx.prompter.warning(e.text());
    } catch (const VekError &e) {
        m_ctx.prompter.error(e.message());
    }
}

QWidget *TfrmDict::buildMenu()
{
    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    auto add = [&](const char *name, const char *text, const char *hint, auto slot) {
        QAction *a = file->addAction(QString::fromUtf8(text), this, slot);
        a->setObjectName(QLatin1String(name));
        a->setStatusTip(QString::fromUtf8(hint));
        return a;
    };
    add("actPrint", "打印(&P)", "打印预览及打印", [this] { print(); });
    QAction *edit = add("actEdit", "编辑(&E)", "编辑状态切换", [this] { saveAndReread(); });
    QAction *del = add("actDeleteSet", "删除(&D)", "删除当前集合", [this] { deleteSet(); });
    file->addSeparator();
    add("actExit", "退出(&E)", "退出数据字典窗口", [this] { accept(); });
    // Both follow the set button: what it may not do, they may not either.
    connect(file, &QMenu::aboutToShow, this, [this, edit, del] {
        edit->setEnabled(m_delete->isEnabled());
        del->setEnabled(m_delete->isEnabled());
    });
    return bar;
}

void TfrmDict::print()
{
    TablePrint job(*m_grid);
    job.report().setTitle(windowTitle() + QStringLiteral(" - ") + m_set);
    job.report().setTitleFont(TDBExpress::songFont(16, true));
    job.preview(m_ctx.prompter, this);
}

void TfrmDict::saveAndReread()
{
    // Does nothing while the button is disabled or when the row could not be saved; reopening at
    // m_row rereads the table and keeps that row position, clamped as reopen does.
    if (!m_delete->isEnabled() || !saveRow())
        return;
    try {
        reopen(m_row);
    } catch (const VekError &e) {
        m_ctx.prompter.error(e.message());
    }
}

void ShowDictionaryWindow(AppContext &ctx, QWidget *parent)
{
    TfrmDict dlg(ctx, parent);
    // The window opens only when load succeeded.
    if (dlg.load())
        dlg.exec();
}

} // namespace vek

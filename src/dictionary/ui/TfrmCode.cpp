/*
 * Shows one tab per lookup table of a resource, each a QTableView over a GridViewModel, with a
 * navigator toolbar, export and print buttons and a record-count line. load asks ChoiceLists for
 * the tables and addPage builds each grid; every command works on the page currently shown through
 * currentGrid and currentModel. Pending edits go through postRow before appending, exporting,
 * printing or moving to another row, and a refused edit stops the command. The count line is
 * refreshed on page switches and on the model's insert, remove and reset signals.
 */
#include "TfrmCode.h"

#include "dictionary/ChoiceLists.h"
#include "grid/GridViewModel.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/ui/RowList.h"
#include "reports/TableExport.h"
#include "reports/ui/TablePrint.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace vek {

TfrmCode::TfrmCode(AppContext &ctx, const QString &title, QWidget *parent) : QDialog(parent), m_ctx(ctx), m_title(title)
{
    setObjectName(QStringLiteral("TfrmCode"));
    setWindowTitle(title + QStringLiteral("-代码表维护"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pages"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildBar());
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_status);
    resize(720, 480);
    // Leaving a page keeps what was typed on it.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { updateCount(); });
}

QWidget *TfrmCode::buildBar()
{
    auto *bar = new QWidget(this);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    auto *nav = new QToolBar(bar);
    nav->setObjectName(QStringLiteral("navigator"));
    nav->setToolTip(QStringLiteral("数据管理"));
    auto add = [&](const char *name, const char *text, auto slot) {
        QAction *a = nav->addAction(QString::fromUtf8(text), this, slot);
        a->setObjectName(QLatin1String(name));
    };
    auto move = [this](int to) {
        // Out-of-range targets are ignored, so 上一条 on row 0 (target -1) and 下一条 on the last row do
        // nothing; with no current row, currentIndex gives row -1 and column -1, so 下一条 lands on
        // row 0 and the column falls back to 0.
        if (QTableView *g = currentGrid(); g && to >= 0 && to < g->model()->rowCount())
            g->setCurrentIndex(g->model()->index(to, std::max(0, g->currentIndex().column())));
    };
    add("navFirst", "第一条", [move] { move(0); });
    add("navPrior", "上一条", [this, move] { if (currentGrid()) move(currentGrid()->currentIndex().row() - 1); });
    add("navNext", "下一条", [this, move] { if (currentGrid()) move(currentGrid()->currentIndex().row() + 1); });
    add("navLast", "最后一条", [this, move] { if (currentGrid()) move(currentGrid()->model()->rowCount() - 1); });
    add("navInsert", "增加", [this] { appendRow(); });
    add("navDelete", "删除", [this] { deleteRow(); });
    add("navPost", "确认", [this] { postRow(); });
    add("navCancel", "取消", [this] { cancelRow(); });
    h->addWidget(nav, 1);
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), bar);
        b->setObjectName(QLatin1String(name));
        h->addWidget(b);
        return b;
    };
    connect(button("btnExcel", "Excel"), &QPushButton::clicked, this, &TfrmCode::exportExcel);
    connect(button("btnPrint", "打印"), &QPushButton::clicked, this, &TfrmCode::print);
    connect(button("btnClose", "关闭"), &QPushButton::clicked, this, &QDialog::accept);
    return bar;
}

bool TfrmCode::load()
{
    QList<ChoiceLists::CodeTable> tables;
    QStringList missing;
    try {
        tables = ChoiceLists(m_ctx.db).codeTables(m_title, &missing);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    // Missing tables are only reported; the tables that exist still get pages.
    if (!missing.isEmpty())
        m_ctx.prompter.warning(QStringLiteral("以下代码表不存在：\n") + missing.join(QLatin1Char('\n')));
    for (const ChoiceLists::CodeTable &t : std::as_const(tables))
        addPage(t.field, t.table);
    updateCount();
    return true;
}

void TfrmCode::addPage(const QString &field, const QString &table)
{
    auto *grid = new QTableView(m_tabs);
    grid->setObjectName(QStringLiteral("grid"));
    auto *model = new GridViewModel(m_ctx.db, grid);
    try {
        // On failure the grid is deleted, taking its child model with it, and no tab is added, so
        // every tab holds a grid whose model opened.
        model->open(table);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        delete grid;
        return;
    }
    // The grid can be edited only when the record set allows writes.
    model->setEditable(!model->records().readOnly());
    grid->setModel(model);
    grid->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: #FFFBF0; }"));
    connect(model, &GridViewModel::failed, this, [this](const QString &text) { m_ctx.prompter.error(text); });
    // Moving to another row saves the row left, as a grid does.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, model](const QModelIndex &now, const QModelIndex &before) {
                // Only a real row change with an unsaved edit posts; moving between columns of one
                // row, or leaving a row in Browse state, does nothing.
                if (now.row() != before.row() && model->records().state() != RecordSet::State::Browse)
                    postRow();
            });
    connect(model, &QAbstractItemModel::rowsInserted, this, &TfrmCode::updateCount);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TfrmCode::updateCount);
    connect(model, &QAbstractItemModel::modelReset, this, &TfrmCode::updateCount);
    m_tabs->addTab(grid, field);
}

QTableView *TfrmCode::currentGrid() const
{
    return qobject_cast<QTableView *>(m_tabs->currentWidget());
}

GridViewModel *TfrmCode::currentModel() const
{
    QTableView *g = currentGrid();
    // Every tab comes from addPage with a GridViewModel, which is what this static_cast relies on.
    return g ? static_cast<GridViewModel *>(g->model()) : nullptr;
}

QString TfrmCode::statusText() const
{
    return m_status->text();
}

void TfrmCode::updateCount()
{
    GridViewModel *m = currentModel();
    m_status->setText(m ? QStringLiteral("记录数：%1").arg(m->rowCount()) : QString());
}

void TfrmCode::appendRow()
{
    GridViewModel *m = currentModel();
    // The pending edit is posted first; if it is refused the new row is not started.
    if (!m || !postRow())
        return;
    try {
        m->beginAppend();
    } catch (const VekError &e) {
        m_ctx.prompter.error(e.message());
        return;
    }
    // Selects the last row and gives the grid focus so typing goes straight into it.
    currentGrid()->setCurrentIndex(m->index(m->rowCount() - 1, 0));
    currentGrid()->setFocus();
}

bool TfrmCode::postRow()
{
    GridViewModel *m = currentModel();
    // With no page there is nothing to post, which counts as success so callers carry on.
    if (!m)
        return true;
    try {
        m->endEditing(true);
    } catch (const VekError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    updateCount();
    return true;
}

void TfrmCode::cancelRow()
{
    if (GridViewModel *m = currentModel())
        m->endEditing(false);
    updateCount();
}

void TfrmCode::deleteRow()
{
    GridViewModel *m = currentModel();
    if (!m)
        return;
    RecordSet &rs = m->records();
    // A row still being inserted is not in the table yet, so 删除 just discards it without asking.
    if (rs.state() == RecordSet::State::Insert) {
        cancelRow();
        return;
    }
    const int row = currentGrid()->currentIndex().row();
    if (row < 0 || !m_ctx.prompter.confirmDestructive(QStringLiteral("确定要删除这条数据吗?")))
        return;
    try {
        // Any pending edit is dropped before the record set is positioned on the grid's row and
        // that row removed; refresh then rereads the model.
        m->endEditing(false);
        rs.seek(row);
        rs.remove();
        m->refresh();
    } catch (const VekError &e) {
        m_ctx.prompter.error(e.message());
    }
    updateCount();
}

bool TfrmCode::exportExcel()
{
    QTableView *grid = currentGrid();
    // The edit is posted before the question so the export sees what was typed.
    if (!grid || !postRow() || !m_ctx.prompter.confirm(QStringLiteral("确定要保存数据到Excel吗?")))
        return false;
    // Tests replace the dialog through setFileChooser; the dialog proposes the tab caption as file
    // name, and an empty answer means the user backed out.
    const QString chosen = m_chooseFile ? m_chooseFile()
                                        : QFileDialog::getSaveFileName(this, QStringLiteral("Excel"),
                                                                       m_tabs->tabText(m_tabs->currentIndex()),
                                                                       QStringLiteral("Excel文件(*.xlsx)"));
    if (chosen.isEmpty())
        return false;
    const QString path = TableExport::fileNameFor(chosen, TableExport::Format::Xlsx);
    // Only the columns the grid currently shows are exported.
    const ModelReportSource source(grid->model(), TablePrint::visibleColumns(*grid));
    const TableExport::Result r = TableExport::write(source, TableExport::Format::Xlsx, path);
    // A cancelled write is not reported as an error, but still returns false.
    if (!r.ok && !r.cancelled)
        m_ctx.prompter.error(QStringLiteral("文件未能生成：%1\n%2").arg(path, r.error));
    return r.ok;
}

void TfrmCode::print()
{
    QTableView *grid = currentGrid();
    // Nothing is printed when the shown page's edit is refused.
    if (!grid || !postRow())
        return;
    TablePrint job(*grid);
    job.report().setTitle(m_tabs->tabText(m_tabs->currentIndex()));
    job.report().setTitleFont(TDBExpress::songFont(16));
    job.preview(m_ctx.prompter, this);
}

void ShowCodeTableWindow(AppContext &ctx, const QString &title, QWidget *parent)
{
    TfrmCode dlg(ctx, title, parent);
    // The window opens only if the dictionary could be read.
    if (dlg.load())
        dlg.exec();
}

} // namespace vek

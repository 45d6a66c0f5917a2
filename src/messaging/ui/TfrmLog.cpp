/*
 * Log viewer dialog: a tree of resource titles on the left picks a LogBook::View, and the grid on
 * the right shows that view's usys_log rows through GridTableModel. Each change of title or
 * deletion rebuilds the view's rows through reopen(), which then chooses a current row. Row keys
 * are read in the background by BackgroundKeys, held back until the grid has painted its first
 * screen; print() waits for them. Delete commands are hidden or disabled for users LogBook does
 * not let delete, and LogBook still checks permission on each deletion.
 */
#include "TfrmLog.h"

#include "grid/BackgroundKeys.h"
#include "grid/GridTableModel.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "platform/ui/RowList.h"
#include "reports/ui/TablePrint.h"
#include "security/Permissions.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

const QStringList kFields = {QStringLiteral("编号"), QStringLiteral("应用名称"), QStringLiteral("类型"),
                             QStringLiteral("用户"), QStringLiteral("日期"), QStringLiteral("时间")};
// Display widths in characters, as the columns were laid out.
const int kWidths[] = {0, 22, 13, 12, 12, 11};

} // namespace

TfrmLog::TfrmLog(AppContext &ctx, QWidget *parent)
    : QDialog(parent), m_ctx(ctx), m_book(ctx.db, ctx.user), m_title(LogBook::allEntries())
{
    setObjectName(QStringLiteral("TfrmLog"));
    setWindowTitle(QStringLiteral("系统操作日志"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    m_model = new GridTableModel(ctx.db, this);
    // A long log shows its first screen at once; the rest of its keys come from a worker.
    m_keys = new BackgroundKeys(ctx.db, *m_model, this);
    // Held until the first paint, see eventFilter.
    m_keys->hold(true);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setToolTip(QStringLiteral("双击显示窗体对应的模板记录"));
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { showTitle(item->text(0)); });

    auto *split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(buildRight());
    split->setStretchFactor(1, 1);
    split->setSizes({180, 620});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(buildMenu());
    layout->addWidget(split);
    resize(900, 560);
}

QMenuBar *TfrmLog::buildMenu()
{
    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    QAction *print = file->addAction(QStringLiteral("打印(&P)"), this, &TfrmLog::print);
    print->setObjectName(QStringLiteral("actPrint"));
    QAction *del = file->addAction(QStringLiteral("删除(&D)"), this, &TfrmLog::deleteFromMenu);
    del->setObjectName(QStringLiteral("actDelete"));
    QAction *clear = file->addAction(QStringLiteral("清空(&A)"), this, &TfrmLog::clearShown);
    clear->setObjectName(QStringLiteral("actClear"));
    file->addSeparator();
    QAction *quit = file->addAction(QStringLiteral("退出(&E)"), this, &QDialog::accept);
    quit->setObjectName(QStringLiteral("actExit"));
    // Permission is read once here, so the actions' state stays fixed for the dialog's lifetime.
    del->setEnabled(m_book.mayDelete());
    clear->setEnabled(m_book.mayDelete());
    return bar;
}

QWidget *TfrmLog::buildRight()
{
    auto *right = new QWidget(this);
    auto *v = new QVBoxLayout(right);
    v->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    m_titleBar = new QLabel(m_title, right);
    m_titleBar->setObjectName(QStringLiteral("lblTitle"));
    QFont f = m_titleBar->font();
    f.setBold(true);
    m_titleBar->setFont(f);
    titleRow->addWidget(m_titleBar, 1);

    auto *nav = new QToolBar(right);
    nav->setObjectName(QStringLiteral("navigator"));
    auto navAction = [&](const char *name, const char *text, auto slot) {
        QAction *a = nav->addAction(QString::fromUtf8(text), this, slot);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    navAction("navFirst", "第一条", [this] { moveTo(0); });
    // At the first or last row the computed row falls outside the model, and moveTo ignores it.
    navAction("navPrior", "上一条", [this] { moveTo(m_grid->currentIndex().row() - 1); });
    navAction("navNext", "下一条", [this] { moveTo(m_grid->currentIndex().row() + 1); });
    navAction("navLast", "最后一条", [this] { moveTo(m_model->rowCount() - 1); });
    m_navDelete = navAction("navDelete", "删除", [this] { deleteCurrent(); });
    m_navDelete->setVisible(m_book.mayDelete());
    titleRow->addWidget(nav);
    m_deleteButton = new QPushButton(QStringLiteral("删除"), right);
    m_deleteButton->setObjectName(QStringLiteral("btnDelete"));
    m_deleteButton->setVisible(m_book.mayDelete());
    connect(m_deleteButton, &QPushButton::clicked, this, &TfrmLog::deleteShownAtOnce);
    titleRow->addWidget(m_deleteButton);
    v->addLayout(titleRow);

    m_grid = new QTableView(right);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setModel(m_model);
    SetUpRowList(m_grid);
    m_grid->viewport()->installEventFilter(this);
    v->addWidget(m_grid, 1);
    return right;
}

bool TfrmLog::load()
{
    QStringList titles;
    try {
        titles = m_book.titles();
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    auto *root = new QTreeWidgetItem(m_tree, {LogBook::allEntries()});
    for (const QString &t : titles)
        new QTreeWidgetItem(root, {t});
    m_tree->expandAll();
    m_view = m_book.view(m_title);
    try {
        reopen();
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    m_model->setTitles(kFields);
    m_grid->hideColumn(0);
    const int unit = m_grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Width is the number of characters times the width of "0", plus 8; for example 22 characters
    // at 7 pixels gives 162 pixels for 应用名称.
    for (int i = 1; i < kFields.size(); ++i)
        m_grid->setColumnWidth(i, kWidths[i] * unit + 8);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    return true;
}

void TfrmLog::reopen(int row)
{
    // Afterwards row is clamped to the last row. Example: deleting row 4 of 5 calls reopen(4), the
    // model now has 4 rows, and min(4, 3) makes row 3 current; with no rows left the result is -1,
    // which moveTo ignores.
    m_model->open(QStringLiteral("usys_log"), kFields, m_view.condition, m_view.binds, m_view.orderBy);
    m_model->setTitles(kFields);
    // The entry now in the place of the one deleted becomes current.
    moveTo(std::min(row, m_model->rowCount() - 1));
}

void TfrmLog::showTitle(const QString &title)
{
    m_title = title;
    m_titleBar->setText(title);
    m_view = m_book.view(title);
    try {
        reopen();
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    m_grid->setFocus();
}

void TfrmLog::moveTo(int row)
{
    // Out-of-range rows, including -1 from an empty model, leave the current row unchanged.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Column 1 is used because column 0 is hidden.
    m_grid->setCurrentIndex(m_model->index(row, 1));
}

qint64 TfrmLog::currentNumber() const
{
    const int row = m_grid->currentIndex().row();
    // -1 stands for "no current entry" for every delete command.
    if (row < 0)
        return -1;
    return m_model->records().valueAt(row, 0).toLongLong();
}

bool TfrmLog::askAndDelete(qint64 number)
{
    if (!m_ctx.prompter.confirmDestructive(QStringLiteral("确定要删除这条数据吗?")))
        return false;
    // PermissionDenied and DbError are left to the calling command to report.
    m_book.deleteEntry(number);
    return true;
}

void TfrmLog::deleteCurrent()
{
    const qint64 number = currentNumber();
    if (number < 0)
        return;
    try {
        if (askAndDelete(number))
            reopen(m_grid->currentIndex().row());
    } catch (const PermissionDenied &e) {
        m_ctx.prompter.warning(e.text());
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
}

void TfrmLog::deleteFromMenu()
{
    // The menu asks its own question, and deleteCurrent then asks again through askAndDelete, so
    // the user answers twice before the entry goes.
    if (currentNumber() < 0 || !m_ctx.prompter.confirmDestructive(QStringLiteral("确定要删这条数据吗?")))
        return;
    deleteCurrent();
}

void TfrmLog::clearShown()
{
    if (!m_ctx.prompter.confirmDestructive(QStringLiteral("确定要删除当前显示的记录集合吗?")))
        return;
    const qint64 current = currentNumber();
    // The row is captured before deleting, so the grid can return to the same place after reopen.
    const int row = std::max(0, m_grid->currentIndex().row());
    try {
        // Every entry shown, from the current one on and then those before it.
        QList<qint64> numbers = m_book.numbers(m_view);
        // Example: numbers 10, 11, 12, 13 with 12 current gives 12, 13, 10, 11. When the current
        // entry is first or not found (-1), the order stays as it is. Each entry asks again, and
        // the first No stops the rest.
        const qsizetype at = numbers.indexOf(current);
        if (at > 0)
            numbers = numbers.mid(at) + numbers.mid(0, at);
        for (qint64 n : std::as_const(numbers))
            if (!askAndDelete(n))
                break;
    } catch (const PermissionDenied &e) {
        m_ctx.prompter.warning(e.text());
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    try {
        // The grid is reread even after an error, since some entries may already be gone.
        reopen(row);
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
}

void TfrmLog::deleteShownAtOnce()
{
    if (!m_ctx.prompter.confirmDestructive(QStringLiteral("确定要删除当前显示的日志内容吗?")))
        return;
    try {
        // Unlike clearShown, there is no question per entry; the whole view goes in one
        // transaction, and the grid then returns to row 0.
        m_book.deleteAll(m_view);
    } catch (const PermissionDenied &e) {
        m_ctx.prompter.warning(e.text());
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
    try {
        reopen();
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
    }
}

bool TfrmLog::eventFilter(QObject *watched, QEvent *event)
{
    // Once the first screen is painted the worker may read the rest of the keys.
    if (event->type() == QEvent::Paint && watched == m_grid->viewport()) {
        // The filter is removed so the release happens only once; singleShot(0) lets the paint
        // finish first.
        m_grid->viewport()->removeEventFilter(this);
        QTimer::singleShot(0, m_keys, [keys = m_keys] { keys->hold(false); });
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLog::waitLoaded()
{
    m_keys->wait();
}

void TfrmLog::print()
{
    // Waiting first means the report includes every entry of the view, not only those loaded so
    // far.
    waitLoaded();
    TablePrint job(*m_grid);
    TDBExpress &report = job.report();
    report.setTitle(QStringLiteral("系统操作日志报表"));
    report.setTitleFont(TDBExpress::songFont(18, true));
    report.setPosition(ReportPosition::PaperCenter);
    // Landscape pages take 18 records, others 28.
    report.setPageRecord(report.pageLayout().orientation() == QPageLayout::Landscape ? 18 : 28);
    job.preview(m_ctx.prompter, this);
}

void ShowLog(AppContext &ctx, QWidget *parent)
{
    TfrmLog dlg(ctx, parent);
    // When titles or entries cannot be read the dialog is never shown.
    if (!dlg.load())
        return;
    // Maximized before it shows: exec() makes only a hidden dialog modal.
    dlg.setWindowState(Qt::WindowMaximized);
    dlg.exec();
}

} // namespace vek

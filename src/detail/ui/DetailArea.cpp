/*
 * Shows each detail page of a DetailSet as a tab that holds a command bar, a warning label and a
 * table view. The master's new-record and after-commit hooks call masterChanged(), which starts a
 * single-shot timer so a burst of moves ends in one followNow(); build() calls followNow()
 * directly. followNow() first saves any detail row being typed, then hands the master's record to
 * the set and refreshes each tab's warning and editability. The area keeps a raw pointer to the
 * master, so detachMaster() must run before the master is destroyed.
 */
#include "DetailArea.h"

#include "grid/GridViewModel.h"
#include "platform/AppContext.h"
#include "platform/Prompter.h"
#include "platform/RecordSet.h"
#include "platform/VekError.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace vek {

DetailArea::DetailArea(AppContext &ctx, QWidget *parent)
    : QWidget(parent), m_ctx(ctx), m_details(std::make_unique<DetailSet>(ctx.db, ctx.prompter))
{
    setObjectName(QStringLiteral("detailArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("detailTabs"));
    layout->addWidget(m_tabs);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kFollowDelayMs);
    connect(m_timer, &QTimer::timeout, this, &DetailArea::followNow);
    // Switching tabs reads the page if the master moved while it was hidden, then updates that
    // tab's warning and commands.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        m_details->show(i);
        refreshPage(i);
    });
    setVisible(false);
}

DetailArea::~DetailArea()
{
    // The owner deletes the area while the master still lives.
    detachMaster();
    // The views go before the models they show.
    clearTabs();
}

void DetailArea::clearTabs()
{
    // Deleting each tab's widget here destroys the page's views while DetailSet still owns the
    // models they show.
    while (m_tabs->count() > 0) {
        QWidget *w = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete w;
    }
}

void DetailArea::detachMaster()
{
    if (m_master) {
        m_master->onNewRecord.remove(m_newHook);
        m_master->afterCommit.remove(m_commitHook);
    }
    m_master = nullptr;
    m_newHook = m_commitHook = 0;
}

void DetailArea::build(int resourceId, RecordSet *master)
{
    m_timer->stop();
    detachMaster();
    clearTabs();
    m_master = master;
    if (m_master) {
        // A new master record, and one just saved (its key may be new), change the details.
        auto changed = [self = QPointer<DetailArea>(this)](RecordSet &) {
            if (self)
                self->masterChanged();
        };
        m_newHook = m_master->onNewRecord.add(changed);
        m_commitHook = m_master->afterCommit.add(changed);
    }
    // If reading the links fails, the set is cleared and the area hides; followNow() then returns
    // at once because there are no pages.
    try {
        m_details->build(resourceId);
    } catch (const VekError &e) {
        m_details->clear();
        m_ctx.prompter.warning(e.message());
    }
    // Adding tabs would emit currentChanged; blocking it keeps pages from being read before
    // followNow() gives them a master.
    const QSignalBlocker block(m_tabs);
    for (int i = 0; i < m_details->count(); ++i)
        buildPage(i);
    setVisible(m_details->count() > 0);
    followNow();
}

void DetailArea::buildPage(int i)
{
    DetailPage &page = m_details->page(i);
    auto *w = new QWidget(m_tabs);
    auto *column = new QVBoxLayout(w);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    auto *bar = new QToolBar(w);
    bar->setObjectName(QStringLiteral("detailBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each command calls a member slot, and the slot acts on whichever tab is current, not on the
    // tab that built the button.
    const struct {
        const char *name;
        const char *text;
        void (DetailArea::*slot)();
    } commands[] = {{"detailAdd", "添加", &DetailArea::addRow},
                    {"detailSave", "保存", &DetailArea::saveRow},
                    {"detailCancel", "取消", &DetailArea::cancelRow},
                    {"detailDelete", "删除", &DetailArea::deleteRow}};
    for (const auto &c : commands) {
        QAction *a = bar->addAction(QString::fromUtf8(c.text));
        a->setObjectName(QString::fromLatin1(c.name));
        connect(a, &QAction::triggered, this, c.slot);
    }
    column->addWidget(bar);
    auto *warning = new QLabel(w);
    warning->setObjectName(QStringLiteral("detailWarning"));
    warning->setStyleSheet(QStringLiteral("color: #a00000;"));
    warning->setWordWrap(true);
    column->addWidget(warning);
    auto *table = new QTableView(w);
    table->setObjectName(QStringLiteral("detailTable"));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    QFont f = table->font();
    f.setPointSize(11);
    table->setFont(f);
    if (page.model())
        table->setModel(page.model());
    // Only library tables get editing wiring; a file page has no GridViewModel.
    if (GridViewModel *m = page.tableModel()) {
        connect(m, &GridViewModel::failed, this, [this](const QString &text) { m_ctx.prompter.warning(text); });
        // Leaving the row being typed in saves it, as in the master's grid.
        connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, m](const QModelIndex &now) {
                    RecordSet &rs = m->records();
                    const bool typing = rs.state() != RecordSet::State::Browse;
                    // While inserting, the typed row sits after the stored rows, so its view row
                    // is rowCount(). For example, with 3 stored rows the new row is row 3.
                    const int row = rs.state() == RecordSet::State::Insert ? rs.rowCount() : rs.currentRow();
                    // Moving the cursor off the row being typed saves it; a refused save is told
                    // and the row stays as typed.
                    if (typing && now.row() != row)
                        settle();
                    // Once browsing, the record set's current row is moved to the row selected in
                    // the view.
                    if (rs.state() == RecordSet::State::Browse && now.isValid() && now.row() < rs.rowCount())
                        rs.seek(now.row());
                });
    }
    column->addWidget(table, 1);
    m_tabs->addTab(w, page.link().title);
}

QTableView *DetailArea::tableOf(int page) const
{
    QWidget *w = m_tabs->widget(page);
    return w ? w->findChild<QTableView *>(QStringLiteral("detailTable")) : nullptr;
}

void DetailArea::refreshPage(int i)
{
    QWidget *w = m_tabs->widget(i);
    if (!w)
        return;
    DetailPage &page = m_details->page(i);
    auto *warning = w->findChild<QLabel *>(QStringLiteral("detailWarning"));
    QString text = page.warning();
    // A page that failed to open shows the open-failed text instead of its own warning.
    if (!page.isOpen())
        text = DetailSet::openFailedText(page.link().table);
    warning->setText(text);
    warning->setVisible(!text.isEmpty());
    // A read-only page disables every command on its tab and allows no editing in its table.
    const bool writable = !page.readOnly();
    for (QAction *a : w->findChildren<QAction *>())
        a->setEnabled(writable);
    if (QTableView *t = tableOf(i))
        t->setEditTriggers(writable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                          | QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
}

void DetailArea::masterChanged()
{
    // Each trigger restarts the single-shot timer, so only the last master change within
    // kFollowDelayMs is followed.
    if (m_details->count() > 0)
        m_timer->start();
}

bool DetailArea::followPending() const
{
    return m_timer->isActive();
}

void DetailArea::followNow()
{
    m_timer->stop();
    if (!m_master || m_details->count() == 0)
        return;
    // What was typed into a detail row is saved before the rows change under it; a row
    // the database refuses stays on screen, as typed, until it is saved or cancelled.
    if (!settle()) {
        m_followAfterSettle = true;
        return;
    }
    m_followAfterSettle = false;
    // currentIndex() is -1 when there are no tabs, and in that case no page index matches, so no
    // page is read at once.
    m_details->follow(MasterView::of(*m_master), m_tabs->currentIndex());
    for (int i = 0; i < m_details->count(); ++i)
        refreshPage(i);
}

int DetailArea::currentPage() const
{
    return m_tabs->currentIndex();
}

bool DetailArea::settle()
{
    bool ok = true;
    // Every page with a row in edit or insert is tried, even after an earlier one fails, so each
    // refusal is told. The result is false if any page refused.
    for (int i = 0; i < m_details->count(); ++i) {
        GridViewModel *m = m_details->page(i).tableModel();
        if (!m || m->records().state() == RecordSet::State::Browse)
            continue;
        try {
            m->endEditing(true);
        } catch (const VekError &e) {
            m_ctx.prompter.warning(e.message());
            ok = false;
        }
    }
    return ok;
}

void DetailArea::addRow()
{
    const int i = currentPage();
    if (i < 0)
        return;
    DetailPage &page = m_details->page(i);
    GridViewModel *m = page.tableModel();
    // Adding needs a writable library table and no pending row on any page, because settle() must
    // succeed first.
    if (!m || page.readOnly() || !settle())
        return;
    try {
        m->beginAppend();
    } catch (const VekError &e) {
        m_ctx.prompter.warning(e.message());
        return;
    }
    // The view's current index moves to the appended row, at row rowCount() of the record set.
    if (QTableView *t = tableOf(i))
        t->setCurrentIndex(m->index(m->records().rowCount(), 0));
}

void DetailArea::saveRow()
{
    // A follow deferred by a refused row runs as soon as the save goes through.
    if (settle() && m_followAfterSettle)
        followNow();
}

void DetailArea::cancelRow()
{
    const int i = currentPage();
    // Cancel discards the current page's typing; a deferred follow is then retried, which settles
    // the other pages.
    if (i >= 0)
        if (GridViewModel *m = m_details->page(i).tableModel())
            m->endEditing(false);
    if (m_followAfterSettle)
        followNow();
}

void DetailArea::deleteRow()
{
    const int i = currentPage();
    if (i < 0)
        return;
    DetailPage &page = m_details->page(i);
    GridViewModel *m = page.tableModel();
    QTableView *t = tableOf(i);
    if (!m || page.readOnly() || !t || !t->currentIndex().isValid() || !settle())
        return;
    RecordSet &rs = m->records();
    // A view row at or past rowCount() has no stored record to remove.
    if (t->currentIndex().row() >= rs.rowCount() || !m_ctx.prompter.confirmDestructive(QStringLiteral("确定要删除这条数据吗?")))
        return;
    try {
        // The record set is positioned on the view's row before remove(), and the model is
        // refreshed afterwards to drop the row.
        rs.seek(t->currentIndex().row());
        rs.remove();
        m->refresh();
    } catch (const VekError &e) {
        m_ctx.prompter.warning(e.message());
    }
}

} // namespace vek

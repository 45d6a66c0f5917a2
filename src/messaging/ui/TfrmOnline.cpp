/*
 * Builds a dialog with one read-only table tab for each entry of kPages, each filled from the rows
 * OnlineUsers gives for that page, and adds refresh, print and close buttons. refresh reads every
 * tab in tab order and keeps the row count of the Online page. A DbError stops the reading, is
 * shown through the prompter, and makes refresh return false. print hands the current tab to
 * TablePrint and previews its report. ShowOnlineUsers opens the dialog only after a first refresh
 * succeeds.
 */
#include "TfrmOnline.h"

#include "messaging/OnlineUsers.h"
#include "platform/AppContext.h"
#include "platform/DbError.h"
#include "platform/Prompter.h"
#include "reports/ui/TablePrint.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vek {

namespace {

const QStringList kColumns = {QStringLiteral("用户"),         QStringLiteral("计算机名称"), QStringLiteral("登录时间"),
                              QStringLiteral("登录次数"),     QStringLiteral("最后一次在线时间"),
                              QStringLiteral("在线情况")};

struct PageDef {
    const char *title;
    OnlineState::Page page;
};
// The tab order follows this array, and refresh looks up kPages[i] by tab index, so the tabs and
// this array must stay in step.
const PageDef kPages[] = {{"联机用户", OnlineState::Page::Online},
                          {"脱机用户", OnlineState::Page::Offline},
                          {"全部用户", OnlineState::Page::All}};

// Sets the row count to rows.size(), which drops rows left from an earlier read, then writes six
// new items per row in kColumns order; the online flag becomes one of two fixed texts.
void fill(QTableWidget *grid, const QList<OnlineUsers::Row> &rows)
{
    grid->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const OnlineUsers::Row &r = rows.at(i);
        const QStringList cells = {r.user,     r.computer, r.loginTime, QString::number(r.logins),
                                   r.lastSeen, r.online ? QStringLiteral("在线") : QStringLiteral("离线")};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
}

} // namespace

TfrmOnline::TfrmOnline(AppContext &ctx, QWidget *parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("TfrmOnline"));
    setWindowTitle(QStringLiteral("在线用户"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    for (const PageDef &p : kPages) {
        auto *grid = new QTableWidget(0, int(kColumns.size()), m_pages);
        grid->setHorizontalHeaderLabels(kColumns);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
        // These are the columns where fill puts loginTime and lastSeen.
        grid->setColumnWidth(2, 140);
        grid->setColumnWidth(4, 140);
        m_pages->addTab(grid, QString::fromUtf8(p.title));
    }
    auto *refreshButton = new QPushButton(QStringLiteral("刷新"), this);
    refreshButton->setObjectName(QStringLiteral("btnRefresh"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    auto *print = new QPushButton(QStringLiteral("打印"), this);
    print->setObjectName(QStringLiteral("btnPrint"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(refreshButton);
    buttons->addWidget(print);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(720, 400);
    connect(refreshButton, &QPushButton::clicked, this, &TfrmOnline::refresh);
    // Close only accepts the dialog; nothing is saved.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, &TfrmOnline::print);
}

void TfrmOnline::print()
{
    // currentWidget is null when there is no tab, and the cast gives null for anything that is not
    // a table; in both cases nothing is printed.
    auto *grid = qobject_cast<QTableWidget *>(m_pages->currentWidget());
    if (!grid)
        return;
    TablePrint job(*grid);
    TDBExpress &report = job.report();
    // The report title is the window title, a dash, and the text of the current tab.
    report.setTitle(QStringLiteral("在线用户") + QStringLiteral("-") + m_pages->tabText(m_pages->currentIndex()));
    QFont font(QStringLiteral("楷体_GB2312"));
    font.setPixelSize(16);
    report.setTitleFont(font);
    report.setOffsetX(30);
    report.setPageRecord(1000);
    report.setOptions(ReportOption::GridTitle | ReportOption::HLine | ReportOption::VLine | ReportOption::ExpTitle
                      | ReportOption::NullValueOutput | ReportOption::SeqNo);
    job.preview(m_ctx.prompter, this);
}

QTableWidget *TfrmOnline::page(int index) const
{
    // Null when index has no tab or its widget is not a QTableWidget.
    return qobject_cast<QTableWidget *>(m_pages->widget(index));
}

bool TfrmOnline::refresh()
{
    const OnlineUsers users(m_ctx.db, m_ctx.clock);
    try {
        for (int i = 0; i < m_pages->count(); ++i) {
            // Online is read first, so if a later page throws, the Online tab and m_onlineCount
            // already hold the new data while the later tabs keep their old rows.
            const QList<OnlineUsers::Row> rows = users.rows(kPages[i].page);
            fill(page(i), rows);
            if (kPages[i].page == OnlineState::Page::Online)
                m_onlineCount = int(rows.size());
        }
    } catch (const DbError &e) {
        m_ctx.prompter.error(e.message());
        return false;
    }
    return true;
}

void ShowOnlineUsers(AppContext &ctx, QWidget *parent)
{
    // The dialog lives on the stack; when refresh fails, the error has already been shown and exec
    // is never called.
    TfrmOnline dlg(ctx, parent);
    if (dlg.refresh())
        dlg.exec();
}

} // namespace vek

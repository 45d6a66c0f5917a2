/*
 * Runs a modal preview of a TDBExpress report. Preview() refuses a report whose source has a
 * problem, then shows the dialog maximized. The first show schedules the build on a timer, so the
 * window is on screen before the synchronous build starts. During the build a panel shows a gauge
 * fed by buildProgress, which pumps events so cancel and Esc reach the dialog. Afterwards the page
 * spin boxes, tab and status take the page count, and print() falls back to a PDF file when no
 * printer is installed.
 */
#include "TfrmPreviewDbGrid.h"

#include "PreviewPage.h"
#include "platform/Prompter.h"
#include "reports/TDBExpress.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vek {

namespace {
const char *const kNoPrinter = "打印之前必须已经安装打印机。\r"
                               "要安装打印机，请选择控制面板中的打印机，然后进行“添加”。";
} // namespace

TfrmPreviewDbGrid::TfrmPreviewDbGrid(TDBExpress &report, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_report(report), m_prompter(prompter), m_page(new PreviewPage(report)),
      m_scroll(new QScrollArea(this)), m_tab(new QTabBar(this)), m_from(new QSpinBox(this)), m_to(new QSpinBox(this)),
      m_buildPanel(new QWidget(this)), m_gauge(new QProgressBar(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("TfrmPreviewDbGrid"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // This is checked at each print, not at construction, so a printer installed while the window
    // is open counts.
    m_hasPrinter = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };

    auto *bar = new QHBoxLayout;
    connect(button("firstButton", "第一页"), &QPushButton::clicked, this, [this] { showPage(1); });
    connect(button("priorButton", "上一页"), &QPushButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(button("nextButton", "下一页"), &QPushButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(button("lastButton", "最后一页"), &QPushButton::clicked, this,
            [this] { showPage(m_report.pageCount()); });
    // The buttons are found again by the object names button() gave them, so these names must
    // match the ones above.
    for (const char *name : {"firstButton", "priorButton", "nextButton", "lastButton"})
        bar->addWidget(findChild<QPushButton *>(QString::fromLatin1(name)));
    bar->addSpacing(16);
    m_from->setObjectName(QStringLiteral("startPage"));
    m_to->setObjectName(QStringLiteral("endPage"));
    // The range stays 1 to 1 until a build reports the page count.
    for (QSpinBox *box : {m_from, m_to})
        box->setRange(1, 1);
    bar->addWidget(new QLabel(QStringLiteral("起始页"), this));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(QStringLiteral("结束页"), this));
    bar->addWidget(m_to);
    QPushButton *printButton = button("printButton", "打印");
    connect(printButton, &QPushButton::clicked, this, &TfrmPreviewDbGrid::print);
    bar->addWidget(printButton);
    QPushButton *closeButton = button("closeButton", "关闭预览窗口");
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(closeButton);
    bar->addStretch();

    m_tab->setObjectName(QStringLiteral("pageTab"));
    m_tab->addTab(QStringLiteral("第1页"));
    // There is one tab only, disabled until the build ends; showPage rewrites its text with the
    // current page.
    m_tab->setEnabled(false);

    // The building panel: what is going on, how far, and a way out.
    m_buildPanel->setObjectName(QStringLiteral("buildPanel"));
    auto *panel = new QHBoxLayout(m_buildPanel);
    panel->addWidget(new QLabel(QStringLiteral("正在生成报表,请等待..."), m_buildPanel));
    m_gauge->setObjectName(QStringLiteral("buildGauge"));
    panel->addWidget(m_gauge, 1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), m_buildPanel);
    cancel->setObjectName(QStringLiteral("cancelBuildButton"));
    connect(cancel, &QPushButton::clicked, this, &TfrmPreviewDbGrid::cancelBuild);
    panel->addWidget(cancel);
    m_buildPanel->hide();

    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setWidget(m_page);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_status->setObjectName(QStringLiteral("statusLabel"));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_buildPanel);
    layout->addWidget(m_tab);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_status);
    // The scroll area shows the page at its own size, so it is sized to its hint here and again on
    // every showPage.
    m_page->resize(m_page->sizeHint());
}

TfrmPreviewDbGrid::~TfrmPreviewDbGrid() = default;

bool TfrmPreviewDbGrid::Preview(TDBExpress &report, Prompter &prompter, QWidget *parent)
{
    const QString problem = report.sourceProblem();
    if (!problem.isEmpty()) {
        prompter.message(TDBExpress::messageCaption(), problem, Prompter::Icon::Warning);
        return false;
    }
    TfrmPreviewDbGrid w(report, prompter, parent);
    w.setWindowState(Qt::WindowMaximized);
    w.exec();
    return true;
}

QPushButton *TfrmPreviewDbGrid::button(const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(name);
    // Not auto-default, so pressing Enter in the dialog does not trigger these buttons.
    b->setAutoDefault(false);
    return b;
}

void TfrmPreviewDbGrid::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        // Delayed by m_buildDelay so the dialog paints before the blocking build. m_started limits
        // this to the first show, and isBuilt() skips a report already built.
        QTimer::singleShot(m_buildDelay, this, [this] {
            if (!m_report.isBuilt())
                startBuild();
        });
    }
}

void TfrmPreviewDbGrid::startBuild()
{
    if (m_building)
        return;
    m_started = true;
    m_building = true;
    m_cancel = false;
    m_buildPanel->show();
    // A 0-to-0 range shows a busy bar until buildProgress learns the total.
    m_gauge->setRange(0, 0);
    m_gauge->setValue(0);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Blocks until the report is built or stopped; the window updates only inside buildProgress.
    m_report.build([this](int done, int total) { return buildProgress(done, total); });
    QApplication::restoreOverrideCursor();
    m_building = false;
    m_buildPanel->hide();
    const int pages = m_report.pageCount();
    // qMax keeps a valid range with zero pages, and m_to->setValue(0) is then clamped to 1.
    m_from->setRange(1, qMax(1, pages));
    m_to->setRange(1, qMax(1, pages));
    m_from->setValue(1);
    m_to->setValue(pages);
    m_tab->setEnabled(true);
    const ReportLayout *layout = m_report.layout();
    // A stopped build keeps the records made so far, and the status gives that count against the
    // source's total.
    if (layout && layout->cancelled())
        m_status->setText(QStringLiteral("报表生成已取消：只含前 %1 条记录（共 %2 条）")
                              .arg(layout->recordCount())
                              .arg(layout->recordsInSource()));
    else if (layout)
        m_status->setText(QStringLiteral("共 %1 页，%2 条记录").arg(pages).arg(layout->recordCount()));
    showPage(1);
}

bool TfrmPreviewDbGrid::buildProgress(int done, int total)
{
    // Let the window breathe now and then: "取消" and Esc must get through on a big table.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Updates and event pumping happen on the first and last row and otherwise at most every 50
    // ms, rather than once per row on a big table.
    if (done == 1 || done == total || now - m_lastEvents >= 50) {
        m_lastEvents = now;
        if (m_gauge->maximum() != total)
            m_gauge->setRange(0, total);
        m_gauge->setValue(done);
        QApplication::processEvents();
    }
    // While m_cancel is set, every call returns false, which tells the build to stop.
    return !m_cancel;
}

int TfrmPreviewDbGrid::currentPage() const
{
    return m_page->page();
}

void TfrmPreviewDbGrid::showPage(int page)
{
    if (m_report.pageCount() < 1)
        return;
    // Out-of-range requests are clamped: with 5 pages, 0 shows page 1 and 6 shows page 5, so prior
    // and next stop at the ends.
    page = qBound(1, page, m_report.pageCount());
    m_page->setPage(page);
    m_page->resize(m_page->sizeHint());
    m_tab->setTabText(0, QStringLiteral("第%1页").arg(page));
}

QString TfrmPreviewDbGrid::statusText() const
{
    return m_status->text();
}

void TfrmPreviewDbGrid::reject()
{
    // Esc while building stops the building; the window stays with what was made.
    if (m_building) {
        cancelBuild();
        return;
    }
    QDialog::reject();
}

QString TfrmPreviewDbGrid::choosePdfFile()
{
    // A chooser installed in m_choosePdf replaces the file dialog.
    if (m_choosePdf)
        return m_choosePdf();
    return QFileDialog::getSaveFileName(this, QStringLiteral("输出为PDF文件"), QString(),
                                        QStringLiteral("PDF文件(*.pdf)"));
}

void TfrmPreviewDbGrid::print()
{
    // Nothing is printed while building or before a build.
    if (m_building || !m_report.isBuilt())
        return;
    const int from = m_from->value(), to = m_to->value();
    // With from 5 and to 3, the user is warned and focus goes to the end page.
    if (from > to) {
        m_prompter.message(Prompter::systemCaption(), QStringLiteral("选择输出页错误!"), Prompter::Icon::Warning);
        m_to->setFocus();
        return;
    }
    if (!m_hasPrinter()) {
        // No printer: say so, then offer the pages as a PDF file instead.
        m_prompter.message(Prompter::systemCaption(), QString::fromUtf8(kNoPrinter), Prompter::Icon::Warning);
        QString file = choosePdfFile();
        if (file.isEmpty())
            return;
        // A name without ".pdf" gets it appended, while "out.PDF" is kept as it is.
        if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            file += QLatin1String(".pdf");
        QString error;
        if (!m_report.writePdf(file, from, to, &error)) {
            m_prompter.error(QStringLiteral("PDF文件未能写出：%1\n%2").arg(file, error));
            return;
        }
        m_status->setText(QStringLiteral("第%1至%2页已输出到PDF文件：%3").arg(from).arg(to).arg(file));
        return;
    }
    // Pages from..to go to a high-resolution QPrinter named after the report title. A failure
    // names the printer in the error.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_report.title());
    if (!m_report.print(printer, from, to)) {
        m_prompter.error(QStringLiteral("打印失败：%1").arg(printer.printerName()));
        return;
    }
    m_status->setText(QStringLiteral("第%1至%2页已送往打印机 %3").arg(from).arg(to).arg(printer.printerName()));
}

} // namespace vek

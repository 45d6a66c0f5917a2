/*
 * Drives the print preview window of a TDBExpress report through its buttons and spin boxes, and
 * checks the pages, status texts, prompts and PDF output. PreviewFixture builds a numbered source,
 * sets 28 records a page and a title, and opens a TfrmPreviewDbGrid. The build starts with no
 * delay, and the printer check always reports no printer, so every print takes the PDF way.
 * Prompts are collected in a ScriptedPrompter, whose shown() list the tests inspect.
 */
#include "platform/Prompter.h"
#include "reports/ReportFixture.h"
#include "reports/TDBExpress.h"
#include "reports/ui/TfrmPreviewDbGrid.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vek;
using vek::test::TableSource;

namespace {

struct PreviewFixture {
    explicit PreviewFixture(int records) : source(TableSource::numbered(records))
    {
        report.setSource(&source);
        // With 28 records a page, 90 records split as 28+28+28+6, which makes four pages: the
        // endPage maximum and the count in the status text checked below.
        report.setPageRecord(28);
        report.setTitle("学生名单");
        window = std::make_unique<TfrmPreviewDbGrid>(report, prompter);
        window->setBuildDelay(0);
        window->setPrinterCheck([] { return false; });
    }
    QPushButton *button(const char *name) { return window->findChild<QPushButton *>(name); }
    QSpinBox *box(const char *name) { return window->findChild<QSpinBox *>(name); }
    void showBuilt()
    {
        // show() lets the build run, and waiting until page 1 is current is how the fixture knows
        // a first page exists before any paging or page range is used.
        window->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->currentPage() == 1; }));
    }

    TableSource source;
    TDBExpress report;
    ScriptedPrompter prompter;
    std::unique_ptr<TfrmPreviewDbGrid> window;
};

// Counts the page objects in the written PDF by their type entries. Requiring a newline or a space
// after /Page leaves out the /Pages tree nodes, so a two-page file gives 2. Returns -1 when the
// file cannot be opened, which no page count can equal.
int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "));
}

} // namespace

TEST(PreviewWindow, BuildsAfterOpeningAndPagesThrough)
{
    PreviewFixture f(90);
    EXPECT_EQ(f.window->windowTitle(), "打印预览");
    f.showBuilt();
    auto *tab = f.window->findChild<QTabBar *>("pageTab");
    EXPECT_EQ(tab->tabText(0), "第1页");
    EXPECT_EQ(f.box("endPage")->maximum(), 4);
    EXPECT_EQ(f.box("endPage")->value(), 4);
    EXPECT_EQ(f.window->statusText(), "共 4 页，90 条记录");
    struct Step {
        const char *button;
        int page;
    };
    // Each click is checked against the page it must land on. Next at the last page (4) and prior
    // at the first page (1) stay put, so paging is clamped at both ends.
    for (const Step &s : {Step{"nextButton", 2}, Step{"lastButton", 4}, Step{"nextButton", 4}, Step{"priorButton", 3},
                          Step{"firstButton", 1}, Step{"priorButton", 1}}) {
        QTest::mouseClick(f.button(s.button), Qt::LeftButton);
        EXPECT_EQ(f.window->currentPage(), s.page) << s.button;
        EXPECT_EQ(tab->tabText(0), QStringLiteral("第%1页").arg(s.page)) << s.button;
    }
    QTest::mouseClick(f.button("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(f.window->isVisible());
    // Neither paging nor closing may raise any prompt.
    EXPECT_TRUE(f.prompter.shown().isEmpty());
}

TEST(PreviewWindow, StartPageAfterEndPageIsRefused)
{
    PreviewFixture f(90);
    bool asked = false;
    // The chooser records whether it was asked, because a refused range must stop before any file
    // is chosen.
    f.window->setPdfFileChooser([&] {
        asked = true;
        return QString();
    });
    f.showBuilt();
    // A start page of 3 after an end page of 2 is the range that must be refused.
    f.box("startPage")->setValue(3);
    f.box("endPage")->setValue(2);
    QTest::mouseClick(f.button("printButton"), Qt::LeftButton);
    ASSERT_EQ(f.prompter.shown().size(), 1);
    EXPECT_EQ(f.prompter.shown().first().caption, "系统提示");
    EXPECT_EQ(f.prompter.lastText(), "选择输出页错误!");
    EXPECT_EQ(f.prompter.shown().first().icon, Prompter::Icon::Warning);
    EXPECT_FALSE(asked);
    // After the warning, focus is placed on the end page box.
    EXPECT_EQ(f.window->focusWidget(), f.box("endPage"));
}

TEST(PreviewWindow, WithoutPrinterThePagesGoToAPdfFile)
{
    PreviewFixture f(90);
    QTemporaryDir dir;
    // The chosen path has no extension, and the file is expected at that path with .pdf added.
    const QString path = dir.filePath("名单");
    f.window->setPdfFileChooser([&] { return path; });
    f.showBuilt();
    f.box("startPage")->setValue(2);
    f.box("endPage")->setValue(3);
    QTest::mouseClick(f.button("printButton"), Qt::LeftButton);
    // The one prompt is the no-printer notice. Pages 2 to 3 still go to the PDF, which therefore
    // has two pages.
    ASSERT_EQ(f.prompter.shown().size(), 1);
    EXPECT_EQ(f.prompter.lastText(), "打印之前必须已经安装打印机。\r"
                                     "要安装打印机，请选择控制面板中的打印机，然后进行“添加”。");
    EXPECT_EQ(pdfPages(path + ".pdf"), 2);
    EXPECT_TRUE(f.window->statusText().contains(path + ".pdf"));

    // No file chosen: nothing written, nothing more said.
    f.window->setPdfFileChooser([] { return QString(); });
    f.prompter.clear();
    QTest::mouseClick(f.button("printButton"), Qt::LeftButton);
    // After clearing, the single prompt is the no-printer notice again; an empty file choice adds
    // no prompt of its own.
    EXPECT_EQ(f.prompter.shown().size(), 1);
}

TEST(PreviewWindow, CancelledBuildKeepsWhatWasMadeAndSaysSo)
{
    // 200000 records keep the build running long enough for the zero-delay timer to fire during
    // it.
    PreviewFixture f(200000);
    // "取消" is pressed as soon as the building lets the window run.
    QTimer::singleShot(0, f.window.get(), [&] {
        // The click is sent only while building; if the build is already over, nothing is pressed.
        if (f.window->isBuilding())
            QTest::mouseClick(f.window->findChild<QPushButton *>("cancelBuildButton"), Qt::LeftButton);
    });
    f.window->show();
    // The layout is read right after startBuild, so the assertions rely on startBuild returning
    // only once building has stopped.
    f.window->startBuild();
    ASSERT_TRUE(f.report.layout());
    EXPECT_TRUE(f.report.layout()->cancelled());
    const int made = f.report.layout()->recordCount();
    EXPECT_LT(made, 200000);
    // The expected text takes its count from the layout itself, because the test does not fix
    // where the cancel cuts in. For example, 5000 records made gives "只含前 5000 条记录".
    EXPECT_EQ(f.window->statusText(), QStringLiteral("报表生成已取消：只含前 %1 条记录（共 200000 条）").arg(made));
    EXPECT_EQ(f.window->currentPage(), 1);
    // The build panel is hidden, but the window stays open on page 1 of the partial layout.
    EXPECT_FALSE(f.window->findChild<QWidget *>("buildPanel")->isVisible());
    EXPECT_TRUE(f.window->isVisible());
}

TEST(PreviewWindow, ASourceThatCannotPrintIsToldAndNothingOpens)
{
    // A report with no source set: Preview refuses it with one warning and returns false, and no
    // window opens.
    TDBExpress report;
    ScriptedPrompter prompter;
    EXPECT_FALSE(TfrmPreviewDbGrid::Preview(report, prompter));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown().first().caption, "DBExpress Version 1.01");
    EXPECT_EQ(prompter.lastText(), "DBGird未指定错误！");
    EXPECT_EQ(prompter.shown().first().icon, Prompter::Icon::Warning);
}

/*
 * Exercises the TfrmPrintSet dialog that edits a PageDecor: files inserted before and after the
 * table, font panels, header and footer texts, and OK versus cancel. The file and font choosers
 * are replaced with lambdas, so a test steers the dialog by setting what the next choice returns
 * and then clicking buttons. decor() is read back after accept, confirm or reject.
 */
#include "platform/Prompter.h"
#include "reports/ui/TfrmPrintSet.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace vek;

namespace {

// Writes the bytes to a file in dir and returns its path; dir must outlive every use of that path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(PrintSet, InsertedFilesBecomeTheTextsAroundTheTable)
{
    QTemporaryDir dir;
    QStringEncoder gbk("GB18030");
    // The text file is in GB18030 with a CRLF line end, and the beforeText check expects a single
    // newline in its place.
    const QString txt = writeFile(dir, "before.txt", gbk.encode(QString::fromUtf8("本学期学生名单\r\n第二行")));
    // An RTF file with a bold group and code-page escapes; the bold must survive into
    // decor().after as HTML styling.
    const QString rtf = writeFile(dir, "after.rtf", "{\\rtf1\\ansi\\ansicpg936 {\\b \\'b0\\'e0\\'d6\\'f7\\'c8\\'ce}:\\'cd\\'f5}");
    ScriptedPrompter prompter;
    PageDecor start;
    start.footerCenter = "第&[page]页";
    TfrmPrintSet set(start, prompter);
    QString next;
    // Each insert click asks this chooser, which returns whatever next holds at that moment.
    set.setFileChooser([&] { return next; });
    next = txt;
    set.findChild<QPushButton *>("insertBeforeFile")->click();
    next = rtf;
    set.findChild<QPushButton *>("insertAfterFile")->click();
    next = dir.filePath("missing.rtf");
    // A missing file is refused with one prompt that names it, and both texts stay as they were.
    EXPECT_FALSE(set.insertFile(true));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_TRUE(prompter.lastText().contains("missing.rtf"));
    EXPECT_EQ(set.findChild<QTextEdit *>("beforeText")->toPlainText(), QString::fromUtf8("本学期学生名单\n第二行"));
    EXPECT_EQ(set.findChild<QTextEdit *>("afterText")->toPlainText(), QString::fromUtf8("班主任:王"));

    set.findChild<QPushButton *>("okButton")->click();
    EXPECT_EQ(set.result(), QDialog::Accepted);
    const PageDecor d = set.decor();
    EXPECT_TRUE(d.before.contains(QString::fromUtf8("本学期学生名单")));
    EXPECT_TRUE(d.after.contains("font-weight")) << "the bold stays";
    // Fields the dialog was given and never touched, such as footerCenter, come back unchanged.
    EXPECT_EQ(d.footerCenter, "第&[page]页");
    EXPECT_TRUE(d.headerLeft.isEmpty());
}

TEST(PrintSet, FontPanelsAndCancel)
{
    ScriptedPrompter prompter;
    PageDecor start;
    start.headerCenter = "学生档案";
    TfrmPrintSet set(start, prompter);
    QFont big("Noto Sans CJK SC", 20);
    // The font chooser ignores the current font and always returns the 20-point one.
    set.setFontChooser([&](const QFont &) { return std::optional<QFont>(big); });
    auto *panel = set.findChild<QLabel *>("headerFont");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), "字体设置");
    EXPECT_EQ(panel->toolTip(), "鼠标双击");
    // A double click on the panel is what opens the font chooser.
    QTest::mouseDClick(panel, Qt::LeftButton);
    set.findChild<QPlainTextEdit *>("headerCenter")->setPlainText("改过");
    // confirm() commits both the chosen font and the edited header text into decor().
    set.confirm();
    EXPECT_EQ(set.decor().headerFont.pointSize(), 20);
    EXPECT_EQ(set.decor().headerCenter, "改过");

    TfrmPrintSet again(start, prompter);
    again.findChild<QPlainTextEdit *>("headerCenter")->setPlainText("不要");
    // Cancel discards the edit, so decor() still holds the header from start.
    again.findChild<QPushButton *>("cancelButton")->click();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(again.decor().headerCenter, "学生档案");
}

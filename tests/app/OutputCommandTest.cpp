/*
 * Tests the command-line options that write output. CommandLine::parse is checked on its own for
 * which option combinations it accepts. Runs of the program against one demo library, built once
 * for the suite, then export records to CSV and Word, print a report to PDF, and check that
 * refusals and failures exit non-zero without leaving a file behind.
 */
#include "app/CommandLine.h"
#include "platform/Query.h"
#include "platform/TDModule.h"
#include "support/ProgramRun.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vek;

namespace {

using test::ProgramRun;

ProgramRun vek2000(const QStringList &args, const QString &user = "admin", const QString &password = "admin")
{
    return test::RunProgram(VEK2000_BIN, args, user, password);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so the checks that follow fail instead of
    // stopping the run.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One demo library for every case: building it takes a while.
class OutputCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder is created before lib() and ini() are used, since both build paths inside it.
        dir = new QTemporaryDir;
        const ProgramRun made = vek2000({"--make-demo", lib(), "--ini", ini()});
        ASSERT_EQ(made.code, 0) << made.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static QString lib() { return dir->filePath("demo.vek"); }
    static QString ini() { return dir->filePath("vek2000.Ini"); }
    static QString out(const QString &name) { return dir->filePath(name); }
    static int students()
    {
        TDModule db;
        db.openSqliteFile(lib());
        // The count goes through quoteIdent so that the table name is spelled the way the program
        // spells it.
        return Query::scalar(db, "SELECT count(*) FROM " + db.dialect().quoteIdent("学生档案")).toInt();
    }

    static QTemporaryDir *dir;
};
QTemporaryDir *OutputCommand::dir = nullptr;

} // namespace

TEST(CommandLineOutput, OptionsGoTogetherOrAreRefused)
{
    // An export needs its title, a format and an output path together.
    const CommandLine ok = CommandLine::parse(
        {"vek2000", "a.vek", "--export", "学生档案", "--format", "doc", "--output", "/t/x.docx"});
    EXPECT_TRUE(ok.error.isEmpty()) << ok.error.toStdString();
    EXPECT_EQ(ok.exportTitle, "学生档案");
    EXPECT_TRUE(ok.writesOutput());
    // The report title can be given as --report=name, and --title sets the heading.
    const CommandLine report = CommandLine::parse({"vek2000", "a.vek", "--report=学生档案", "--pdf", "r.pdf", "--title", "名单"});
    EXPECT_TRUE(report.error.isEmpty()) << report.error.toStdString();
    EXPECT_EQ(report.reportHeading, "名单");

    // A report and an export in the same run are refused together.
    const QStringList refused[] = {
        {"vek2000", "a.vek", "--export", "t", "--output", "x"},                     // no format
        {"vek2000", "a.vek", "--export", "t", "--format", "pdf", "--output", "x"},  // unknown format
        {"vek2000", "--export", "t", "--format", "csv", "--output", "x"},           // no library
        {"vek2000", "a.vek", "--report", "t"},                                      // no PDF
        {"vek2000", "a.vek", "--pdf", "x.pdf"},                                     // no report
        {"vek2000", "a.vek", "--export", "t", "--format", "csv", "--output", "x", "--report", "t", "--pdf", "y"},
    };
    for (const QStringList &args : refused)
        EXPECT_FALSE(CommandLine::parse(args).error.isEmpty()) << args.join(' ').toStdString();
    const ProgramRun bad = vek2000({"a.vek", "--export", "t", "--format", "pdf", "--output", "x"});
    // A parse error exits with 2 and prints the parser's message.
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains("unknown export format pdf")) << bad.err.toStdString();
}

TEST_F(OutputCommand, ExportsEveryRecordInTheChosenFormat)
{
    // The output path has no extension, and the file is read back as 学生.csv.
    const ProgramRun csv = vek2000({lib(), "--ini", ini(), "--export", "学生档案", "--format", "csv", "--output", out("学生")});
    ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
    // The CSV is decoded as GB18030 and split on CRLF. It holds one header line plus one line per
    // student.
    const QStringList lines = QString(QStringDecoder("GB18030")(readAll(out("学生.csv")))).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), students() + 1);
    EXPECT_TRUE(lines[0].startsWith("学号,姓名,性别,出生日期")) << lines[0].toStdString();
    EXPECT_TRUE(lines.join('\n').contains("郭鹏鹏"));

    // If there is no unzip, the rest is skipped after the CSV checks have already run.
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "no unzip to read the Word document";
    const ProgramRun doc = vek2000({lib(), "--ini", ini(), "--export", "学生档案", "--format", "doc", "--output", out("学生.docx")});
    ASSERT_EQ(doc.code, 0) << doc.err.toStdString();
    QProcess unzip;
    // unzip -p writes the document part to standard output without extracting it.
    unzip.start("unzip", {"-p", out("学生.docx"), "word/document.xml"});
    unzip.waitForFinished();
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    // The Word table has one row per student plus a header row.
    EXPECT_EQ(xml.count("<w:tr>"), students() + 1);
    EXPECT_TRUE(xml.contains("郭鹏鹏"));
}

TEST_F(OutputCommand, PrintsTheReportIntoAPdf)
{
    const ProgramRun r = vek2000({lib(), "--ini", ini(), "--report", "学生档案", "--pdf", out("学生.pdf"), "--title", "学生名单"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray pdf = readAll(out("学生.pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // "/Type /Page" followed by anything but "s" counts page objects and not the "/Pages" tree.
    // Latin-1 maps each byte to one character.
    EXPECT_GE(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page[^s]")), 1);
}

TEST_F(OutputCommand, RefusalsAndFailuresExitNonZeroWithTheMessage)
{
    // The teacher may print 学生档案 but not export it.
    {
        TDModule db;
        db.openSqliteFile(lib());
        // Only exportRight is cleared, so the teacher can still print the report.
        Query::run(db, "UPDATE usys_displist SET exportRight = :HostNo WHERE UserID = :HostUser",
                   {{":HostNo", false}, {":HostUser", "teacher"}});
    }
    struct Case {
        QStringList args;
        QString user, password, message, file;
    };
    // In the wrong-password case the message is empty, which every output contains, so only the
    // exit code and the missing file are checked. The unwritable path has no file to check.
    const Case cases[] = {
        {{"--export", "学生档案", "--format", "xml", "--output", out("t.xml")}, "teacher", "teacher",
         "你没有输出的权利！", out("t.xml")},
        {{"--export", "学生档案", "--format", "csv", "--output", out("w.csv")}, "admin", "wrong", "", out("w.csv")},
        {{"--report", "没有这个", "--pdf", out("n.pdf")}, "admin", "admin", "资源未能打开", out("n.pdf")},
        {{"--export", "学生档案", "--format", "csv", "--output", "/nonexistent-folder/x.csv"}, "admin", "admin",
         "文件未能生成", ""},
    };
    for (const Case &c : cases) {
        // Each case runs against the shared library and INI file, with the case's own login.
        const ProgramRun r = vek2000(QStringList{lib(), "--ini", ini()} + c.args, c.user, c.password);
        EXPECT_NE(r.code, 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        if (!c.file.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.file)) << c.file.toStdString();
        }
    }
    const ProgramRun teacherPrints = vek2000({lib(), "--ini", ini(), "--report", "学生档案", "--pdf", out("t.pdf")}, "teacher", "teacher");
    EXPECT_EQ(teacherPrints.code, 0) << teacherPrints.err.toStdString();
}

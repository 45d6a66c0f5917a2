/*
 * Tests command-line handling in two ways: CommandLine::parse is called directly, and the built
 * program VEK2000_BIN is run as a child process through runProgram, which captures its exit code
 * and output. The process tests cover creating a library with --new and refusing to overwrite it,
 * and a killed build that leaves no library behind. They also cover building the demo library and
 * its settings, and opening a resource for a screenshot without waiting on a message.
 */
#include "app/CommandLine.h"
#include "platform/IniFile.h"
#include "platform/Query.h"
#include "platform/TDModule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace vek;

namespace {

// The result of one child run: its exit code and its stdout and stderr decoded as UTF-8.
struct ProgramRun {
    int code;
    QString out, err;
};

ProgramRun runProgram(const QStringList &args)
{
    QProcess p;
    p.start(VEK2000_BIN, args);
    // A run that does not exit normally reports -1 instead of an exit code.
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(CommandLine, Parse)
{
    // sqlserver and {debug} are bare keywords, and --ini takes the next argument as the path,
    // keeping its case.
    CommandLine cl = CommandLine::parse({"vek2000", "sqlserver", "{debug}", "--ini", "/t/a.Ini"});
    EXPECT_TRUE(cl.sqlServer);
    EXPECT_TRUE(cl.debug);
    EXPECT_EQ(cl.iniPath, "/t/a.Ini");
    EXPECT_TRUE(cl.error.isEmpty());

    EXPECT_TRUE(CommandLine::parse({"vek2000", "SqlServer"}).sqlServer) << "any mix of capitals";

    // An argument that is not an option becomes the library path, and --new also accepts its value
    // after '='.
    cl = CommandLine::parse({"vek2000", "/d/school.vek", "--new=/d/n"});
    EXPECT_EQ(cl.libraryPath, "/d/school.vek");
    EXPECT_EQ(cl.newLibrary, "/d/n");

    // Each of these sets an error: --ini without a value, an unknown option, and two library
    // paths.
    EXPECT_FALSE(CommandLine::parse({"vek2000", "--ini"}).error.isEmpty());
    EXPECT_FALSE(CommandLine::parse({"vek2000", "--bogus"}).error.isEmpty());
    EXPECT_FALSE(CommandLine::parse({"vek2000", "a.vek", "b.vek"}).error.isEmpty());
}

TEST(CommandLine, NewCreatesTheLibraryOnceAndRefusesTheSecondTime)
{
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).filePath("x");
    // --new takes a base name without an extension; the file it creates is base + ".vek".
    ProgramRun r = runProgram({"--new", base});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("资源库文件创建完成，欢迎使用!")) << r.out.toStdString();
    ASSERT_TRUE(QFile::exists(base + ".vek"));
    // The file's bytes are kept so the refused second run can be shown to leave it unchanged.
    const QByteArray before = [&] {
        QFile f(base + ".vek");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    r = runProgram({"--new", base});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains("数据文件已经存在!")) << r.err.toStdString();
    QFile f(base + ".vek");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // Creation in a folder that does not exist must fail with a non-zero code.
    r = runProgram({"--new", "/nonexistent-folder/y"});
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains("数据文件创建失败!")) << r.err.toStdString();
}

// Killed while it builds the demo (100,000 rows take a while), the program leaves no
// library under the name: no empty one with a password-less admin, none that --new would
// refuse to replace.
TEST(CommandLine, AKilledBuildLeavesNoLibraryUnderTheName)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("demo.vek");
    QProcess p;
    // The ini is placed in the temporary folder so the run writes its settings there.
    p.start(VEK2000_BIN, {"--make-demo", path, "--ini", QDir(dir.path()).filePath("vek2000.Ini")});
    ASSERT_TRUE(p.waitForStarted());
    // Killed as soon as the first file appears, and then once more a little later.
    QStringList seen;
    // Polls every 5 ms, up to 3000 times (about 15 seconds), until a file, hidden ones included,
    // appears or the process stops.
    for (int i = 0; i < 3000 && seen.isEmpty() && p.state() == QProcess::Running; ++i) {
        QThread::msleep(5);
        seen = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    }
    ASSERT_FALSE(seen.isEmpty()) << "the build made no file";
    // The extra 150 ms lets the build get further before the kill, so a later stage is interrupted
    // too.
    QThread::msleep(150);
    p.kill();
    p.waitForFinished();
    // CrashExit proves the kill arrived before the program finished on its own.
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << "finished before it was killed: nothing shown";
    EXPECT_FALSE(QFile::exists(path)) << seen.join(' ').toStdString();

    // --new must now succeed on the same path, and the new library must hold exactly one user in
    // usys_Users.
    const ProgramRun r = runProgram({"--new", path});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    TDModule db;
    db.openSqliteFile(path);
    EXPECT_EQ(Query::scalar(db, "SELECT count(*) FROM usys_Users").toInt(), 1);
}

TEST(CommandLine, MakeDemoBuildsTheSchoolLibrary)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("demo.vek");
    const QString ini = QDir(dir.path()).filePath("vek2000.Ini");
    const ProgramRun r = runProgram({"--make-demo", path, "--ini", ini});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The calculated-field setting must land in the ini named by --ini.
    EXPECT_EQ(IniFile(ini).value("学生档案", "CalcField0"), "年龄:now-出生日期") << "the settings file named by --ini";

    TDModule db;
    db.openSqliteFile(path);
    // The demo must hold at least 30 students spread over 4 classes.
    EXPECT_GE(Query::scalar(db, "SELECT count(*) FROM 学生档案").toInt(), 30);
    EXPECT_EQ(Query::scalar(db, "SELECT count(DISTINCT 班级) FROM 学生档案").toInt(), 4);
    // The row flagged '1' is the grid resource; its parent code is looked up as another row's
    // child to find the directory row above it.
    Query q(db, "SELECT AppTitle, FirstTable, Flag, parent FROM usys_system WHERE Flag = '1'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "学生档案");
    EXPECT_EQ(q.value(1).toString(), "学生档案");
    const QString parent = q.value(3).toString();
    EXPECT_EQ(Query::scalar(db, "SELECT AppTitle FROM usys_system WHERE child = :HostCode AND (Flag IS NULL OR Flag = '')",
                            {{":HostCode", parent}})
                  .toString(),
              "学生管理")
        << "the grid application hangs under its directory";
    // Ten characters matches the yyyy-MM-dd form.
    EXPECT_EQ(Query::scalar(db, "SELECT 出生日期 FROM 学生档案 ORDER BY 编号 LIMIT 1").toString().size(), 10)
        << "dates stored as yyyy-MM-dd";
}

TEST(CommandLine, OpenStartsOnAResourceAndUnattendedRunsNeverWait)
{
    QTemporaryDir dir;
    const QString lib = dir.filePath("demo.vek");
    const QString ini = dir.filePath("vek2000.Ini");
    // The library is built with the default settings, then an empty ini is created so the runs
    // below start from blank settings.
    ASSERT_EQ(runProgram({"--make-demo", lib}).code, 0);
    QFile(ini).open(QIODevice::WriteOnly);

    const QString plain = dir.filePath("plain.png");
    const QString withGrid = dir.filePath("grid.png");
    // A screenshot with nothing opened is the baseline that the second grab must differ from.
    ASSERT_EQ(runProgram({"--ini", ini, "--screenshot", plain, lib}).code, 0);
    const ProgramRun run = runProgram({"--ini", ini, "--open", QStringLiteral("学生档案"), "--screenshot", withGrid, lib});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QFile a(plain), b(withGrid);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_NE(a.readAll(), b.readAll()) << "the grab shows the opened window";

    // A message is printed instead of waiting for a click.
    const ProgramRun missing = runProgram({"--ini", ini, "--open", QStringLiteral("没有这个"), "--screenshot", plain, lib});
    EXPECT_EQ(missing.code, 0);
    EXPECT_TRUE((missing.out + missing.err).contains(QStringLiteral("您没有权利使用本模块或打开发生错误,请与管理员联系！")))
        << missing.err.toStdString();
}

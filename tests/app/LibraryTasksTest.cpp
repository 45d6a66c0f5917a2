/*
 * Tests the library tasks that run from the command line. LibraryTask::take is checked on its own
 * for which options it consumes, which it leaves, and which combinations it refuses. The fixture
 * tests run the built program: each makes a fresh demo library and INI file with --make-demo in
 * its own folder, then imports CSV files or copies the library to a PostgreSQL test server and
 * back. contents() dumps every table so that two libraries can be compared row by row.
 */
#include "app/LibraryTasks.h"
#include "platform/Query.h"
#include "platform/TDModule.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vek;

namespace {

using test::ProgramRun;

// VEK2000_BIN is the program under test, and admin/admin is the login used unless a case gives
// another.
ProgramRun runProgram(const QStringList &args, const QString &user = "admin", const QString &password = "admin")
{
    return test::RunProgram(VEK2000_BIN, args, user, password);
}

// Every table of a library as "table: row" lines, the rows in a fixed order.
QStringList contents(TDModule &db)
{
    QStringList tables = db.tableNames();
    // SQLite's own tables are skipped because they exist only in the file and would never match
    // the server's list.
    tables.removeIf([](const QString &t) { return t.startsWith("sqlite_"); });
    // Tables are sorted without case and written lowercased, so a file's "Students" and a server's
    // folded "students" line up.
    tables.sort(Qt::CaseInsensitive);
    QStringList out;
    for (const QString &table : tables) {
        QStringList rows;
        Query q(db, "SELECT * FROM " + db.dialect().quoteIdent(table));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << table.toLower() + ": " + cells.join('|');
        }
        // Rows are sorted because SELECT * promises no order. Each table ends with a "name rows N"
        // line, so an empty table still shows up in the dump.
        rows.sort();
        out << rows << table.toLower() + QStringLiteral(" rows %1").arg(rows.size());
    }
    return out;
}

class LibraryTasksRun : public ::testing::Test {
protected:
    // The demo is made again for each test, so rows imported by one test never reach another.
    void SetUp() override
    {
        m_lib = m_dir.filePath("lib.vek");
        m_ini = m_dir.filePath("vek2000.Ini");
        ASSERT_EQ(runProgram({"--make-demo", m_lib, "--ini", m_ini}).code, 0);
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // The QFile closes when this function returns, so the bytes are on disk before the program
        // is started.
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    int rows(const QString &sql)
    {
        // A new connection is opened for each count, so it sees what the separate program process
        // committed.
        TDModule db;
        db.openSqliteFile(m_lib);
        return Query::scalar(db, sql).toInt();
    }

    QTemporaryDir m_dir;
    QString m_lib, m_ini;
};

} // namespace

TEST(LibraryTaskOptions, TakesItsOwnOptionsAndLeavesTheRest)
{
    // take removes only its own options and their values, and leaves --ini and the library path
    // for the rest of the program.
    QStringList args{"vek2000", "--import", "a.xls", "--table", "Sheet1", "--as", "成绩", "--ini", "x.Ini", "lib.vek"};
    LibraryTask t = LibraryTask::take(args);
    EXPECT_EQ(t.kind, LibraryTask::Kind::Import);
    EXPECT_EQ(t.file, "a.xls");
    EXPECT_EQ(t.table, "Sheet1");
    EXPECT_EQ(t.as, "成绩");
    EXPECT_TRUE(t.error.isEmpty());
    EXPECT_EQ(args, (QStringList{"vek2000", "--ini", "x.Ini", "lib.vek"}));

    // --copy-library consumes both the source and the target.
    args = {"vek2000", "--copy-library", "lib.vek", "postgresql://h:5433/db"};
    t = LibraryTask::take(args);
    EXPECT_EQ(t.kind, LibraryTask::Kind::CopyLibrary);
    EXPECT_EQ(t.copyTarget, "postgresql://h:5433/db");
    EXPECT_EQ(args, QStringList{"vek2000"});

    // In order, these are: --import without a file; --as followed by another option; --as together
    // with --into; --table without --import; and --copy-library with only one argument.
    const QList<QStringList> refused{{"vek2000", "--import"},
                                     {"vek2000", "--import", "a.csv", "--as", "--into", "x"},
                                     {"vek2000", "--import", "a.csv", "--as", "t", "--into", "x"},
                                     {"vek2000", "--table", "t", "lib.vek"},
                                     {"vek2000", "--copy-library", "lib.vek"}};
    for (QStringList a : refused)
        EXPECT_FALSE(LibraryTask::take(a).error.isEmpty()) << a.join(' ').toStdString();
    args = {"vek2000", "lib.vek"};
    EXPECT_EQ(LibraryTask::take(args).kind, LibraryTask::Kind::None);
}

TEST_F(LibraryTasksRun, ImportMakesATableOrAppendsThroughTheGridsRules)
{
    // The lines end in CRLF. The second record's 学号 is one the demo already holds.
    const QString csv = writeFile("new.csv", "学号,姓名,性别\r\nZ1,甲,女\r\n2026001,乙,男\r\nZ3,丙,女\r\n");
    ProgramRun r = runProgram({"--import", csv, "--ini", m_ini, m_lib});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The new table's name comes from the file name and is shown in capitals.
    EXPECT_EQ(r.out.trimmed(), "数据表\"NEW\"导入成功,导入记录3!");
    EXPECT_EQ(rows("SELECT count(*) FROM NEW"), 3);

    // The table is there now: nobody answers the replace question, so it stays.
    r = runProgram({"--import", csv, "--as", "new", "--ini", m_ini, m_lib});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("已存在，确认要删除重建吗?")) << r.err.toStdString();

    // Into the grid application: the second record repeats a 学号 and stops it.
    const int before = rows("SELECT count(*) FROM 学生档案");
    // Appending stops at the duplicate, so only Z1 goes in and Z3 is never reached.
    r = runProgram({"--import", csv, "--into", "学生档案", "--ini", m_ini, m_lib});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("不能重复")) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), "共导入1条数据");
    EXPECT_EQ(rows("SELECT count(*) FROM 学生档案"), before + 1);
    EXPECT_EQ(rows("SELECT count(*) FROM 学生档案 WHERE 编号 = 'Z1' AND 性别 = '女'"), 1);

    const ProgramRun denied = runProgram({"--import", csv, "--into", "学生档案", "--ini", m_ini, m_lib}, "admin", "wrong");
    EXPECT_EQ(denied.code, 1);
    EXPECT_TRUE(denied.err.contains("系统无法让您登录")) << denied.err.toStdString();
    // Naming the user table as the target exits 1, and the next line confirms that 学生档案 is
    // unchanged.
    EXPECT_EQ(runProgram({"--import", csv, "--as", "usys_Users", "--ini", m_ini, m_lib}).code, 1);
    EXPECT_EQ(rows("SELECT count(*) FROM 学生档案"), before + 1);
}

TEST_F(LibraryTasksRun, ALibraryGoesToTheServerAndBackUnchanged)
{
    if (!test::serverAvailable())
        GTEST_SKIP() << "*** no PostgreSQL test cluster (run ./test.sh): server-mode test skipped ***";
    {
        // A key deleted at the end: the sequence stands past the highest key left.
        TDModule db;
        db.openSqliteFile(m_lib);
        // The program's counter for usys_Users then stands past every remaining id, so the later
        // nextUser calls show whether the copies keep that counter or restart from the highest id.
        Query::run(db, "INSERT INTO usys_Users (uid, ulevel, pwd) VALUES ('gone', '1', '')");
        Query::run(db, "DELETE FROM usys_Users WHERE uid = 'gone'");
    }
    test::TestDatabase server(Engine::Postgres);
    const ServerParams p = test::serverParams(server.serverDatabase());
    // The URL carries the user, host, port and database, but no password.
    const QString url = QString("postgresql://%1@%2:%3/%4").arg(p.user, p.host).arg(p.port).arg(p.database);
    ProgramRun r = runProgram({"--copy-library", m_lib, url, "--ini", m_ini});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("资源库复制完成")) << r.out.toStdString();

    // Copying onto a library that is there already is refused, and changes nothing.
    r = runProgram({"--copy-library", m_lib, url, "--ini", m_ini});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("目标数据库已有数据表")) << r.err.toStdString();

    const QString back = m_dir.filePath("back.vek");
    // The library comes back into a new file from the server, not from the original file.
    r = runProgram({"--copy-library", url, back, "--ini", m_ini});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    TDModule original, returned;
    original.openSqliteFile(m_lib);
    returned.openSqliteFile(back);
    const QStringList expected = contents(original);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(contents(returned), expected);
    // Values on the server may be rendered differently from the file, so only the number of dump
    // lines is compared.
    EXPECT_EQ(contents(server.db()).size(), expected.size());
    // Kinds came through both engines.
    for (const QString &table : original.tableNames()) {
        if (table.startsWith("sqlite_"))
            continue;
        const ColumnList a = original.columns(table), b = returned.columns(table);
        ASSERT_EQ(a.size(), b.size()) << table.toStdString();
        for (int i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].kind, b[i].kind) << table.toStdString() << "." << a[i].name.toStdString();
            EXPECT_EQ(a[i].autoIncrement, b[i].autoIncrement) << table.toStdString() << "." << a[i].name.toStdString();
        }
    }
    // Identities go on where they stood, on the server and back in the file.
    const auto nextUser = [](TDModule &db) {
        // The same uid goes into each library, so each insert can read back the id it was given.
        Query::run(db, "INSERT INTO usys_Users (uid, ulevel, pwd) VALUES ('next', '1', '')");
        return Query::scalar(db, "SELECT id FROM usys_Users WHERE uid = 'next'").toInt();
    };
    const int expectedNext = nextUser(original);
    EXPECT_EQ(nextUser(server.db()), expectedNext);
    EXPECT_EQ(nextUser(returned), expectedNext);
}

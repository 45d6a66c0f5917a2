#include "catalog/CatalogTables.h"
#include "catalog/ColumnDefaults.h"
#include "catalog/LibraryCopy.h"
#include "catalog/TableIndexes.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/TDModule.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QTimeZone>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vek;

namespace {

using Kind = ColumnInfo::Kind;

// Each column's default as SQLite reports it, the way it was written; <none> for none.
QStringList fileDefaults(TDModule &db, const QString &table)
{
    QStringList out;
    Query q(db, "PRAGMA table_info(" + db.dialect().quoteExactIdent(table) + ")");
    while (q.next())
        out << q.value(1).toString() + '=' + (q.value(4).isNull() ? QStringLiteral("<none>") : q.value(4).toString());
    return out;
}

// Each index is rendered as "name unique(col, col desc)" and the indexes are joined with "; ", for
// example "IX_Class_Name (班级, Name desc)". QList::value gives false past the end of descending, so
// a short list reads as ascending.
QString describe(const IndexList &list)
{
    QStringList out;
    for (const TableIndex &ix : list) {
        QStringList cols;
        for (qsizetype i = 0; i < ix.columns.size(); ++i)
            cols << ix.columns[i] + (ix.descending.value(i) ? " desc" : "");
        out << ix.name + (ix.unique ? " unique(" : " (") + cols.join(", ") + ')';
    }
    return out.join("; ");
}

// A current date-time as either engine hands it back, within a day of now (SQLite's is UTC).
bool isNow(const QVariant &v)
{
    // One engine hands back a QDateTime and the other a text. left(19) keeps "yyyy-MM-dd HH:mm:ss"
    // and drops any fractional seconds or zone suffix.
    QDateTime t = v.typeId() == QMetaType::QDateTime
        ? v.toDateTime()
        : QDateTime::fromString(v.toString().left(19), "yyyy-MM-dd HH:mm:ss");
    // setTimeZone relabels the wall-clock time as UTC without shifting it, which matches SQLite's
    // UTC CURRENT_TIMESTAMP. The two-day window absorbs any offset a local time carries.
    t.setTimeZone(QTimeZone::utc());
    return t.isValid() && qAbs(t.secsTo(QDateTime::currentDateTimeUtc())) < 2 * 86400;
}

} // namespace

// What each engine's default text means on the other engine, for a column of a kind.
TEST(LibraryCopyDefaults, OnlyWhatBothEnginesReadAlikeIsCarried)
{
    // toServer and toFile give the expected render on each engine, where an empty string means the
    // default is dropped.
    struct Case {
        const char *expression;
        Engine from;
        Kind kind;
        int size;
        const char *toServer; // "" : left off
        const char *toFile;
    };
    // For example, "'-1'::integer" from the server loses its cast and renders as -1 on both
    // engines. current_timestamp on a Date column becomes CURRENT_DATE. TRUE on a Boolean column
    // becomes true on the server but 1 in the file.
    const Case cases[] = {
        {"42", Engine::Sqlite, Kind::Integer, 0, "42", "42"},
        {"-1.5", Engine::Sqlite, Kind::Float, 0, "-1.5", "-1.5"},
        {"'-1'::integer", Engine::Postgres, Kind::Integer, 0, "-1", "-1"},
        {"(7)", Engine::Sqlite, Kind::Currency, 0, "7", "7"},
        {"'it''s'", Engine::Sqlite, Kind::Text, 10, "'it''s'", "'it''s'"},
        {"'O''Brien'::character varying", Engine::Postgres, Kind::Text, 20, "'O''Brien'", "'O''Brien'"},
        {"'a::b'::text", Engine::Postgres, Kind::Memo, 0, "'a::b'", "'a::b'"},
        {"'2020-02-29'::date", Engine::Postgres, Kind::Date, 0, "'2020-02-29'", "'2020-02-29'"},
        {"'2020-02-30'", Engine::Sqlite, Kind::Date, 0, "", ""},
        {"CURRENT_TIMESTAMP", Engine::Sqlite, Kind::DateTime, 0, "CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
        {"current_timestamp", Engine::Sqlite, Kind::Date, 0, "CURRENT_DATE", "CURRENT_DATE"},
        {"now()", Engine::Postgres, Kind::DateTime, 0, "CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
        {"CURRENT_TIMESTAMP(0)", Engine::Postgres, Kind::DateTime, 0, "CURRENT_TIMESTAMP", "CURRENT_TIMESTAMP"},
        {"CURRENT_DATE", Engine::Postgres, Kind::Date, 0, "CURRENT_DATE", "CURRENT_DATE"},
        {"TRUE", Engine::Sqlite, Kind::Boolean, 0, "true", "1"},
        {"0", Engine::Sqlite, Kind::Boolean, 0, "false", "0"},
        // Left off: values that do not fit the column, and expressions not understood.
        {"'abc'", Engine::Sqlite, Kind::Integer, 0, "", ""},
        {"1.5", Engine::Sqlite, Kind::Integer, 0, "", ""},
        {"'toolong'", Engine::Sqlite, Kind::Text, 3, "", ""},
        {"CURRENT_TIMESTAMP", Engine::Sqlite, Kind::Integer, 0, "", ""},
        {"(datetime('now','localtime'))", Engine::Sqlite, Kind::DateTime, 0, "", ""},
        {"nextval('t_id_seq'::regclass)", Engine::Postgres, Kind::Integer, 0, "", ""},
        {"('now'::text)::date", Engine::Postgres, Kind::Date, 0, "", ""},
        {"'a' || 'b'", Engine::Sqlite, Kind::Text, 0, "", ""},
        {"'x'); DROP TABLE t; --", Engine::Sqlite, Kind::Text, 0, "", ""},
        {"random()", Engine::Sqlite, Kind::Float, 0, "", ""},
        {"NULL", Engine::Sqlite, Kind::Text, 0, "", ""},
    };
    const auto server = SqlDialect::create(Engine::Postgres);
    const auto file = SqlDialect::create(Engine::Sqlite);
    for (const Case &c : cases) {
        ColumnInfo col;
        col.kind = c.kind;
        col.size = c.size;
        // Each default is parsed once with its source engine. It is then rendered against both
        // dialects with the column's kind and size, so 'toolong' is dropped for a Text column of
        // size 3.
        const ColumnDefault d = ColumnDefault::parse(QString::fromUtf8(c.expression), c.from);
        EXPECT_EQ(d.render(col, *server), QString::fromUtf8(c.toServer)) << c.expression;
        EXPECT_EQ(d.render(col, *file), QString::fromUtf8(c.toFile)) << c.expression;
    }
}

// A user's tables go to the server and back with their indexes, defaults and names as
// spelled; a server table made elsewhere with capitals in its name comes over too.
TEST(LibraryCopyRoundTrip, IndexesDefaultsAndNamesSurviveBothWays)
{
    if (!test::serverAvailable())
        GTEST_SKIP() << "*** no PostgreSQL test cluster (run ./test.sh): server-mode test skipped ***";
    QTemporaryDir dir;
    const QString lib = dir.filePath("lib.vek");
    {
        TDModule db;
        db.createSqliteFile(lib);
        // The defaults cover a number, a text with a doubled quote, CURRENT_TIMESTAMP, and an
        // expression (lower('X')) that the copy is expected to drop.
        Query::run(db, "CREATE TABLE \"Students\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "\"学号\" varchar(20) NOT NULL, \"Name\" varchar(40), \"班级\" varchar(10), "
                       "\"score\" integer DEFAULT 60, \"note\" varchar(40) DEFAULT 'it''s new', "
                       "\"added\" datetime DEFAULT CURRENT_TIMESTAMP, \"odd\" varchar(10) DEFAULT (lower('X')))");
        Query::run(db, "CREATE UNIQUE INDEX \"UX_Students_学号\" ON \"Students\" (\"学号\")");
        Query::run(db, "CREATE INDEX \"IX_Class_Name\" ON \"Students\" (\"班级\", \"Name\" DESC)");
        // The UNIQUE column constraint makes an implicit index, which the server later reports as
        // 课程_名称_key.
        Query::run(db, "CREATE TABLE \"课程\" (\"编号\" integer PRIMARY KEY, \"名称\" varchar(20) UNIQUE, "
                       "\"学分\" float DEFAULT 2.5)");
        // On the server this name belongs to the key of the table Students.
        Query::run(db, "CREATE INDEX \"Students_pkey\" ON \"课程\" (\"学分\")");
        Query::run(db, "INSERT INTO \"Students\" (\"学号\", \"Name\", \"班级\") VALUES ('S1', 'Ann', 'A'), ('S2', 'Bo', 'A')");
        Query::run(db, "INSERT INTO \"课程\" (\"编号\", \"名称\") VALUES (1, '数学'), (2, '语文')");
    }
    test::TestDatabase server(Engine::Postgres);
    ConnectionTarget fileTarget, serverTarget, backTarget;
    fileTarget.file = lib;
    serverTarget.engine = Engine::Postgres;
    serverTarget.server = test::serverParams(server.serverDatabase());
    backTarget.file = dir.filePath("back.vek");

    // This is the first leg, from the file to the server.
    LibraryCopy::Result r = LibraryCopy::copyLibrary(fileTarget, serverTarget);
    EXPECT_TRUE(r.tables.contains("Students")) << r.tables.join(", ").toStdString();

    TDModule &pg = server.db();
    // The server's names are folded as the program quotes them, so it can open the table.
    EXPECT_EQ(pg.actualTableName("Students"), "students");
    // quoteIdent("Students") must reach the folded server table, so the unquoted form is the one
    // the program opens.
    EXPECT_EQ(Query::scalar(pg, "SELECT count(*) FROM " + pg.dialect().quoteIdent("Students")).toInt(), 2);
    EXPECT_EQ(describe(TableIndexes::read(pg, "students")),
              "ix_class_name (班级, name desc); ux_students_学号 unique(学号)");
    EXPECT_EQ(describe(TableIndexes::read(pg, "课程")), "students_pkey_2 (学分); 课程_名称_key unique(名称)");
    // Rows inserted without the defaulted columns get the defaults; duplicates are refused.
    Query::run(pg, "INSERT INTO students (学号) VALUES ('S3')");
    {
        Query q(pg, "SELECT score, note, added, odd FROM students WHERE 学号 = 'S3'");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 60);
        EXPECT_EQ(q.value(1).toString(), "it's new");
        EXPECT_TRUE(isNow(q.value(2))) << q.value(2).toString().toStdString();
        // odd is NULL because its expression default was dropped on the way over.
        EXPECT_TRUE(q.value(3).isNull());
    }
    // Both unique indexes came over, so repeating a 学号 or a 名称 throws DbError.
    EXPECT_THROW(Query::run(pg, "INSERT INTO students (学号) VALUES ('S1')"), DbError);
    EXPECT_THROW(Query::run(pg, "INSERT INTO 课程 (编号, 名称) VALUES (3, '数学')"), DbError);
    // S3 is removed so the server again holds only the copied rows.
    Query::run(pg, "DELETE FROM students WHERE 学号 = 'S3'");
    // Made on the server by hand, with names the program itself would have folded.
    Query::run(pg, "CREATE TABLE \"Teachers\" (\"ID\" integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                   "\"Name\" varchar(20) DEFAULT 'N/A')");
    Query::run(pg, "CREATE INDEX \"IX_Teachers\" ON \"Teachers\" (\"Name\")");
    Query::run(pg, "INSERT INTO \"Teachers\" (\"Name\") VALUES ('Li'), ('Wang')");
    // Made by the program on the server: folded, and spelled as the user wrote it only in the catalog.
    Query::run(pg, CatalogCreateStatement(CatalogTable::System, pg.dialect()));
    Query::run(pg, "CREATE TABLE " + pg.dialect().quoteIdent("Books") + " (title varchar(20))");
    Query::run(pg, "INSERT INTO usys_system (AppTitle, FirstTable) VALUES ('图书', 'Books')");

    // This is the second leg, from the server into a new file.
    r = LibraryCopy::copyLibrary(serverTarget, backTarget);
    TDModule original, back;
    original.openSqliteFile(lib);
    back.openSqliteFile(backTarget.file);
    // All three tables get their capitals back in the file: teachers from its quoted server name,
    // and books from the catalog's FirstTable.
    EXPECT_EQ(back.actualTableName("students"), "Students");
    EXPECT_EQ(back.actualTableName("teachers"), "Teachers");
    EXPECT_EQ(back.actualTableName("books"), "Books");
    EXPECT_TRUE(r.tables.contains("Students") && r.tables.contains("Teachers")) << r.tables.join(", ").toStdString();

    EXPECT_EQ(describe(TableIndexes::read(original, "Students")),
              "IX_Class_Name (班级, Name desc); UX_Students_学号 unique(学号)");
    EXPECT_EQ(describe(TableIndexes::read(back, "Students")), describe(TableIndexes::read(original, "Students")));
    EXPECT_EQ(describe(TableIndexes::read(back, "课程")), "Students_pkey_2 (学分); 课程_名称_key unique(名称)");
    EXPECT_EQ(describe(TableIndexes::read(back, "Teachers")), "IX_Teachers (Name)");

    // The understood defaults come back as written; the expression is left off.
    QStringList expected = fileDefaults(original, "Students");
    ASSERT_TRUE(expected.contains("odd=lower('X')")) << expected.join(", ").toStdString();
    // The only expected difference is odd, which lost its expression default on the first leg.
    expected.replaceInStrings("odd=lower('X')", "odd=<none>");
    EXPECT_EQ(fileDefaults(back, "Students"), expected);
    EXPECT_EQ(fileDefaults(back, "课程"), fileDefaults(original, "课程"));
    // The identity column has no default in the file. The server's 'N/A' arrives as a plain quoted
    // text.
    EXPECT_EQ(fileDefaults(back, "Teachers"), (QStringList{"ID=<none>", "Name='N/A'"}));

    Query::run(back, "INSERT INTO Students (学号) VALUES ('S4')");
    {
        Query q(back, "SELECT score, note, added FROM Students WHERE 学号 = 'S4'");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 60);
        EXPECT_EQ(q.value(1).toString(), "it's new");
        EXPECT_TRUE(isNow(q.value(2))) << q.value(2).toString().toStdString();
    }
    EXPECT_THROW(Query::run(back, "INSERT INTO Students (学号) VALUES ('S2')"), DbError);
    EXPECT_THROW(Query::run(back, "INSERT INTO 课程 (编号, 名称) VALUES (3, '语文')"), DbError);
    // The hand-made server table's rows and identity came along.
    Query::run(back, "INSERT INTO Teachers (Name) VALUES ('Zhao')");
    // Li and Wang took ids 1 and 2 on the server, so a new row in the file continuing the identity
    // gets 3.
    EXPECT_EQ(Query::scalar(back, "SELECT ID FROM Teachers WHERE Name = 'Zhao'").toInt(), 3);
    EXPECT_EQ(Query::scalar(back, "SELECT count(*) FROM Teachers").toInt(), 3);
}

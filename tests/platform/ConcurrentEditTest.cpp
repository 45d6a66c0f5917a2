/*
 * Tests how RecordSet saves one row of a 成绩 table that another client changes meanwhile. That
 * client is either a second RecordSet on the same connection or one on a second connection, which
 * the fixture opens on first use. When another client has changed the row since it was read, a
 * post is expected to throw RecordConflict naming the field, reread the row and keep the caller's
 * own edits unless the other client changed the same field. Saves write only the columns they
 * changed. Changes to floats, NULLs and bytes must be found exactly, and a post gives up with
 * LockTimeout while another transaction holds the row.
 */
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"
#include "platform/TDModule.h"
#include "support/TestSupport.h"

#include <cmath>
#include <memory>

using namespace vek;
using vek::test::EngineTest;

namespace {

// One row edited by two clients: another window on the same connection, or another
// user on a connection of their own.
class ConcurrentEdit : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        const SqlDialect &d = db().dialect();
        // Postgres has no blob type; bytea holds the picture there.
        const QString blob = GetParam() == Engine::Postgres ? "bytea" : "blob";
        // Each identifier goes through the dialect's quoting, so one statement serves both
        // engines.
        Query::run(db(), "CREATE TABLE " + d.quoteIdent("成绩") + " (" + d.quoteIdent("编号") + " varchar(10) PRIMARY KEY, "
                             + d.quoteIdent("姓名") + " varchar(20), " + d.quoteIdent("分数") + ' ' + d.floatType() + ", "
                             + d.quoteIdent("备注") + " varchar(40), " + d.quoteIdent("照片") + ' ' + blob + ")");
        // 0.1 + 0.2 is a double with no short decimal form, so exact comparison gets tested; the
        // picture starts with a zero byte, so the length 2 must be given to keep it.
        Query::run(db(), "INSERT INTO " + d.quoteIdent("成绩") + " VALUES ('001', '李雷', :HostScore, NULL, :HostPhoto)",
                   {{":HostScore", 0.1 + 0.2}, {":HostPhoto", QByteArray("\x00\x01", 2)}});
    }
    // A second connection to the same library.
    TDModule &otherConnection()
    {
        // Opened on first use only: SQLite reopens the test's file, and the server case connects
        // to the same database by name.
        if (!m_other) {
            m_other = std::make_unique<TDModule>();
            if (GetParam() == Engine::Postgres)
                m_other->openServer(test::serverParams(testDb().serverDatabase()));
            else
                m_other->openSqliteFile(testDb().file());
        }
        return *m_other;
    }
    QVariant stored(const char *field)
    {
        const SqlDialect &d = db().dialect();
        // Reads through the test's own connection, not the second one.
        return Query::scalar(db(), "SELECT " + d.quoteIdent(QString::fromUtf8(field)) + " FROM " + d.quoteIdent("成绩")
                                       + " WHERE " + d.quoteIdent("编号") + " = '001'");
    }
    void change(const char *field, const QVariant &value)
    {
        const SqlDialect &d = db().dialect();
        // Writes through the second connection, so no RecordSet on db() made the change itself.
        Query::run(otherConnection(), "UPDATE " + d.quoteIdent("成绩") + " SET " + d.quoteIdent(QString::fromUtf8(field))
                                          + " = :HostValue WHERE " + d.quoteIdent("编号") + " = '001'",
                   {{":HostValue", value}});
    }
    void TearDown() override
    {
        // The second connection is closed before the base teardown runs.
        m_other.reset();
        EngineTest::TearDown();
    }

    std::unique_ptr<TDModule> m_other;
};

QString conflictText(RecordSet &rs)
{
    // Returns the RecordConflict message, or an empty string when the post went through; any other
    // exception passes to the test.
    try {
        rs.post();
    } catch (const RecordConflict &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST_P(ConcurrentEdit, NeitherClientRevertsTheOther)
{
    // The same steps run for two RecordSets on one connection and for two on separate connections.
    for (const bool sameConnection : {true, false}) {
        SCOPED_TRACE(sameConnection ? "two windows" : "two connections");
        // Resets name and score so the second pass starts from the same row as the first.
        Query::run(db(), "UPDATE " + db().dialect().quoteIdent("成绩") + " SET " + db().dialect().quoteIdent("姓名")
                             + " = '李雷', " + db().dialect().quoteIdent("分数") + " = 1");
        RecordSet a(db());
        RecordSet b(sameConnection ? db() : otherConnection());
        a.open("成绩");
        b.open("成绩");
        ASSERT_EQ(b.value("姓名").toString(), "李雷") << "B shows the row";

        a.edit();
        a.setValue("姓名", "韩梅梅");
        a.post();

        // B saves its score on the row it read before A's save: refused, nothing written,
        // the row read again with B's score kept.
        b.edit();
        b.setValue("分数", 95.5);
        const QString text = conflictText(b);
        EXPECT_EQ(text, "该记录已被其他用户或窗口修改（姓名），已重新读取。请核对后再保存!");
        EXPECT_EQ(stored("姓名").toString(), "韩梅梅");
        EXPECT_EQ(stored("分数").toDouble(), 1.0);
        // B keeps editing: A's name is taken in, B's own 95.5 is kept and still marked modified,
        // so the next post can write it.
        EXPECT_EQ(b.state(), RecordSet::State::Edit);
        EXPECT_EQ(b.value("姓名").toString(), "韩梅梅");
        EXPECT_EQ(b.value("分数").toDouble(), 95.5);
        EXPECT_TRUE(b.isModified());
        // Nothing has changed since the reread, so this post is accepted.
        b.post();
        EXPECT_EQ(stored("姓名").toString(), "韩梅梅");
        EXPECT_EQ(stored("分数").toDouble(), 95.5);

        // Both change the same field: what is stored wins, and B's next save writes nothing.
        ASSERT_EQ(b.value("姓名").toString(), "韩梅梅");
        a.edit();
        a.setValue("姓名", "王芳");
        a.post();
        b.edit();
        b.setValue("姓名", "李明");
        // A changed 姓名 again while B changes the same field.
        EXPECT_FALSE(conflictText(b).isEmpty());
        EXPECT_EQ(b.value("姓名").toString(), "王芳");
        // The stored 王芳 replaces B's 李明, and nothing is left modified.
        EXPECT_FALSE(b.isModified());
        b.post();
        EXPECT_EQ(stored("姓名").toString(), "王芳");
    }
}

TEST_P(ConcurrentEdit, ASaveWritesOnlyTheColumnsItChanged)
{
    RecordSet rs(db());
    rs.open("成绩");
    // A rule that itself updates another column of the row while the save runs.
    rs.beforePost.add([&](RecordSet &) {
        Query::run(db(), "UPDATE " + db().dialect().quoteIdent("成绩") + " SET " + db().dialect().quoteIdent("备注")
                             + " = '补考'");
    });
    rs.edit();
    rs.setValue("分数", 60.0);
    rs.post();
    EXPECT_EQ(stored("分数").toDouble(), 60.0);
    EXPECT_EQ(stored("备注").toString(), "补考") << "an unchanged column is not written back";
}

TEST_P(ConcurrentEdit, ChangesElsewhereAreFoundExactly)
{
    // Nothing changed: a float that is no short decimal, NULL and bytes compare equal to
    // themselves (and on the server NaN too).
    if (GetParam() == Engine::Postgres)
        Query::run(db(), "INSERT INTO " + db().dialect().quoteIdent("成绩") + " VALUES ('002', 'x', 'NaN', NULL, NULL)");
    // Only row 001 on SQLite; on the server, row 002 with a NaN score as well.
    for (int row = 0; row < (GetParam() == Engine::Postgres ? 2 : 1); ++row) {
        RecordSet rs(db());
        // Opened with the quoted 编号 as the last argument, so seek(1) reaches row 002, as the NaN
        // check below requires.
        rs.open("成绩", {}, {}, {}, db().dialect().quoteIdent("编号"));
        ASSERT_TRUE(rs.seek(row));
        if (row == 1)
            ASSERT_TRUE(std::isnan(rs.value("分数").toDouble()));
        rs.edit();
        rs.setValue("姓名", "未变");
        // Only 姓名 was changed; the unchanged float, NULL and bytes must not count as changes made
        // elsewhere.
        EXPECT_NO_THROW(rs.post()) << "row " << row;
    }

    const struct {
        const char *field;
        QVariant value;
    } changes[] = {
        {"备注", QString("")},                        // NULL became an empty text
        {"分数", 0.3},                                // one step away from 0.1 + 0.2
        {"照片", QByteArray("\x00\x02", 2)},           // one byte of a picture
        {"照片", QVariant(QMetaType::fromType<QByteArray>())}, // the picture removed
    };
    // Each pass opens a fresh RecordSet, so it reads the values left by earlier passes before the
    // other connection changes one field.
    for (const auto &c : changes) {
        SCOPED_TRACE(c.field);
        RecordSet rs(db());
        rs.open("成绩", {}, {}, {}, db().dialect().quoteIdent("编号"));
        rs.edit();
        rs.setValue("姓名", "改");
        // Changed after edit() has read the row and before post.
        change(c.field, c.value);
        EXPECT_EQ(conflictText(rs), QStringLiteral("该记录已被其他用户或窗口修改（%1），已重新读取。请核对后再保存!")
                                        .arg(QString::fromUtf8(c.field)));
        // cancel drops the pending 改, so nothing of this pass is saved.
        rs.cancel();
    }
}

TEST_P(ConcurrentEdit, ASaveAgainstALockedRowGivesUpInPlainWords)
{
    TDModule fresh;
    if (GetParam() == Engine::Postgres) {
        fresh.openServer(test::serverParams(testDb().serverDatabase()));
        // A new connection's default lock wait; the test then shortens the wait for its own
        // connection only.
        EXPECT_EQ(Query::scalar(fresh, "SHOW lock_timeout").toString(), "10s");
    } else {
        fresh.openSqliteFile(testDb().file());
        EXPECT_EQ(Query::scalar(fresh, "PRAGMA busy_timeout").toInt(), 10000);
    }
    fresh.close();

    // Only this connection waits briefly, so the test does not sit out the default wait.
    db().setLockTimeout(200);
    if (GetParam() == Engine::Postgres)
        Query::run(db(), "SET statement_timeout = 20000"); // a hang fails the test instead
    RecordSet rs(db());
    rs.open("成绩");
    rs.edit();
    rs.setValue("姓名", "等待");

    TDModule &other = otherConnection();
    // The other connection's open transaction holds its 备注 change, and the row with it, until
    // rollback.
    other.begin();
    change("备注", QString("另一个事务"));
    try {
        rs.post();
        FAIL() << "the save did not wait for the lock";
    } catch (const LockTimeout &e) {
        EXPECT_EQ(e.message(), "数据正被其他用户或窗口修改，等待超时，操作未能完成。请稍后再试。");
    }
    // The timeout leaves rs editing with its value intact, so the same save can be tried again.
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    EXPECT_EQ(rs.value("姓名").toString(), "等待");
    other.rollback();

    // After rollback the 备注 change is gone, so nothing conflicts and the save goes through.
    rs.post();
    EXPECT_EQ(stored("姓名").toString(), "等待");
}

VEK_BOTH_ENGINES(ConcurrentEdit);

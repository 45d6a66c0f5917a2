/*
 * Tests RecordSet on each engine the fixture is run with: opening a table with chosen columns, a
 * bound condition and an order; moving, editing, inserting, cancelling and deleting rows; the
 * beforePost, afterPost, beforeDelete and afterCommit hooks and how a throw from them rolls work
 * back; and reading rows in blocks. Every test starts from a table whose Chinese identifiers are
 * quoted through the dialect and whose three rows are inserted out of key order, so an order by 编号
 * is visible in names(). RecordHook is also run on its own, on a set over a closed TDModule.
 */
#include "platform/DbError.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"
#include "platform/TDModule.h"
#include "support/TestSupport.h"

#include <functional>
#include <stdexcept>

using namespace vek;
using vek::test::EngineTest;

class RecordSetOnEngine : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base fixture has marked the test skipped there is no database to fill, so the
        // table is not created.
        if (IsSkipped())
            return;
        const SqlDialect &d = db().dialect();
        // Column types come from the dialect, so the Date, Float and Boolean kinds checked later
        // are read back from each engine's own type names.
        Query::run(db(), "CREATE TABLE " + d.quoteIdent("学生") + " (" + d.quoteIdent("编号") + " varchar(10) PRIMARY KEY, "
                             + d.quoteIdent("姓名") + " varchar(20), " + d.quoteIdent("出生日期") + ' ' + d.dateType()
                             + ", " + d.quoteIdent("成绩") + ' ' + d.floatType() + ", " + d.quoteIdent("在校") + ' '
                             + d.bitType() + ")");
        // Inserted as 003, 001, 002, so ordering by 编号 gives 李雷, 韩梅梅, 王芳 instead of insertion
        // order; every row has the same birth date, score 88.5 and 在校 true.
        const char *rows[][2] = {{"003", "王芳"}, {"001", "李雷"}, {"002", "韩梅梅"}};
        for (const auto &r : rows)
            Query::run(db(), "INSERT INTO " + d.quoteIdent("学生") + " VALUES (:HostId, :HostName, :HostBorn, 88.5, :HostYes)",
                       {{":HostId", r[0]}, {":HostName", r[1]}, {":HostBorn", QDate(2013, 5, 1)}, {":HostYes", true}});
    }
    // Reads 姓名 of every row by position, in the set's current order.
    QStringList names(RecordSet &rs)
    {
        QStringList out;
        for (int i = 0; i < rs.rowCount(); ++i)
            out << rs.valueAt(i, "姓名").toString();
        return out;
    }
};

TEST_P(RecordSetOnEngine, OpensWithKindsConditionAndOrder)
{
    RecordSet rs(db());
    // The bound :HostSkip drops 002, and ordering by 编号 leaves 001 李雷 before 003 王芳.
    rs.open("学生", {"编号", "姓名", "出生日期", "成绩", "在校"}, db().dialect().quoteIdent("编号") + " <> :HostSkip",
            {{":HostSkip", "002"}}, db().dialect().quoteIdent("编号"));
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);
    EXPECT_FALSE(rs.readOnly());
    EXPECT_EQ(names(rs), (QStringList{"李雷", "王芳"}));
    using K = ColumnInfo::Kind;
    // Columns come back in the requested order, so index 1 is 姓名, declared varchar(20), hence size
    // 20.
    ASSERT_EQ(rs.columns().size(), 5);
    EXPECT_EQ(rs.columns()[2].kind, K::Date);
    EXPECT_EQ(rs.columns()[3].kind, K::Float);
    EXPECT_EQ(rs.columns()[4].kind, K::Boolean);
    EXPECT_EQ(rs.columns()[1].size, 20);
    EXPECT_EQ(rs.value("出生日期").toDate(), QDate(2013, 5, 1));
    // An unknown column and an unknown table both fail with DbError.
    EXPECT_THROW(rs.open("学生", {"nosuch"}), DbError);
    EXPECT_THROW(rs.open("nosuch"), DbError);
}

TEST_P(RecordSetOnEngine, EditInsertCancelAndDeleteLand)
{
    RecordSet rs(db());
    rs.open("学生", {}, {}, {}, db().dialect().quoteIdent("编号"));
    // Position 1 in key order is 002 韩梅梅.
    ASSERT_TRUE(rs.seek(1));
    rs.edit();
    rs.setValue("姓名", "韩梅");
    EXPECT_EQ(rs.value("姓名").toString(), "韩梅") << "the buffer shows the change";
    // While in Edit with an unsaved change, moving to another row throws.
    EXPECT_THROW(rs.next(), DbError) << "moving away with a pending edit is refused";
    rs.post();
    EXPECT_EQ(rs.state(), RecordSet::State::Browse);

    rs.insert();
    rs.setValue("编号", "004");
    // The apostrophe must survive the write, so the value cannot be spliced into the SQL as plain
    // text.
    rs.setValue("姓名", "O'Neil");
    rs.setValue("在校", false);
    rs.post();
    // After posting an insert the current row is the new one, which is why value() reads O'Neil.
    EXPECT_EQ(rs.rowCount(), 4);
    EXPECT_EQ(rs.value("姓名").toString(), "O'Neil");

    rs.first();
    rs.edit();
    rs.setValue("姓名", "不要");
    rs.cancel();
    // Cancel drops the buffered change and shows the stored name again.
    EXPECT_EQ(rs.value("姓名").toString(), "李雷");

    rs.first();
    rs.remove();
    EXPECT_EQ(rs.rowCount(), 3);

    // Reopening before reading again shows only what was committed: 001 removed, 002 renamed, 004
    // added, giving 韩梅, 王芳, O'Neil.
    testDb().reopen();
    RecordSet again(db());
    again.open("学生", {}, {}, {}, db().dialect().quoteIdent("编号"));
    EXPECT_EQ(names(again), (QStringList{"韩梅", "王芳", "O'Neil"}));
    // Position 2 is 004, posted with 在校 false.
    EXPECT_FALSE(again.valueAt(2, "在校").toBool());
}

TEST_P(RecordSetOnEngine, HooksRefuseOrFollowInTheSameTransaction)
{
    RecordSet rs(db());
    rs.open("学生", {}, {}, {}, db().dialect().quoteIdent("编号"));
    const QString table = db().dialect().quoteIdent("学生");
    Query::run(db(), "CREATE TABLE audit (note varchar(40))");
    // Refuses a post with an empty name by throwing before anything is written.
    rs.beforePost.add([](RecordSet &r) {
        if (r.value("姓名").toString().isEmpty())
            throw std::runtime_error("姓名不能为空");
    });
    // Writes an audit row inside the post, then throws for key 999 so the audit row and the record
    // must roll back together.
    rs.afterPost.add([&](RecordSet &r) {
        Query::run(db(), "INSERT INTO audit VALUES (:HostNote)", {{":HostNote", r.value("编号")}});
        if (r.value("编号").toString() == "999")
            throw DbError("after-save failed");
    });
    // No seek after open, so this edits the first row, 001.
    rs.edit();
    rs.setValue("姓名", QString());
    EXPECT_THROW(rs.post(), std::runtime_error);
    // A throw from beforePost leaves the set in Edit with its buffer still modified.
    EXPECT_EQ(rs.state(), RecordSet::State::Edit) << "a refused post keeps what was typed";
    EXPECT_TRUE(rs.isModified());
    rs.setValue("姓名", "李磊");
    rs.post();
    // Only the successful post wrote an audit row.
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM audit").toInt(), 1);

    // A failing after-save statement takes the record with it.
    rs.insert();
    rs.setValue("编号", "999");
    rs.setValue("姓名", "X");
    EXPECT_THROW(rs.post(), DbError);
    // The record count stays at 3 and audit at 1: the afterPost throw rolled back both the insert
    // of 999 and its audit row.
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM " + table).toInt(), 3);
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM audit").toInt(), 1);
    // Cancel leaves the failed insert so the set is back in Browse before remove.
    rs.cancel();

    rs.beforeDelete.add([](RecordSet &) { throw std::runtime_error("no"); });
    // A throw from beforeDelete stops the delete; rowCount stays 3.
    EXPECT_THROW(rs.remove(), std::runtime_error);
    EXPECT_EQ(rs.rowCount(), 3);
}

TEST_P(RecordSetOnEngine, HooksCallEveryListenerInTheOrderAdded)
{
    const QString id = db().dialect().quoteIdent("编号");
    RecordSet rs(db());
    rs.open("学生", {}, {}, {}, id);
    QStringList calls;
    // The handle returned by add is kept so this listener can be removed later.
    const RecordHook::Handle first = rs.beforePost.add([&](RecordSet &) { calls << "first"; });
    rs.beforePost.add([&](RecordSet &r) {
        calls << "second";
        if (r.value("姓名").toString().isEmpty())
            throw std::runtime_error("姓名不能为空");
    });
    rs.beforePost.add([&](RecordSet &) { calls << "third"; });
    int afterPosts = 0;
    rs.afterPost.add([&](RecordSet &) { ++afterPosts; });

    rs.edit();
    rs.setValue("姓名", "李磊");
    rs.post();
    EXPECT_EQ(calls, (QStringList{"first", "second", "third"}));

    // The second refuses: the third is not asked, nothing is written, the input stays.
    calls.clear();
    rs.edit();
    rs.setValue("姓名", QString());
    // The second listener's throw stops the chain: third is skipped, afterPost does not run, the
    // stored name stays 李磊.
    EXPECT_THROW(rs.post(), std::runtime_error);
    EXPECT_EQ(calls, (QStringList{"first", "second"}));
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    EXPECT_TRUE(rs.isModified());
    EXPECT_EQ(afterPosts, 1);
    EXPECT_EQ(Query::scalar(db(), "SELECT " + db().dialect().quoteIdent("姓名") + " FROM "
                                      + db().dialect().quoteIdent("学生") + " WHERE " + id + " = '001'")
                  .toString(),
              "李磊");

    // Removed, the first is no longer called; a handle removes once and only from its own hook.
    EXPECT_FALSE(rs.afterPost.remove(first));
    // remove returns true the first time only; the same handle is unknown to afterPost.
    EXPECT_TRUE(rs.beforePost.remove(first));
    EXPECT_FALSE(rs.beforePost.remove(first));
    calls.clear();
    // The set is still in Edit after the refused post, so no edit() call is needed here.
    rs.setValue("姓名", "李雷");
    rs.post();
    EXPECT_EQ(calls, (QStringList{"second", "third"}));
    EXPECT_EQ(afterPosts, 2);
}

TEST(RecordHook, AListenerMayRemoveListenersWhileTheHookRuns)
{
    RecordHook hook;
    QStringList calls;
    // Handles start at 0 because the first lambda captures them by reference before they are
    // assigned.
    RecordHook::Handle second = 0;
    RecordHook::Handle self = 0;
    // During the run this listener removes itself and the second one and adds a new one.
    self = hook.add([&](RecordSet &) {
        calls << "once";
        hook.remove(self);
        hook.remove(second);
        hook.add([&](RecordSet &) { calls << "added"; });
    });
    second = hook.add([&](RecordSet &) { calls << "second"; });
    hook.add([&](RecordSet &) { calls << "last"; });
    // A RecordSet over a closed TDModule is enough to call a hook that never touches the database.
    TDModule closed;
    RecordSet none(closed);
    // First run: once, then second is skipped as removed, then last; the listener added meanwhile
    // waits. Second run: last, then added.
    hook(none);
    EXPECT_EQ(calls, (QStringList{"once", "last"})) << "removed meanwhile: not called; added meanwhile: next time";
    calls.clear();
    hook(none);
    EXPECT_EQ(calls, (QStringList{"last", "added"}));
}

TEST_P(RecordSetOnEngine, AnEditOfARowDeletedMeanwhileFailsAndKeepsTheInput)
{
    const QString table = db().dialect().quoteIdent("学生");
    Query::run(db(), "CREATE TABLE audit (note varchar(40))");
    RecordSet rs(db());
    rs.open("学生", {}, {}, {}, db().dialect().quoteIdent("编号"));
    int afterPosts = 0, committed = 0;
    // The audit insert runs inside the post's transaction, so a failed post rolls it back.
    rs.beforePost.add([&](RecordSet &r) {
        Query::run(db(), "INSERT INTO audit VALUES (:HostNote)", {{":HostNote", r.value("姓名")}});
    });
    rs.afterPost.add([&](RecordSet &) { ++afterPosts; });
    rs.afterCommit.add([&](RecordSet &) { ++committed; });

    rs.edit();
    // Posting unchanged values counts as a save: afterCommit runs once and audit gets one row.
    rs.post(); // the row is there: saving unchanged values is a save
    EXPECT_EQ(committed, 1);

    rs.edit();
    rs.setValue("姓名", "李明");
    // Deletes 001 directly while the set is editing it, so the coming UPDATE touches no row.
    Query::run(db(), "DELETE FROM " + table + " WHERE " + db().dialect().quoteIdent("编号") + " = '001'");
    try {
        rs.post();
        FAIL() << "an update that touched no row passed for a save";
    } catch (const DbError &e) {
        // An update of zero rows is reported with this message instead of passing as a save.
        EXPECT_EQ(e.message(), "该记录已被删除或不存在，修改未能保存。");
    }
    EXPECT_EQ(rs.state(), RecordSet::State::Edit);
    EXPECT_EQ(rs.value("姓名").toString(), "李明");
    EXPECT_TRUE(rs.isModified());
    EXPECT_EQ(afterPosts, 1);
    EXPECT_EQ(committed, 1);
    // Audit stays at 1 because the second beforePost insert was rolled back with the failed
    // update.
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM audit").toInt(), 1) << "the transaction was rolled back";
    EXPECT_EQ(Query::scalar(db(), "SELECT count(*) FROM " + table).toInt(), 2);
}

TEST_P(RecordSetOnEngine, DeleteChecksTheRowAgainAfterTheHook)
{
    const QString table = db().dialect().quoteIdent("学生");
    const QString id = db().dialect().quoteIdent("编号");
    // Each hook changes the situation before remove proceeds: moving, starting an edit, or
    // deleting 001 and re-reading. remove then throws DbError, and the table keeps what it held;
    // the re-read case must come last, since it deletes 001 for the cases after it.
    const struct {
        const char *what;
        std::function<void(RecordSet &)> hook;
        QStringList left;
    } cases[] = {
        {"moved", [](RecordSet &r) { r.next(); }, {"李雷", "韩梅梅", "王芳"}},
        {"editing", [](RecordSet &r) { r.edit(); }, {"李雷", "韩梅梅", "王芳"}},
        // Deleted elsewhere and read again: the same position now holds the next record.
        {"re-read",
         [&](RecordSet &r) {
             Query::run(db(), "DELETE FROM " + table + " WHERE " + id + " = '001'");
             // After refresh the position holds 002, which must not be deleted in place of the row
             // the user chose.
             r.refresh();
         },
         {"韩梅梅", "王芳"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordSet rs(db());
        rs.open("学生", {}, {}, {}, id);
        rs.beforeDelete.add(c.hook);
        EXPECT_THROW(rs.remove(), DbError);
        RecordSet check(db());
        check.open("学生", {}, {}, {}, id);
        EXPECT_EQ(names(check), c.left);
    }

    // What another window saves while the question waits stays saved when the answer is No.
    RecordSet other(db());
    other.open("学生", {}, {}, {}, id);
    RecordSet rs(db());
    rs.open("学生", {}, {}, {}, id);
    // The other set saves 002 inside the hook, then the hook refuses; that save must not be undone
    // along with the refused delete.
    rs.beforeDelete.add([&](RecordSet &) {
        other.edit();
        other.setValue("姓名", "韩梅");
        other.post();
        throw std::runtime_error("no");
    });
    EXPECT_THROW(rs.remove(), std::runtime_error);
    EXPECT_EQ(names(rs), (QStringList{"韩梅", "王芳"}));
    testDb().reopen();
    // Reading after reopen shows the other window's save was committed.
    EXPECT_EQ(Query::scalar(db(), "SELECT " + db().dialect().quoteIdent("姓名") + " FROM " + table + " WHERE " + id
                                      + " = '002'")
                  .toString(),
              "韩梅");
}

TEST_P(RecordSetOnEngine, AfterCommitWaitsForTheOuterTransaction)
{
    const QString id = db().dialect().quoteIdent("编号");
    RecordSet rs(db());
    rs.open("学生", {}, {}, {}, id);
    int committed = 0;
    // At call time the set is back in Browse and no transaction is open.
    rs.afterCommit.add([&](RecordSet &r) {
        EXPECT_EQ(r.state(), RecordSet::State::Browse);
        EXPECT_EQ(db().transactionDepth(), 0);
        ++committed;
    });
    // Two posts: the first row renamed and a new key 9 plus suffix inserted.
    auto saveTwo = [&](const QString &suffix) {
        rs.first();
        rs.edit();
        rs.setValue("姓名", "甲" + suffix);
        rs.post();
        rs.insert();
        rs.setValue("编号", "9" + suffix);
        rs.setValue("姓名", "乙" + suffix);
        rs.post();
    };
    {
        // The batch is never committed, so leaving the scope rolls both posts back and afterCommit
        // never runs.
        Transaction batch(db());
        saveTwo("1");
    }
    EXPECT_EQ(committed, 0);
    // The buffer still holds the rolled-back values until refresh reads the table again.
    rs.refresh();
    EXPECT_EQ(names(rs), (QStringList{"李雷", "韩梅梅", "王芳"})) << "the batch was rolled back";

    {
        Transaction batch(db());
        saveTwo("2");
        EXPECT_EQ(committed, 0) << "nothing is committed yet";
        // After the outer commit afterCommit runs once for each of the two posts.
        batch.commit();
    }
    EXPECT_EQ(committed, 2) << "once per save";

    // A set gone before the commit is not called back.
    int goneCalls = 0;
    {
        Transaction batch(db());
        {
            // This set is destroyed before the commit, so its callback must not run.
            RecordSet gone(db());
            gone.open("学生", {}, {}, {}, id);
            gone.afterCommit.add([&](RecordSet &) { ++goneCalls; });
            gone.edit();
            gone.post();
        }
        batch.commit();
    }
    EXPECT_EQ(goneCalls, 0);
}

TEST_P(RecordSetOnEngine, ATableWithoutKeyOnTheServerIsReadOnly)
{
    Query::run(db(), "CREATE TABLE nokey (a varchar(5))");
    Query::run(db(), "INSERT INTO nokey VALUES ('x')");
    RecordSet rs(db());
    rs.open("nokey");
    EXPECT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.value("a").toString(), "x");
    // Postgres gives no key for this table, so the set is read-only; SQLite can use the rowid.
    if (GetParam() == Engine::Postgres) {
        EXPECT_TRUE(rs.readOnly());
        EXPECT_THROW(rs.edit(), DbError);
    } else {
        EXPECT_FALSE(rs.readOnly()) << "SQLite rows always have a rowid";
    }
}

VEK_BOTH_ENGINES(RecordSetOnEngine);

// A reader going through the rows in order gets them in blocks: every row in its place
// across block ends (keys with gaps, so not one range), an edit inside a block shows,
// and screens read at random afterwards still find their rows.
TEST_P(RecordSetOnEngine, RowsReadInOrderComeInBlocksInTheirPlaces)
{
    Query::run(db(), "CREATE TABLE n (k integer PRIMARY KEY, v integer, s varchar(20))");
    QList<int> keys;
    {
        Transaction tx(db());
        // Multiples of 37 are skipped, leaving 2530 keys with gaps; row 1500 holds key 1542, whose
        // v is 15420.
        for (int k = 1; k <= 2600; ++k) {
            if (k % 37 == 0)
                continue;
            keys << k;
            Query::run(db(), "INSERT INTO n VALUES (:HostK, :HostV, :HostS)",
                       {{":HostK", k}, {":HostV", k * 10}, {":HostS", QStringLiteral("行%1").arg(k)}});
        }
        tx.commit();
    }
    RecordSet rs(db());
    rs.open("n", {"k", "v", "s"}, QString(), {}, "k");
    ASSERT_EQ(rs.rowCount(), keys.size());
    // Reading in order is switched on before the sequential pass that crosses block ends.
    rs.setReadingInOrder(true);
    for (int i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(rs.valueAt(i, "v").toInt(), keys[i] * 10) << "row " << i;
        ASSERT_EQ(rs.valueAt(i, "s").toString(), QStringLiteral("行%1").arg(keys[i])) << "row " << i;
    }
    ASSERT_TRUE(rs.seek(1500));
    rs.edit();
    rs.setValue("v", -1);
    rs.post();
    // After an edit and the switch back to random reads, row 1500 shows -1 and its neighbours and
    // far rows keep their values; the last index, 2529, holds key 2600.
    rs.setReadingInOrder(false);
    EXPECT_EQ(rs.valueAt(1500, "v").toInt(), -1);
    for (int i : {1499, 1501, 2000, 7, int(keys.size()) - 1})
        EXPECT_EQ(rs.valueAt(i, "v").toInt(), keys[i] * 10) << "row " << i;
}

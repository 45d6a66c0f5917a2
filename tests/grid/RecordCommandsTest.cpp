/*
 * Runs RecordCommands, the grid's add, cancel, carry, copy, delete and clear actions, over a
 * RecordSet with RecordRules attached, on both engines. start() builds the rules, opens the record
 * set, lets the rules set it up and attach to it, then wraps both in the commands. TearDown
 * releases the commands first, then the record set, then the rules. Results are checked through
 * direct SQL on the table, and the user's dialogs through the scripted prompter, whose queued
 * answers stand for the user's clicks.
 */
#include "security/RightsFixture.h"

#include "grid/RecordCommands.h"
#include "grid/RecordRules.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/Query.h"
#include "platform/RecordSet.h"

#include <memory>

using namespace vek;
using Answer = Prompter::Answer;

namespace {

const QString kTable = QStringLiteral("t_pupil");
const QString kDeleteFailed = QStringLiteral("当前数据表为只读或浏览状态，数据无法删除!");
const QString kCopyFailed = QStringLiteral("当前数据表为只读或浏览状态，无法复制!");

} // namespace

// The shared record commands on a real table: copies, carries, deletes, batches that land
// whole or not at all, and failures that say the engine's reason.
class RecordCommandsTest : public vek::test::RightsFixture {
protected:
    void SetUp() override
    {
        RightsFixture::SetUp();
        if (IsSkipped())
            return;
        const SqlDialect &d = db().dialect();
        // kh is UNIQUE, which lets the copy test make one copy in a batch fail.
        Query::run(db(), "CREATE TABLE t_pupil (id " + d.identityPrimaryKey()
                             + ", xm varchar(20), kh varchar(10) UNIQUE, cj integer)");
        // A score row refers to its pupil: deleting a pupil with scores fails in the engine.
        Query::run(db(), "CREATE TABLE t_score (id " + d.identityPrimaryKey()
                             + ", pupil integer REFERENCES t_pupil(id), cj integer)");
        // m_id is the resource id that start() gives the rules, so rights and dictionary rows for
        // 学生 apply to t_pupil.
        m_id = addResource(QStringLiteral("学生"), kTable, "1", "admin", false);
        // Inserted in id order, so rows 0, 1 and 2 are 张三, 李四 and 王五.
        for (auto [xm, kh, cj] : {std::tuple{"张三", "K1", 90}, {"李四", "K2", 80}, {"王五", "K3", 70}})
            Query::run(db(), "INSERT INTO t_pupil (xm, kh, cj) VALUES (:x, :k, :c)",
                       {{":x", QString::fromUtf8(xm)}, {":k", kh}, {":c", cj}});
    }
    void TearDown() override
    {
        m_commands.reset();
        m_rs.reset();
        m_rules.reset();
        RightsFixture::TearDown();
    }

    // Without an argument the user is admin at level 0. Other tests pass a user so that rights
    // rows apply.
    RecordCommands &start(const CurrentUser &u = {QStringLiteral("admin"), 0})
    {
        RuleResource r;
        r.id = m_id;
        r.title = QStringLiteral("学生");
        r.table = kTable;
        m_rules = std::make_unique<RecordRules>(db(), prompter, clock, u, r);
        m_rs = std::make_unique<RecordSet>(db());
        m_rs->open(kTable);
        // setUp and attach both run before the commands are built, in the same order every fixture
        // here uses.
        m_rules->setUp(*m_rs);
        m_rules->attach(*m_rs);
        m_commands = std::make_unique<RecordCommands>(db(), prompter, *m_rs, *m_rules);
        return *m_commands;
    }
    RecordSet &rs() { return *m_rs; }
    int count() { return Query::scalar(db(), "SELECT count(*) FROM t_pupil").toInt(); }
    QStringList names()
    {
        QStringList out;
        Query q(db(), "SELECT xm FROM t_pupil ORDER BY id");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15))};
    int m_id = 0;
    std::unique_ptr<RecordRules> m_rules;
    std::unique_ptr<RecordSet> m_rs;
    std::unique_ptr<RecordCommands> m_commands;
};

TEST_P(RecordCommandsTest, NewRecordsStartEmptyOrAsACopyWhenCarried)
{
    RecordCommands &c = start();
    // 李四 is current, yet without carry the new record still starts empty.
    rs().seek(1);
    ASSERT_TRUE(c.add());
    EXPECT_EQ(rs().state(), RecordSet::State::Insert);
    EXPECT_TRUE(rs().value("xm").toString().isEmpty());
    EXPECT_TRUE(c.cancel());
    EXPECT_FALSE(c.cancel()) << "nothing left to cancel";

    // With carry on, add starts the new record from a copy of the current one, here 李四.
    c.setCarry(true);
    rs().seek(1);
    ASSERT_TRUE(c.add());
    EXPECT_EQ(rs().value("xm").toString(), "李四");
    EXPECT_EQ(rs().value("cj").toInt(), 80);
    EXPECT_TRUE(rs().value("id").isNull()) << "the key is the new record's own";
    // kh is changed because the carried K2 would break its uniqueness on post.
    rs().setValue("kh", "K9");
    rs().post();
    EXPECT_EQ(names(), (QStringList{"张三", "李四", "王五", "李四"}));
}

TEST_P(RecordCommandsTest, DeleteAsksAndAFailedDeleteSaysTheEnginesReason)
{
    RecordCommands &c = start();
    rs().seek(0);
    // The answer is queued before the call. No leaves all three rows in place.
    prompter.answerNext(Answer::No);
    EXPECT_FALSE(c.remove());
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(prompter.shown().last().buttons, Prompter::Buttons::YesNoNoFirst) << "the single delete too";

    prompter.answerNext(Answer::Yes);
    EXPECT_TRUE(c.remove());
    EXPECT_EQ(names(), (QStringList{"李四", "王五"}));

    // 李四 has a score: the engine refuses, and the user is told why, not only that it failed.
    const int lisi = Query::scalar(db(), "SELECT id FROM t_pupil WHERE xm = '李四'").toInt();
    Query::run(db(), "INSERT INTO t_score (pupil, cj) VALUES (:p, 1)", {{":p", lisi}});
    // rowOfKey finds 李四's row again after the earlier delete moved the rows.
    rs().seek(rs().rowOfKey(lisi));
    // Clearing the prompt log makes the last text shown belong to this delete.
    prompter.clear();
    prompter.answerNext(Answer::Yes);
    EXPECT_FALSE(c.remove());
    EXPECT_EQ(count(), 2);
    const QString shown = prompter.texts().last();
    // The fixed refusal is followed by a blank line and then the engine's own text.
    EXPECT_TRUE(shown.startsWith(kDeleteFailed + "\n\n")) << shown.toStdString();
    EXPECT_GT(shown.size(), kDeleteFailed.size() + 2);
}

TEST_P(RecordCommandsTest, MultiRowCopyLandsWholeOrNotAtAll)
{
    RecordCommands &c = start();
    // Copies keep kh, which must be unique: the first copy would pass, the second cannot.
    Query::run(db(), "UPDATE t_pupil SET kh = NULL WHERE xm = '张三'");
    rs().refresh();
    // Row 0's copy succeeds inside the batch and is undone when row 1's copy fails.
    EXPECT_FALSE(c.copyRows({0, 1}));
    EXPECT_EQ(count(), 3) << "the copy that passed was undone with the one that failed";
    EXPECT_EQ(rs().rowCount(), 3);
    EXPECT_TRUE(prompter.texts().last().startsWith(kCopyFailed + "\n\n")) << prompter.texts().last().toStdString();

    Query::run(db(), "UPDATE t_pupil SET kh = NULL");
    rs().refresh();
    // With every kh NULL both copies pass, and they are appended in the order given.
    EXPECT_TRUE(c.copyRows({2, 0}));
    EXPECT_EQ(names(), (QStringList{"张三", "李四", "王五", "王五", "张三"})) << "copies follow the order given";
}

TEST_P(RecordCommandsTest, MultiRowDeleteAndClearAskFirstAndNeedTheDeleteRight)
{
    // teacher is given every right on this resource except delete.
    addUser("teacher", "1");
    RightsRecord noDelete = RightsRecord::all();
    noDelete.remove = false;
    grant(m_id, "teacher", noDelete);
    RecordCommands &refused = start({QStringLiteral("teacher"), 1});
    // Without the delete right both actions return false and nothing is deleted.
    EXPECT_FALSE(refused.removeRows({0, 1}));
    EXPECT_FALSE(refused.clear());
    EXPECT_EQ(count(), 3);
    for (const auto &s : prompter.shown())
        EXPECT_NE(s.kind, ScriptedPrompter::Shown::Kind::Question) << "no question without the right";

    prompter.clear();
    // A second start() as admin replaces the refused commands and their rules.
    RecordCommands &c = start();
    prompter.answerNext(Answer::No);
    EXPECT_FALSE(c.removeRows({0, 2}));
    EXPECT_EQ(prompter.texts().last(), "是否要删除当前选择的2条数据记录?");
    EXPECT_EQ(prompter.shown().last().buttons, Prompter::Buttons::YesNoNoFirst) << "Enter must not delete";
    prompter.answerNext(Answer::Yes);
    // Rows 0 and 2 are 张三 and 王五, so only 李四 remains.
    EXPECT_TRUE(c.removeRows({0, 2}));
    EXPECT_EQ(names(), QStringList{"李四"});

    prompter.answerNext(Answer::Yes);
    // clear deletes every row in the set after its own question, which also defaults to No.
    EXPECT_TRUE(c.clear());
    EXPECT_EQ(prompter.texts().last(), "是否要删除当前集合中的数据?");
    EXPECT_EQ(prompter.shown().last().buttons, Prompter::Buttons::YesNoNoFirst);
    EXPECT_EQ(count(), 0);
}

VEK_BOTH_ENGINES(RecordCommandsTest);

/*
 * Runs ShellSession on a real connection, once per engine, and checks how its state moves and what
 * closing clears in the shared AppContext. It also counts the stateChanged and userChanged
 * signals. The fixture builds that context from the test database, an IniFile beside it, a
 * scripted prompter and a fixed clock. The session reads and writes the user and the shown titles
 * through the context.
 */
#include "app/ShellSession.h"
#include "catalog/Catalog.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

using namespace vek;
using State = ShellSession::State;

// The shell's session on a real connection: its states, what each clears, and the signals
// windows follow.
class ShellSessionTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base has skipped this engine, the ini file and context are left unbuilt.
        if (IsSkipped())
            return;
        ini = std::make_unique<IniFile>(testDb().dir() + "/vek2000.Ini");
        ctx = std::make_unique<AppContext>(AppContext{db(), *ini, prompter, clock});
    }

    std::unique_ptr<IniFile> ini;
    ScriptedPrompter prompter;
    // The fixed clock makes every time the session reads the same on each run.
    FixedClock clock{QDateTime(QDate(2026, 12, 11), QTime(9, 30, 0))};
    std::unique_ptr<AppContext> ctx;
};

TEST_P(ShellSessionTest, StatesAndWhatClosingClears)
{
    ShellSession session(*ctx);
    QSignalSpy states(&session, &ShellSession::stateChanged);
    QSignalSpy users(&session, &ShellSession::userChanged);
    EXPECT_EQ(session.state(), State::Closed);
    EXPECT_FALSE(session.libraryOpen());
    EXPECT_EQ(session.serverMode(), GetParam() == Engine::Postgres) << "the connection says which engine";

    // On SQLite the library is named by its file; the server engine has none, so an empty path is
    // passed.
    session.libraryOpened(GetParam() == Engine::Sqlite ? testDb().file() : QString());
    EXPECT_TRUE(session.libraryOpen());
    EXPECT_FALSE(session.loggedIn()) << "a library open is not a user logged in";
    session.userLoggedIn({QStringLiteral("teacher"), 1, QStringLiteral("教师组"), false});
    // Set after login so the checks below can show that closed() empties it.
    ctx->shownResourceTitles = {QStringLiteral("学生档案")};
    EXPECT_TRUE(session.loggedIn());
    EXPECT_EQ(session.user().group, "教师组");

    session.closed();
    EXPECT_EQ(session.state(), State::Closed);
    EXPECT_FALSE(ctx->user.loggedIn());
    EXPECT_EQ(ctx->user.level, 1) << "never left a system user";
    EXPECT_TRUE(ctx->shownResourceTitles.isEmpty());
    EXPECT_TRUE(session.libraryPath().isEmpty());
    // Only two state changes occur, to Library and back to Closed, so logging in moves no state;
    // it is reported through userChanged, once at login and once at closing.
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[0][0].value<State>(), State::Library);
    EXPECT_EQ(states[1][0].value<State>(), State::Closed);
    EXPECT_EQ(users.size(), 2);
}

TEST_P(ShellSessionTest, BrowsingIsAnOrdinaryUserWithoutTheCatalog)
{
    ShellSession session(*ctx);
    // Starting from level 0 shows that browsing replaces the user's rights rather than keeping
    // them.
    ctx->user = {QStringLiteral("admin"), 0, {}, false};
    session.browsingStarted();
    EXPECT_TRUE(session.browsing());
    EXPECT_TRUE(session.libraryOpen());
    EXPECT_EQ(ctx->user.level, 1) << "browsing gives no system rights";

    // libraryOpen follows the connection itself, not only the session's own state.
    db().close();
    EXPECT_FALSE(session.libraryOpen()) << "a closed connection is no open library";
}

VEK_BOTH_ENGINES(ShellSessionTest);

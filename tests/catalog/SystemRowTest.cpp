/*
 * Checks, on each engine the fixture runs, that SystemRow reads only the requested catalog columns
 * and finds them by name whatever the request order or letter case. It also checks that the typed
 * accessors convert the stored values. Missing ids give no row, while unknown columns and column
 * names carrying SQL raise DbError. readAll returns the two rows in the order they were added, and
 * the Resources filter keeps only rows that have a kind.
 */
#include "TreeFixture.h"

#include "catalog/SystemRow.h"
#include "platform/DbError.h"

using namespace vek;
using namespace vek::test;

class SystemRowOnEngine : public TreeTest {};

TEST_P(SystemRowOnEngine, ReadsColumnsByNameWhateverTheirOrder)
{
    // The folder row leaves the kind field empty, which is what makes the Resources filter below
    // leave it out.
    const int folder = addRow(db(), {"", "01", "目录", "", "", "", "", false});
    const int grid = addRow(db(), {"01", "0101", "学生's档案", "1", "t_student", "", "alice", true, 3});
    // DDLSQL is set through a bound parameter after the insert, so a value with '=' and '+' must
    // come back unchanged through the text accessor.
    Query::run(db(), "UPDATE usys_system SET DDLSQL = 'update x set n=n+1' WHERE id = :HostI", {{":HostI", grid}});

    // Asked in any order and letter case, looked up in any other.
    const auto row = SystemRow::read(db(), grid, {"ddlsql", "ShareFlag", "AppTitle", "dispID", "FLAG", "id"});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->number("ID"), grid);
    EXPECT_EQ(row->text("apptitle"), "学生's档案");
    EXPECT_EQ(row->trimmed("Flag"), "1");
    EXPECT_TRUE(row->flag("ShareFlag"));
    EXPECT_EQ(row->number("dispID"), 3);
    EXPECT_EQ(row->text("DDLSQL"), "update x set n=n+1");
    EXPECT_TRUE(row->has("appTitle"));
    EXPECT_FALSE(row->has("Owner"));
    // A column that was not in the read list throws instead of reading as NULL, so a missing name
    // in the list is caught at once.
    EXPECT_THROW(row->value("Owner"), DbError) << "a column not read is not silently NULL";

    // An id with no row gives an empty result rather than a row full of NULLs.
    EXPECT_FALSE(SystemRow::read(db(), grid + 100, {"id"}));
    EXPECT_THROW(SystemRow::read(db(), grid, {"id", "NoSuchColumn"}), DbError);
    // A requested name carrying a statement separator is refused as a column name, and nothing is
    // run.
    EXPECT_THROW(SystemRow::read(db(), grid, {"id; delete from usys_system"}), DbError);

    const QList<SystemRow> all = SystemRow::readAll(db(), {"id", "AppTitle"});
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].number("id"), folder);
    EXPECT_EQ(all[1].number("id"), grid);
    const QList<SystemRow> resources = SystemRow::readAll(db(), {"id"}, SystemRow::Rows::Resources);
    ASSERT_EQ(resources.size(), 1) << "a folder has no kind";
    EXPECT_EQ(resources[0].number("id"), grid);
}

VEK_BOTH_ENGINES(SystemRowOnEngine);

/*
 * Tests LayoutStore against one usys_system row on each database engine. Save writes the same
 * layout text into FormData and FormData1 within one transaction. Load takes FormData when its
 * header names this row, otherwise FormData1, otherwise a definition file, and reports which
 * source it used. The fixture adds a row with a master/detail link and rewrites the golden
 * layout's header to carry the row's id, so expected text matches what save produces.
 */
#include "FormFixture.h"

#include "catalog/TreeFixture.h"
#include "form/DefinitionFile.h"
#include "form/FormLayoutReader.h"
#include "form/LayoutStore.h"
#include "platform/DbError.h"
#include "platform/Query.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSqlQuery>

using namespace vek;
using namespace vek::test;

namespace {

// A data form's row in a library with a catalog.
class LayoutStoreOnEngine : public TreeTest {
protected:
    // IsSkipped is checked because a skip in the base SetUp only leaves that function, not this
    // one.
    void SetUp() override
    {
        TreeTest::SetUp();
        if (IsSkipped())
            return;
        id = addRow(db(), {"", "01", "学生档案", "0", "学生"});
        // The link and field list set here are what save writes into the layout and what the
        // golden text expects.
        Query::run(db(), "UPDATE usys_system SET EqualField = '学号', SecondTable = '成绩', FirstFieldlist = :HostL "
                         "WHERE id = :HostId",
                   {{":HostL", fixtureRow().firstFieldList}, {":HostId", id}});
    }

    QString column(const char *name)
    {
        // The column name is quoted through the dialect so the same SQL works on both engines.
        return Query::scalar(db(), "SELECT " + db().dialect().quoteIdent(QString::fromLatin1(name))
                                       + " FROM usys_system WHERE id = :HostId",
                             {{":HostId", id}})
            .toString();
    }
    // QVariant parameters let a test store a database null as well as text.
    void setColumns(const QVariant &formData, const QVariant &formData1)
    {
        Query::run(db(), "UPDATE usys_system SET FormData = :HostA, FormData1 = :HostB WHERE id = :HostId",
                   {{":HostA", formData}, {":HostB", formData1}, {":HostId", id}});
    }
    // The golden layout as written for this row.
    QString goldenForRow() const
    {
        QString text = QString::fromUtf8(fixtureBytes(QStringLiteral("full-layout.txt")));
        // The golden file was written for id 7; its header is rewritten to this row's table and
        // id.
        return text.replace(QStringLiteral("[学生-7]"), QStringLiteral("[学生-%1]").arg(id));
    }
    FormModel goldenModel() const
    {
        return FormLayoutReader::read(LayoutText::fromText(goldenForRow()), fixtureShape());
    }

    int id = 0;
};

} // namespace

TEST_P(LayoutStoreOnEngine, SaveWritesBothCopiesAndLoadReadsThemBack)
{
    const FormModel model = goldenModel();
    const QString text = LayoutStore::save(db(), id, model);
    // save returns the text it wrote, which must carry the row's own header and link.
    EXPECT_EQ(text, goldenForRow()) << "the row's own table, id and master/detail link";
    // Depth 0 shows that save ended its own transaction.
    EXPECT_EQ(db().transactionDepth(), 0);

    testDb().reopen(); // landed, not only in this connection
    EXPECT_EQ(column("FormData"), text);
    EXPECT_EQ(column("FormData1"), text);
    const LoadedLayout loaded = LayoutStore::load(db(), id);
    EXPECT_EQ(loaded.source, LayoutSource::FormData);
    EXPECT_FALSE(loaded.changed());
    EXPECT_EQ(loaded.text.layoutSection(), QStringLiteral("学生-%1").arg(id));
    EXPECT_EQ(FormLayoutReader::read(loaded.text, fixtureShape()), model);
}

TEST_P(LayoutStoreOnEngine, ASaveThatFailsChangesNeitherCopy)
{
    setColumns("old", "old");
    // The second copy cannot take a whole layout.
    if (GetParam() == Engine::Sqlite) {
        QSqlQuery raw(db().database()); // a trigger body holds statements of its own, which Query refuses
        ASSERT_TRUE(raw.exec("CREATE TRIGGER short_copy BEFORE UPDATE OF FormData1 ON usys_system "
                             "WHEN length(new.FormData1) > 10 BEGIN SELECT RAISE(ABORT, 'copy too long'); END"));
    } else {
        Query::run(db(), "ALTER TABLE usys_system ADD CONSTRAINT short_copy CHECK (length(formdata1) <= 10)");
    }
    try {
        LayoutStore::save(db(), id, goldenModel());
        FAIL() << "the save reported success";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains("copy") || e.message().contains("short_copy")) << e.message().toStdString();
    }
    EXPECT_EQ(db().transactionDepth(), 0);
    // Both columns still hold "old", so the failed second write rolled back the first.
    EXPECT_EQ(column("FormData"), "old");
    EXPECT_EQ(column("FormData1"), "old");

    // A row id that does not exist makes both save and load throw rather than do nothing.
    EXPECT_THROW(LayoutStore::save(db(), id + 100, goldenModel()), DbError);
    EXPECT_THROW(LayoutStore::load(db(), id + 100), DbError);
}

TEST_P(LayoutStoreOnEngine, TheSecondCopyServesWhenTheFirstHoldsNoLayoutUnderThisRowsHeader)
{
    // Written for the resource before a rename of its table.
    QString stored = goldenForRow();
    stored.replace(QStringLiteral("[学生-%1]").arg(id), QStringLiteral("[旧学生表-99]"));
    // A null value, a blank line and a layout whose header names a different id all fail to count
    // as this row's layout, so load falls back to FormData1 each time.
    for (const QVariant &first : {QVariant(QMetaType::fromType<QString>()), QVariant(QStringLiteral(" \r\n")),
                                  QVariant(QStringLiteral("[学生-1]\r\n窗体"))}) {
        setColumns(first, stored);
        const LoadedLayout loaded = LayoutStore::load(db(), id);
        EXPECT_EQ(loaded.source, LayoutSource::FormData1);
        // The stored header named another table, yet the loaded text carries this row's header.
        EXPECT_EQ(loaded.text.toText(), goldenForRow());
        EXPECT_EQ(loaded.text.number(QStringLiteral("formwidth"), 0), 760);
    }
    setColumns(QString(), QString());
    const LoadedLayout none = LayoutStore::load(db(), id);
    EXPECT_EQ(none.source, LayoutSource::None);
    // With both columns empty, load returns a text holding only this row's header.
    EXPECT_EQ(none.text.toText(), QStringLiteral("[学生-%1]\r\n").arg(id));
}

TEST_P(LayoutStoreOnEngine, ADefinitionFileIsLoadedWithItsMasterDetailLink)
{
    // FormData's header names id 1, not this row, and FormData1 is null, so neither column can
    // serve and the file is read.
    setColumns("[学生-1]\r\nFormwidth=300\r\n", QVariant());
    Query::run(db(), "UPDATE usys_system SET EqualField = '', SecondTable = '' WHERE id = :HostId", {{":HostId", id}});
    // Saved by another library's resource.
    QString other = goldenForRow();
    other.replace(QStringLiteral("[学生-%1]").arg(id), QStringLiteral("[别的表-3]"));
    const QString path = QDir(testDb().dir()).filePath(QStringLiteral("学生档案.vek"));
    DefinitionFile::write(path, other);

    // A definition file is loaded with changed() true; the link in the file restores the row's
    // EqualField and SecondTable.
    const LoadedLayout loaded = LayoutStore::load(db(), id, path);
    EXPECT_EQ(loaded.source, LayoutSource::DefinitionFile);
    EXPECT_TRUE(loaded.changed());
    EXPECT_EQ(loaded.text.toText(), goldenForRow());
    EXPECT_EQ(column("EqualField"), "学号");
    EXPECT_EQ(column("SecondTable"), "成绩");
    EXPECT_EQ(column("FormData"), "[学生-1]\r\nFormwidth=300\r\n") << "loading writes no layout";

    // Without both parts of the link the row keeps its own.
    Query::run(db(), "UPDATE usys_system SET EqualField = 'x', SecondTable = 'y' WHERE id = :HostId", {{":HostId", id}});
    // With MasterDetail emptied in the file, load leaves the row's existing link untouched.
    DefinitionFile::write(path, QString(other).replace(QStringLiteral("MasterDetail=学号"), QStringLiteral("MasterDetail=")));
    LayoutStore::load(db(), id, path);
    EXPECT_EQ(column("EqualField"), "x");
    EXPECT_EQ(column("SecondTable"), "y");
}

// Runs every test in this suite once per engine.
VEK_BOTH_ENGINES(LayoutStoreOnEngine);

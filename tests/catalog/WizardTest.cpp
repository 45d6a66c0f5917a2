/*
 * Tests the resource wizard: WizardChoices validates and settles a WizardResult, and
 * ResourceCreation writes the result as one or two usys_system rows. The fixture builds a
 * ResourceCreation over the tree fixture's context and records each logged kind:title pair. It
 * also sets /opt/vek as the program directory, so stored table names under it lose that prefix.
 * Engine-bound tests cover the order of validation messages, the columns written for a data form,
 * page storage, the companion grid's all-or-nothing write, grid refusals and the fields offered.
 * Plain tests cover page counts, texts, layout rectangles and stored table names.
 */
#include "catalog/ResourceCreation.h"
#include "catalog/TreeFixture.h"
#include "catalog/WizardChoices.h"

using namespace vek;
using vek::test::Row;
using vek::test::addRow;

namespace {

// Only the title and the table are set; every other choice keeps the WizardResult default.
WizardResult resultFor(const QString &title, const QString &table)
{
    WizardResult r;
    r.title = title;
    r.table = table;
    return r;
}

} // namespace

class Wizard : public vek::test::TreeTest {
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        // When the base fixture skipped the test, no ResourceCreation is built, and the test body
        // is not run.
        if (IsSkipped())
            return;
        // The logger appends "kind:title" for each entry, so tests can compare exactly what was
        // logged and see that failures log nothing.
        creation = std::make_unique<ResourceCreation>(*ctx, [this](const QString &kind, const QString &title) {
            logged << kind + u':' + title;
        });
        // storedTableName compares table paths against this directory and strips it from them.
        creation->setProgramDir(QStringLiteral("/opt/vek"));
    }
    // The column is looked up first in lower case and then as given, because engines can report
    // the names of a SELECT * in different letter case. The EXPECT on next makes a missing id fail
    // the test.
    QVariant columnOf(int id, const char *column)
    {
        Query q(db(), QStringLiteral("SELECT * FROM usys_system WHERE id = :HostI"), {{":HostI", id}});
        EXPECT_TRUE(q.next());
        return q.value(QString::fromLatin1(column).toLower()).isValid() ? q.value(QString::fromLatin1(column).toLower())
                                                                        : q.value(QString::fromLatin1(column));
    }
    QString text(int id, const char *column) { return columnOf(id, column).toString(); }
    // Builds the NodeRef the tree would pass for this row, using the row's title, tree picture and
    // kind.
    NodeRef nodeOf(int id)
    {
        const ResourceRow r = ResourceTree::readRow(db(), id);
        return NodeRef{id, id, r.title, TreePictureOf(r), KindOf(r)};
    }

    std::unique_ptr<ResourceCreation> creation;
    QStringList logged;
};

TEST_P(Wizard, ChecksComeInTheirOrderWithTheCaptionOfTheUse)
{
    // Flag "0" marks a data form and "1" marks a grid, as the written rows checked below show. So
    // "学生" exists only as a form and "成绩" only as a grid.
    addRow(db(), Row{"0", "1", "学生", "0", "学生", "", "admin"});
    addRow(db(), Row{"0", "2", "成绩", "1", "成绩", "", "admin"});
    // validate gets this callback so that it asks the catalog whether a title already exists for
    // the given kind.
    const auto exists = [this](const QString &t, ResourceKind k) { return creation->exists(t, k); };
    const struct {
        WizardUse use;
        QString title, table;
        std::optional<QString> message;
    } cases[] = {
        {WizardUse::DataForm, "新表", "", QString("请选择数据表!")},
        // A grid without a table would be a broken resource as well.
        {WizardUse::Grid, "新表", " ", QString("请选择数据表!")},
        {WizardUse::DataForm, "学生", "学生", QString("新建数据窗体已经存在，请检查!")},
        {WizardUse::Grid, "成绩", "成绩", QString("新建数据浏览表格已经存在，请检查!")},
        // The check includes the kind: a grid's title may be a form's, and back.
        {WizardUse::DataForm, "成绩", "成绩", std::nullopt},
        {WizardUse::Grid, "学生", "学生", std::nullopt},
        {WizardUse::DataForm, "", "学生", QString("新建数据窗体名称不能为空!")},
        {WizardUse::Grid, "  ", "学生", QString("新建数据浏览表格名称不能为空!")},
        // The name box's hint is never a title.
        {WizardUse::DataForm, "在此输入窗体名称", "学生", QString("新建数据窗体名称不能为空!")},
    };
    for (const auto &c : cases) {
        WizardResult r = resultFor(c.title, c.table);
        // caption(use) supplies the name of the use that appears in each message, so a form and a
        // grid get different wording for the same fault.
        EXPECT_EQ(WizardChoices::validate(r, c.use, WizardChoices::caption(c.use), exists), c.message)
            << c.title.toStdString() << " / " << c.table.toStdString();
    }
    // What the catalog's columns cannot hold is refused on both engines alike.
    WizardResult longTitle = resultFor(QString(50, u'长'), "学生");
    EXPECT_EQ(WizardChoices::validate(longTitle, WizardUse::Grid, "新建数据浏览表格", exists), std::nullopt);
    longTitle.companionGrid = true;
    EXPECT_EQ(WizardChoices::validate(longTitle, WizardUse::DataForm, "新建数据窗体", exists),
              QString("新建数据窗体名称不能超过49个字符!"));
    // Five long page field names are refused because their combined length passes the 40-character
    // limit shown in the message.
    WizardResult manyPages = resultFor("分页", "学生");
    manyPages.multiPage = true;
    manyPages.pageFields = {"家庭住址详细信息", "父亲工作单位名称", "母亲工作单位名称", "入学前毕业学校名称", "个人爱好与特长"};
    manyPages.pageCount = 6;
    EXPECT_EQ(WizardChoices::validate(manyPages, WizardUse::DataForm, "新建数据窗体", exists),
              QString("分页字段的名称合计不能超过40个字符，请减少分页字段!"));

    WizardResult r = resultFor("新表", "学生");
    // validate also fills an empty description from the table name, so r is changed by this call.
    EXPECT_EQ(WizardChoices::validate(r, WizardUse::DataForm, "新建数据窗体", exists), std::nullopt);
    EXPECT_EQ(r.description, "学生数据表") << "an empty description names the table";
    // A companion grid titled like an existing grid would be a second resource of that title.
    addRow(db(), Row{"0", "3", "新表 ", "1", "学生", "", "admin"});
    r.companionGrid = true;
    EXPECT_EQ(WizardChoices::validate(r, WizardUse::DataForm, "新建数据窗体", exists),
              QString("新建数据窗体已经存在，请检查!"));
}

TEST_P(Wizard, DataFormRowCarriesTheChoicesAndTheNextCodeUnderTheSelectedDirectory)
{
    // A directory row has neither a flag nor a table. Its child code "1" is the parent code of the
    // form added next.
    const int dir = addRow(db(), Row{"0", "1", "教务", "", ""});
    const int form = addRow(db(), Row{"1", "2", "班级", "0", "班级", "", "admin"});
    // The table is given under the program directory, so its stored name must drop that prefix.
    WizardResult r = resultFor("学生卡片", "/opt/vek/学生");
    r.fields = QStringList{"学号", "姓名"};
    r.shared = true;
    r.style = 1;
    r.shortCut = true;
    // A form selected in the tree puts the new one beside it, in the same directory.
    const CreationResult made = creation->create(WizardUse::DataForm, r, nodeOf(form));
    // On failure, the prompter's texts are printed to show why creation stopped.
    ASSERT_TRUE(made.ok()) << prompter.texts().join('|').toStdString();
    ASSERT_EQ(made.rows.size(), 1);
    const int id = made.rows[0].id;
    EXPECT_EQ(made.rows[0].code, "3");
    EXPECT_EQ(text(id, "parent"), text(dir, "child"));
    EXPECT_EQ(text(id, "FirstTable"), "学生") << "the program folder is left off";
    EXPECT_EQ(text(id, "AppTitle"), "学生卡片");
    EXPECT_EQ(text(id, "FirstFieldList"), "学号,姓名");
    EXPECT_EQ(text(id, "Flag"), "0");
    EXPECT_EQ(text(id, "Owner"), "admin");
    EXPECT_EQ(text(id, "UserName"), "admin");
    // The description is built from the table string as given, so it keeps the program-directory
    // prefix that FirstTable drops.
    EXPECT_EQ(text(id, "Description"), "/opt/vek/学生数据表");
    EXPECT_TRUE(columnOf(id, "ShareFlag").toBool());
    EXPECT_TRUE(columnOf(id, "ShortCut").toBool());
    EXPECT_FALSE(columnOf(id, "CountFlag").toBool());
    EXPECT_EQ(columnOf(id, "FormStyle").toInt(), 1);
    EXPECT_EQ(columnOf(id, "PageCount").toInt(), 0);
    EXPECT_TRUE(text(id, "FormData").isEmpty()) << "the first opening lays the form out";
    EXPECT_TRUE(text(id, "CreateDate").startsWith("2024-03-04"));
    // One log entry is written, with the kind word and the new title.
    EXPECT_EQ(logged, QStringList{"新建:学生卡片"});

    // Nothing selected: the top level.
    const CreationResult top = creation->create(WizardUse::DataForm, resultFor("学生名册", "学生"), NodeRef{});
    ASSERT_TRUE(top.ok());
    EXPECT_EQ(top.rows[0].parentCode, "0");
    EXPECT_EQ(top.rows[0].code, "4");
}

TEST_P(Wizard, PagesAreStoredOnlyForMoreThanOnePage)
{
    // A single-page form stores a count of 0 and no page fields or captions. A multi-page form
    // with one page stores only its count, and three pages also store comma-joined fields and
    // CRLF-terminated captions.
    const struct {
        bool multiPage;
        int count;
        QStringList pageFields;
        int storedCount;
        QString storedFields, storedCaptions;
    } cases[] = {
        {false, 3, {"姓名", "班级"}, 0, "", ""},
        {true, 1, {}, 1, "", ""},
        {true, 3, {"姓名", "班级"}, 3, "姓名,班级", "学生(&1)\r\n学生(&2)\r\n学生(&3)\r\n"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Captions are made from the title when the pages are settled.
        WizardResult r = resultFor("学生", "学生");
        r.multiPage = c.multiPage;
        r.pageCount = c.count;
        r.pageFields = c.pageFields;
        // settle runs before the title is changed, so the captions are built from "学生" and not
        // from the numbered title.
        WizardChoices::settle(r, {"学号", "姓名", "班级"});
        // Each pass gets its own title so that the existence check does not refuse the later
        // forms.
        r.title = QString("学生%1").arg(n++);
        const CreationResult made = creation->create(WizardUse::DataForm, r, NodeRef{});
        ASSERT_TRUE(made.ok());
        const int id = made.rows[0].id;
        EXPECT_EQ(columnOf(id, "PageCount").toInt(), c.storedCount);
        EXPECT_EQ(text(id, "PageField"), c.storedFields);
        EXPECT_EQ(text(id, "PageCaption"), c.storedCaptions);
    }
}

TEST_P(Wizard, CompanionGridIsOneMoreRowOrNothingIsWritten)
{
    WizardResult r = resultFor("学生", "学生");
    r.companionGrid = true;
    const CreationResult made = creation->create(WizardUse::DataForm, r, NodeRef{});
    ASSERT_TRUE(made.ok());
    ASSERT_EQ(made.rows.size(), 2);
    const int grid = made.rows[1].id;
    // The companion grid is a separate row, with a grid flag, the same table and its own code.
    EXPECT_EQ(text(grid, "AppTitle"), "学生 ") << "one blank more than the form";
    EXPECT_EQ(text(grid, "Flag"), "1");
    EXPECT_EQ(text(grid, "FirstTable"), "学生");
    EXPECT_NE(made.rows[1].code, made.rows[0].code);
    EXPECT_EQ(TreePictureOf(ResourceTree::readRow(db(), grid)), int(Picture::Grid));
    EXPECT_EQ(TreePictureOf(ResourceTree::readRow(db(), made.rows[0].id)), int(Picture::DataForm));

    // The companion refused by the database takes the form with it.
    addRow(db(), Row{"0", "9", "成绩表", "1", "成绩", "", "admin"});
    // With an existing grid for 成绩, this unique index makes the companion grid's insert fail after
    // the form row was written.
    Query::run(db(), "CREATE UNIQUE INDEX one_grid_a_table ON usys_system (FirstTable, Flag)");
    // The row count must stay the same, so the form row written before the failure must be undone
    // too.
    const int before = rowCount();
    logged.clear();
    WizardResult second = resultFor("成绩卡片", "成绩");
    second.companionGrid = true;
    const CreationResult failed = creation->create(WizardUse::DataForm, second, NodeRef{});
    EXPECT_EQ(failed.status, OpStatus::Failed);
    EXPECT_EQ(rowCount(), before);
    EXPECT_TRUE(logged.isEmpty()) << "nothing stored, nothing logged";
    // The failure is reported through the prompter with the error icon.
    ASSERT_FALSE(prompter.shown().isEmpty());
    EXPECT_EQ(prompter.shown().last().icon, Prompter::Icon::Error);
}

TEST_P(Wizard, GridApplicationAndRefusals)
{
    const CreationResult made = creation->create(WizardUse::Grid, resultFor("成绩", "成绩"), NodeRef{});
    ASSERT_TRUE(made.ok());
    ASSERT_EQ(made.rows.size(), 1);
    EXPECT_EQ(text(made.rows[0].id, "Flag"), "1");
    EXPECT_EQ(made.rows[0].kind, ResourceKind::Grid);

    const int before = rowCount();
    // A second grid with the same title is refused before anything is written, and a warning icon
    // is shown instead of an error.
    EXPECT_EQ(creation->create(WizardUse::Grid, resultFor("成绩", "成绩"), NodeRef{}).status, OpStatus::Refused);
    EXPECT_EQ(prompter.lastText(), "新建数据浏览表格已经存在，请检查!");
    EXPECT_EQ(prompter.shown().last().icon, Prompter::Icon::Warning);
    // Under the teacher login, creation gives NotAllowed instead of Refused, and no row is added.
    loginAs("teacher", 1);
    EXPECT_EQ(creation->create(WizardUse::Grid, resultFor("别的", "成绩"), NodeRef{}).status, OpStatus::NotAllowed);
    EXPECT_EQ(rowCount(), before);
    // Only the one successful creation was logged; refused and disallowed attempts log nothing.
    EXPECT_EQ(logged, QStringList{"新建:成绩"});
}

TEST_P(Wizard, OfferedFieldsLeaveOutSharedMemoAndCounters)
{
    // The table has an identity ID, a text column, a ShareMemo column and a date. Only the text
    // and date columns may be offered.
    Query::run(db(), "CREATE TABLE 学生 (" + db().dialect().quoteIdent("ID") + " " + db().dialect().identityPrimaryKey()
                         + ", 姓名 varchar(20), ShareMemo text, 生日 date)");
    EXPECT_EQ(WizardChoices::availableFields(db().columns("学生")), (QStringList{"姓名", "生日"}));
}

VEK_BOTH_ENGINES(Wizard);

TEST(WizardChoicesTest, PageFieldsSetTheCountAndStaleOnesAreDropped)
{
    // Three page fields give a count of four pages, and no fewer than three may be chosen.
    EXPECT_EQ(WizardChoices::pageCountFor(3), 4);
    EXPECT_EQ(WizardChoices::pageCountMinimum(3), 3);
    EXPECT_TRUE(WizardChoices::canAddPageField(8));
    EXPECT_FALSE(WizardChoices::canAddPageField(9)) << "ten title boxes: nine page fields at most";

    // A page field whose field was taken off the chosen list afterwards.
    WizardResult r = resultFor("学生", "学生");
    r.multiPage = true;
    r.fields = {"姓名", "班级", "住址"};
    r.pageFields = {"班级", "生日", "住址"};
    r.pageCount = 4;
    // 生日 is no longer among the chosen fields, so it is dropped from the page fields. Two page
    // fields remain, which gives 3 pages and three captions.
    WizardChoices::settle(r, {"学号", "姓名", "班级", "住址", "生日"});
    EXPECT_EQ(r.pageFields, (QStringList{"班级", "住址"}));
    EXPECT_EQ(r.pageCount, 3);
    EXPECT_EQ(r.storedPageCaptions(), "学生(&1)\r\n学生(&2)\r\n学生(&3)\r\n");

    // Past the title boxes, and margins out of range.
    WizardResult big = resultFor("表", "表");
    big.multiPage = true;
    big.pageCount = 20;
    big.leftMargin = 500;
    big.topMargin = -5;
    // settle clamps the page count to kMaxPages, makes one caption per page, and pulls the margins
    // into range: 500 becomes 200 and -5 becomes 0.
    WizardChoices::settle(big, {"a"});
    EXPECT_EQ(big.pageCount, WizardChoices::kMaxPages);
    EXPECT_EQ(big.pageCaptions.size(), WizardChoices::kMaxPages);
    EXPECT_EQ(big.leftMargin, 200);
    EXPECT_EQ(big.topMargin, 0);
}

TEST(WizardChoicesTest, TextsAndFinishPagePlaces)
{
    EXPECT_EQ(WizardChoices::fieldCountText(0), "输出数据表中的全部字段");
    EXPECT_EQ(WizardChoices::fieldCountText(3), "输出字段数为:3");
    EXPECT_EQ(WizardChoices::titleText(""), "没有输入窗体名称");
    EXPECT_EQ(WizardChoices::titleText("在此输入窗体名称"), "没有输入窗体名称");
    EXPECT_EQ(WizardChoices::titleText("学生"), "学生");
    EXPECT_EQ(WizardChoices::finishCaption(1), "建立单页窗体");
    EXPECT_EQ(WizardChoices::finishCaption(3), "设置多页窗体标题");
    EXPECT_EQ(WizardChoices::pageLabelText(3), "第&3页");
    EXPECT_EQ(WizardChoices::pageBoxHint(3), "第3页");
    EXPECT_EQ(WizardChoices::initialPageTitle("学生", 3), "学生(&3)");
    // For page 3, the label and the box share the top coordinate 62, with the box to the right of
    // the label.
    EXPECT_EQ(WizardChoices::pageLabelRect(3).topLeft(), QPoint(48, 62));
    EXPECT_EQ(WizardChoices::pageBoxRect(3), QRect(104, 62, 217, 21));
}

// A name under the program directory, matched without regard to case, is stored relative to it,
// and dotted names stay whole. For external files, the path and extension are dropped from a file
// name, while a schema-qualified name is kept.
TEST(WizardChoicesTest, StoredTableNames)
{
    const struct {
        QString name;
        bool external;
        QString stored;
    } cases[] = {
        {"/opt/vek/data/t", false, "data/t"},
        {"/OPT/VEK/学生", false, "学生"},
        {"学生.2024", false, "学生.2024"},
        {"public.学生", false, "public.学生"},
        {"/srv/x.dbf", true, "x"},
        {"/opt/vek/files/成绩.xls", true, "成绩"},
        {"dbo.学生", true, "dbo.学生"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResourceCreation::storedTableName(c.name, "/opt/vek", c.external), c.stored) << c.name.toStdString();
}

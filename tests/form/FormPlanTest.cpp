/*
 * Tests how form fields are planned from table columns and how placement turns that plan into
 * rectangles on a form. The helpers build columns and dictionary facts, and supply metrics in
 * which every character measures 8 pixels. `placed` reads a layout text into a model shaped by the
 * plan, then lets FormPlacement fill in what the text leaves out. `rectOf` pulls a field's control
 * or caption rectangle back out for comparison. Other tests cover control-kind choice, numbering
 * and paging, width and caption helpers, toolbar and border parsing, and the stamp put on new
 * records.
 */
#include "form/FormChrome.h"
#include "form/FormFieldPlan.h"
#include "form/FormLayoutReader.h"
#include "form/FormPlacement.h"
#include "form/FormSession.h"

#include <QRect>
#include <QSize>
#include <gtest/gtest.h>

using namespace vek;
using K = ColumnInfo::Kind;
using E = ElementKind;

namespace {

// Only name, kind, size and auto-increment are set; size 0 is for columns whose width the test
// does not check.
ColumnInfo col(const QString &name, K kind, int size = 0, bool autoInc = false)
{
    ColumnInfo c;
    c.name = name;
    c.kind = kind;
    c.size = size;
    c.autoIncrement = autoInc;
    return c;
}

// The radio flag asks for the choice list to be shown as radio buttons instead of a list.
FormFieldFacts choices(const QStringList &items, bool radio = false)
{
    FormFieldFacts f;
    f.input.choices = items;
    f.input.asRadio = radio;
    return f;
}

// Measures that make the numbers easy to follow: every character 8 pixels wide.
FormMetrics metrics()
{
    FormMetrics m;
    m.canvasFontHeight = -12;
    m.formFontHeight = 16;
    m.labelFontHeight = 16;
    // Every character is 8 px regardless of script, so a four-character caption is 32 px: the 8 *
    // 4 in the horizontal test.
    m.textWidth = [](const QString &t) { return int(t.size()) * 8; };
    return m;
}

// The default layout holds only a section header, so every position comes from placement; a layout
// with stored keys lets a test check that stored values win over computed ones.
FormModel placed(const FormFieldPlan &plan, FormStyle style, const QString &layout = QStringLiteral("[t-1]\r\n"))
{
    // Reading comes first because placement only fills the parts that the read model leaves empty.
    FormModel m = FormLayoutReader::read(LayoutText::fromText(layout), plan.shape());
    FormPlacement::place(m, plan, style, false, metrics(), LabelSettings{});
    return m;
}

// With label set this finds the field's caption label, otherwise its first data control. It
// returns an empty QRect when nothing matches or a part is missing, so the comparison fails
// instead of the test crashing.
QRect rectOf(const FormModel &m, const QString &field, bool label = false)
{
    for (const FormElement &e : m.elements) {
        if (e.fieldName == field && (label ? e.kind == E::CaptionLabel : e.isDataControl())) {
            // The four rect parts are optional, and dereferencing a missing one would be
            // undefined.
            if (!e.rect.isComplete())
                return {};
            return QRect(*e.rect.left, *e.rect.top, *e.rect.width, *e.rect.height);
        }
    }
    return {};
}

TEST(FormFieldPlan, ControlKindFollowsTheFieldTypeAndTheDictionary)
{
    struct Case {
        const char *what;
        ColumnInfo column;
        FormFieldFacts facts;
        bool companion;
        E kind;
    };
    // Adding a min/max range makes a choice list fall back to a plain edit, as the second case
    // expects.
    FormFieldFacts ranged = choices({"1", "2"});
    ranged.input.minValue = 1;
    ranged.input.maxValue = 9;
    // The rows show the precedence: the radio flag turns text choices into a radio group but a
    // boolean stays a check box. Choices on a date give an edit. A declared type of "text" gives a
    // memo while a sized "character varying" gives an edit. A blob becomes an attachment box only
    // when it has a companion.
    const Case cases[] = {
        {"choices as radio", col("a", K::Text), choices({"男", "女"}, true), false, E::RadioGroup},
        {"choices with a range", col("a", K::Integer), ranged, false, E::Edit},
        {"choices on a date", col("a", K::Date), choices({"2020-01-01"}), false, E::Edit},
        {"choices alone", col("a", K::Text), choices({"在读", "毕业"}), false, E::ComboBox},
        {"no choices", col("a", K::Float), {}, false, E::Edit},
        {"boolean", col("a", K::Boolean), choices({"x"}, true), false, E::CheckBox},
        {"memo", col("a", K::Memo), {}, false, E::Memo},
        {"the server's unbounded text", [] { ColumnInfo c = col("a", K::Text); c.declaredType = "text"; return c; }(), {},
         false, E::Memo},
        {"bounded text", [] { ColumnInfo c = col("a", K::Text, 20); c.declaredType = "character varying"; return c; }(),
         {}, false, E::Edit},
        {"blob with companion", col("a", K::Blob), {}, true, E::AttachmentBox},
        {"blob alone", col("a", K::Blob), {}, false, E::DataImage},
        {"unknown kind", col("a", K::Other), {}, false, E::OleBox},
    };
    // kindFor takes the column, the dictionary's input facts and whether a companion field exists;
    // the case name is printed on failure.
    for (const Case &c : cases)
        EXPECT_EQ(FormFieldPlan::kindFor(c.column, c.facts.input, c.companion), c.kind) << c.what;
}

TEST(FormFieldPlan, NumbersFieldsSkipsAutoNumbersAndPagesByBreakFields)
{
    const ColumnList columns = {col("id", K::Integer, 0, true), col("姓名", K::Text, 20), col("照片", K::Blob),
                                col("照片kzm", K::Text, 10),    col("备注", K::Memo),     col("ShareMemo", K::Memo),
                                col("成绩", K::Integer),        col("ID", K::Integer)};
    // Three breaks for two pages: the last stays on page 2.
    const FormPages pages = FormPages::parse(2, QStringLiteral("照片, 备注,成绩"), QStringLiteral("甲\r\n乙"));
    // The empty facts callback gives every field no choices, so kinds come from column types
    // alone.
    const FormFieldPlan plan = FormFieldPlan::build(columns, pages, {});
    QStringList names;
    for (const PlannedField &f : plan.fields())
        names << f.column.name;
    // Besides the fields this message names, the auto-increment id is dropped, while the Blob and
    // its kzm text column both stay.
    EXPECT_EQ(names, (QStringList{"姓名", "照片", "照片kzm", "备注", "成绩"}))
        << "auto number, ShareMemo memo and a last field named ID get no control; a last plain integer does";
    // A text column named as the blob plus "kzm" becomes its companion, and the blob then becomes
    // an attachment box rather than an image.
    const PlannedField *photo = plan.field("照片");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->shape.kind, E::AttachmentBox);
    EXPECT_EQ(photo->companion, "照片kzm");
    // fieldNumber counts planned fields from 0 (姓名 0, 照片 1), while datasetIndex counts every
    // column including the dropped id (id 0, 姓名 1, 照片 2).
    EXPECT_EQ(photo->shape.fieldNumber, 1);
    EXPECT_EQ(photo->shape.datasetIndex, 2);
    // kindIndex counts within one kind: 姓名 is edit 0, so 照片kzm is edit 1.
    EXPECT_EQ(plan.field("照片kzm")->shape.kindIndex, 1) << "the second edit";
    // 照片 is the first break, so everything before it is on page 1. The breaks at 备注 and 成绩 would
    // open pages 3 and 4 of a two-page form, so they stay on page 2.
    EXPECT_EQ(plan.field("姓名")->shape.page, 1);
    EXPECT_EQ(plan.field("照片")->shape.page, 2);
    EXPECT_EQ(plan.field("成绩")->shape.page, 2) << "a break past the last page stays there";
    EXPECT_EQ(pages.caption(2), "乙");
    // A page with no caption line gets an empty caption; 123: a page count of 0 is read as one
    // page.
    EXPECT_EQ(FormPages::parse(3, {}, QStringLiteral("甲\r\n乙")).caption(3), "");
    EXPECT_EQ(FormPages::parse(0, {}, {}).count, 1);
}

TEST(FormPlacement, WidthsCaptionsAndTexts)
{
    EXPECT_EQ(FormPlacement::widthW(20, -12), 68);
    EXPECT_EQ(FormPlacement::widthW(100, -12), 116);
    EXPECT_EQ(FormPlacement::widthW(200, -12), 228);
    // The index picks the accelerator: 0 gives &1, 9 gives &A and 34 gives &Z, and the last
    // argument adds the colon.
    EXPECT_EQ(FormPlacement::captionText("姓名", 0, true, true), "姓名(&1):");
    EXPECT_EQ(FormPlacement::captionText("班级", 9, true, false), "班级(&A)");
    EXPECT_EQ(FormPlacement::captionText("末", 34, true, false), "末(&Z)");
    EXPECT_EQ(FormPlacement::captionText("过", 35, true, false), "过") << "no accelerator past Z";
    // A negative current position shows only the total, with a prefix; otherwise it is
    // position/total.
    EXPECT_EQ(RecordCountText(-1, 7), "记录数:7");
    EXPECT_EQ(RecordCountText(3, 7), "3/7");

    const struct {
        const char *value;
        CommandBarPlace place;
    } bars[] = {{"", CommandBarPlace::Top},   {"0", CommandBarPlace::Top},         {"3", CommandBarPlace::Bottom},
                {"1", CommandBarPlace::Right}, {"4", CommandBarPlace::ConfirmBar}, {"5", CommandBarPlace::None}};
    for (const auto &b : bars)
        EXPECT_EQ(FormChrome::parseToolbar(QString::fromUtf8(b.value)), b.place) << b.value;
    EXPECT_EQ(FormChrome::parseWindowStyle("bsdialog"), WindowBorder::Dialog);
    // Any style other than "bsdialog" gives a sizeable border.
    EXPECT_EQ(FormChrome::parseWindowStyle("anything"), WindowBorder::Sizeable);

    const ColumnList columns = {col("编号", K::Text), col("UserId", K::Text), col("ShareMemo", K::Memo)};
    // Only columns present in the list are stamped; the second entry's value is the user name
    // padded with spaces to 16 characters.
    const auto stamp = FormSession::newRecordStamp("ab", columns);
    ASSERT_EQ(stamp.size(), 2) << "TeacherCode is not a field here";
    EXPECT_EQ(stamp[0], (QPair<QString, QString>{"UserId", "ab"}));
    EXPECT_EQ(stamp[1].second, "ab" + QString(14, ' '));
}

TEST(FormPlacement, VerticalStyleStacksFieldsAndRestartsEachPage)
{
    const ColumnList columns = {col("姓名", K::Text, 20), col("性别", K::Text, 2), col("备注", K::Memo),
                                col("班级", K::Text, 20), col("电话", K::Text, 20)};
    // The break at 班级 puts 班级 and 电话 on page 2; the callback gives 性别 two choices, making it a
    // combo.
    FormFieldPlan plan = FormFieldPlan::build(columns, FormPages::parse(2, "班级", {}), [](const ColumnInfo &c) {
        return c.name == "性别" ? choices({"男", "女"}) : FormFieldFacts{};
    });
    const FormModel m = placed(plan, FormStyle::Vertical);
    // Rows are 26 px apart: 姓名 is 24 px high at top 90, so the next control starts at 116 and the
    // memo at 142.
    EXPECT_EQ(rectOf(m, "姓名"), QRect(160, 90, 180, 24));
    // The combo's width is W(2 × 10 + 100).
    EXPECT_EQ(rectOf(m, "性别"), QRect(160, 116, 116, 24));
    // A memo gets a fixed 400 × 120 box rather than one sized from the column.
    EXPECT_EQ(rectOf(m, "备注"), QRect(160, 142, 400, 120));
    EXPECT_EQ(rectOf(m, "班级").topLeft(), QPoint(160, 90)) << "page 2 starts at the top";
    EXPECT_EQ(rectOf(m, "电话").topLeft(), QPoint(160, 116));
    // Labels: the left setting (5) times "11" before the control, centred on its row.
    EXPECT_EQ(rectOf(m, "姓名", true), QRect(160 - 5 * 16, 94, 16, 21));
}

TEST(FormPlacement, HorizontalStyleSharesRowsAndKeepsStoredPositions)
{
    const ColumnList columns = {col("工号", K::Text, 10), col("姓名", K::Text, 20), col("电话", K::Text, 20),
                                col("简历", K::Memo), col("任教学科", K::Text, 10)};
    const FormFieldPlan plan = FormFieldPlan::build(columns, FormPages{}, {});
    const FormModel m = placed(plan, FormStyle::Horizontal);
    const QRect a = rectOf(m, "工号"), b = rectOf(m, "姓名"), c = rectOf(m, "电话");
    EXPECT_EQ(a.topLeft(), QPoint(100, 90));
    EXPECT_EQ(b.top(), a.top()) << "a short second field stays on the row";
    // a.right() + 1 is the first field's exclusive right edge; 32 px caption room (4 characters ×
    // 8) and a 10 px gap follow.
    EXPECT_EQ(b.left(), 8 * 4 + a.right() + 1 + 10) << "after the first field and room for a caption";
    EXPECT_EQ(c.top(), a.top()) << "the row had room left after the second";
    // 姓名 is 180 px wide, so 电话 starts one caption (32), one width (180) and one gap (10) after
    // 姓名's left edge.
    EXPECT_EQ(c.left(), b.left() + 8 * 4 + 180 + 10);
    const QRect memo = rectOf(m, "简历");
    EXPECT_EQ(memo.left(), 100);
    EXPECT_GE(memo.top(), c.bottom()) << "a memo starts a row of its own";
    EXPECT_GE(rectOf(m, "任教学科").top(), memo.bottom()) << "the next field goes under the memo";

    // Stored parts win; the missing ones are filled.
    const FormModel stored = placed(plan, FormStyle::Horizontal,
                                    "[t-1]\r\nDBEdit1_Left=300\r\nDBEdit1_Top=40\r\nDynaLabel1=名字\r\n");
    EXPECT_EQ(rectOf(stored, "姓名"), QRect(300, 40, 180, 24));
    for (const FormElement &e : stored.elements) {
        if (e.kind == E::CaptionLabel && e.fieldName == "姓名")
            EXPECT_EQ(e.text, QString("名字"));
    }
}

} // namespace

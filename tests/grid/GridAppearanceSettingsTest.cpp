/*
 * Covers two kinds of grid appearance kept in the ini file. GridFonts reads and writes a font,
 * made of a name, a size, a style text and a colour, for each part of a table's grid under that
 * table's "Grid" section, and maps the four style names to bold and italic flags. ViewChoice
 * merges a stored comma-separated field list with the table's fields into an ordered checklist. It
 * also reads, validates and writes back calculated columns stored as caption:expression entries
 * with a count.
 */
#include "grid/GridFonts.h"
#include "grid/ViewChoice.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

using namespace vek;

TEST(GridFonts, DefaultsStyleNamesAndKeysPerPart)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("vek2000.Ini"));
    // Never configured: 8-point MS Sans Serif in the window-text colour.
    EXPECT_EQ(GridFonts::read(ini, "学生档案", GridFonts::Part::Cells), GridFont());
    EXPECT_EQ(GridFont().color, -16777208);

    // Titles get their own name, size, style text and colour. The test then checks they round-trip
    // through the ini file without touching the keys of the cells.
    GridFont titles{"黑体", 12, "加粗 倾斜", 255};
    ASSERT_TRUE(GridFonts::write(ini, "学生档案", GridFonts::Part::Titles, titles));
    EXPECT_EQ(ini.value("学生档案Grid", "TitleFontStyle"), "加粗 倾斜");
    EXPECT_EQ(ini.value("学生档案Grid", "TitleColor"), "255");
    EXPECT_FALSE(ini.contains("学生档案Grid", "FontName")) << "titles leave the cell keys alone";
    EXPECT_EQ(GridFonts::read(ini, "学生档案", GridFonts::Part::Titles), titles);
    EXPECT_EQ(GridFonts::read(ini, "学生档案", GridFonts::Part::Cells), GridFont());

    struct Case {
        const char *name;
        std::optional<std::pair<bool, bool>> style; // bold, italic
    };
    // Only the four exact style names parse. A near synonym and the empty string give no style,
    // and styleName turns each parsed pair back into the same text.
    for (const Case &c : {Case{"常规", std::pair{false, false}}, Case{"倾斜", std::pair{false, true}},
                          Case{"加粗", std::pair{true, false}}, Case{"加粗 倾斜", std::pair{true, true}},
                          Case{"粗体", std::nullopt}, Case{"", std::nullopt}}) {
        const auto style = GridFonts::styleFromName(c.name);
        ASSERT_EQ(style.has_value(), c.style.has_value()) << c.name;
        if (style) {
            EXPECT_EQ(std::pair(style->bold, style->italic), *c.style) << c.name;
            EXPECT_EQ(GridFonts::styleName(style->bold, style->italic), c.name);
        }
    }
    // With true the result is a fixed list of 16 sizes. With false it comes from the given sizes:
    // the zero and the repeated 12 are dropped and the rest are sorted, giving 9, 10, 12.
    EXPECT_EQ(GridFonts::sizeChoices(true, {}).size(), 16);
    EXPECT_EQ(GridFonts::sizeChoices(false, {12, 9, 12, 0, 10}), QList<int>({9, 10, 12}));
}

TEST(ViewChoice, ListsChosenFieldsFirstAndNeverTheHiddenOnes)
{
    const QList<ViewChoice::Field> fields = {{"a", "甲"}, {"b", "乙"}, {"c", "丙"}, {"ShareMemo", "共享"},
                                             {"UserID", "用户"}, {"d", "丙"}};
    using I = ViewChoice::Item;
    // Two fields of one caption stay apart; a stale name in the list is dropped.
    EXPECT_EQ(ViewChoice::items("b,gone,a", fields),
              QList<I>({{"b", "乙", true}, {"a", "甲", true}, {"c", "丙", false}, {"d", "丙", false}}));
    // With an empty list every shown field is unchecked and kept in the table's own order, while
    // ShareMemo and UserID are still left out.
    EXPECT_EQ(ViewChoice::items("", fields),
              QList<I>({{"a", "甲", false}, {"b", "乙", false}, {"c", "丙", false}, {"d", "丙", false}}));
    // A hidden field named in the stored list is still not offered, so the checked c becomes the
    // first item.
    EXPECT_EQ(ViewChoice::items("sharememo,c", fields).first(), I({"c", "丙", true}));
}

TEST(ViewChoice, CalculatedColumnsAreCheckedAndWrittenBack)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("vek2000.Ini"));
    // The stored count is far larger than the number of entries actually present.
    ini.setValue("表", "CalcFieldCount", "300");
    ini.setValue("表", "CalcField0", "总分:语文+数学");
    ini.setValue("表", "CalcField1", "序号");
    const QList<CalcDef> calcs = ViewChoice::readCalcs(ini, "表");
    ASSERT_EQ(calcs.size(), 2) << "entries that are not there are skipped";
    EXPECT_EQ(calcs[0].caption, "总分");
    EXPECT_EQ(calcs[0].expression, "语文+数学");
    // The second entry has no colon, so its caption is built from 计算 and its one-based position,
    // 2.
    EXPECT_EQ(calcs[1].caption, "计算2");

    // The third argument is the index of the entry being edited, or -1 for a new one. A clash with
    // any other entry's caption gives the duplicate message.
    EXPECT_EQ(ViewChoice::nameProblem(calcs, "总分", -1), "名字重复,请重新定义!");
    EXPECT_EQ(ViewChoice::nameProblem(calcs, "总分", 1), "名字重复,请重新定义!") << "renaming onto another";
    EXPECT_EQ(ViewChoice::nameProblem(calcs, "总分", 0), "") << "an entry keeps its own name";
    // A name holding a colon is refused too.
    EXPECT_FALSE(ViewChoice::nameProblem(calcs, "a:b", -1).isEmpty());
    // Fills the list up to MaxCalcColumns so that any further name is refused, whatever it is.
    QList<CalcDef> full;
    for (int i = 0; i < MaxCalcColumns; ++i)
        full.append({QString("c%1").arg(i), "1"});
    EXPECT_FALSE(ViewChoice::nameProblem(full, "new", -1).isEmpty()) << "a twelfth column";

    // Only the checked fields are written to FieldList, in list order. The calculated entries are
    // rewritten from index 0 and the count is set to match.
    ASSERT_TRUE(ViewChoice::write(ini, "表", {{"b", "乙", true}, {"a", "甲", false}, {"c", "丙", true}}, {calcs[0]}));
    EXPECT_EQ(ini.value("表", "FieldList"), "b,c");
    EXPECT_EQ(ini.value("表", "CalcFieldCount"), "1");
    EXPECT_EQ(ini.value("表", "CalcField0"), "总分:语文+数学");
    EXPECT_EQ(ini.value("表", "CalcField1"), "序号") << "left in the file, beyond the count";
    // With nothing checked, FieldList is still written, as an empty value, rather than removed.
    ASSERT_TRUE(ViewChoice::write(ini, "表", {{"a", "甲", false}}, {}));
    EXPECT_TRUE(ini.contains("表", "FieldList"));
    EXPECT_EQ(ini.value("表", "FieldList"), "");
}

#include "form/ChoiceItems.h"
#include "support/TestSupport.h"

using namespace vek;
namespace CI = vek::ChoiceItems;

TEST(ChoiceItems, LookupItemsStoreThePaddedCodeAndShowTheName)
{
    const QStringList items{"01   |男", "02   |女", "列表选择..."};
    EXPECT_EQ(CI::storedValue("01   |男"), "01   ");
    EXPECT_EQ(CI::storedValue("三好学生"), "三好学生");
    EXPECT_EQ(CI::shownText(items, "01   "), "男");
    // A value that lost its padding, or a code padded wider, still finds its name.
    EXPECT_EQ(CI::shownText(items, "02"), "女");
    EXPECT_EQ(CI::shownText(items, " 02      "), "女");
    ASSERT_TRUE(CI::itemForCode(items, "01"));
    EXPECT_EQ(CI::itemForCode(items, "01")->code, "01   "); // what the hint shows
    EXPECT_EQ(CI::shownText(items, "09"), "09");           // no item: the value itself
    EXPECT_FALSE(CI::itemForCode(items, ""));
    // Only the first "|" splits: a name may hold one.
    ASSERT_TRUE(CI::split("A|b|c"));
    EXPECT_EQ(CI::split("A|b|c")->name, "b|c");
    EXPECT_FALSE(CI::split("plain"));
}

TEST(ChoiceItems, SearchListMatchesPinyinInitialsAndSkipsTheChooserEntry)
{
    const QStringList items{"列表选择...", "人民日报", "人民大学", "北京", "01   |人民路"};
    struct Case {
        const char *typed;
        QStringList matches;
        bool keeps;
    } cases[] = {
        {"rm", {"人民日报", "人民大学", "01   |人民路"}, false},
        {"rm?b", {"人民日报"}, false},
        {"RMDX", {"人民大学"}, false},
        {"bj", {"北京"}, false},
        {"zz", {}, false},
        {"人民", {}, true},                         // the beginning of items: kept as typed
        {"01", {"01   |人民路"}, true},
        {"列表", {}, false},                         // the chooser entry is no value
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CI::searchMatches(items, QString::fromUtf8(c.typed)), c.matches);
        EXPECT_EQ(CI::keepsTypedText(items, QString::fromUtf8(c.typed)), c.keeps);
    }
}

TEST(ChoiceItems, SearchListHeightFollowsTheItemCount)
{
    EXPECT_EQ(CI::searchListHeight(6, 16), 100);
    EXPECT_EQ(CI::searchListHeight(5, 16), 85);
    EXPECT_EQ(CI::searchListHeight(3, 16), 53);
    EXPECT_EQ(CI::searchListHeight(0, 16), 5);
}

#include "form/StoredFont.h"
#include "form/LayoutText.h"
#include "form/WinColor.h"
#include "support/TestSupport.h"

using namespace vek;

TEST(LayoutNumber, IsDecimalWithASignAndFitsIn32Bits)
{
    const struct {
        const char *text;
        std::optional<int> value;
    } cases[] = {
        {"800", 800},
        {"-4", -4},
        {"+12", 12},
        {"007", 7},
        {"-16777201", -16777201},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"$FF", std::nullopt},
        {"1.5", std::nullopt},
        {"１２", std::nullopt}, // full-width digits
    };
    for (const auto &c : cases)
        EXPECT_EQ(LayoutText::parseInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(WinColorCodec, RgbWordsAndSystemColours)
{
    const struct {
        qint32 stored;
        bool system;
        int index;
        quint32 rgb;
    } cases[] = {
        {16777215, false, -1, 0xFFFFFF},  // white
        {15793151, false, -1, 0xFFFBF0},  // the read-only cream
        {255, false, -1, 0xFF0000},       // red: the low byte is red
        {0x00FF0000, false, -1, 0x0000FF}, // blue
        {0x02FF8000, false, -1, 0x0080FF}, // a palette-relative word: its RGB
        {0, false, -1, 0x000000},
        {-16777201, true, 15, 0xD4D0C8}, // button face
        {-16777208, true, 8, 0x000000},  // window text
        {-16777211, true, 5, 0xFFFFFF},  // window
        {-16777192, true, 24, 0xFFFFE1}, // info background
        {std::numeric_limits<qint32>::min() + 15, true, 15, 0xD4D0C8}, // old flag 0x80000000
    };
    for (const auto &c : cases) {
        const WinColor color(c.stored);
        EXPECT_EQ(color.isSystem(), c.system) << c.stored;
        EXPECT_EQ(color.systemIndex(), c.index) << c.stored;
        EXPECT_EQ(color.rgb(), c.rgb) << c.stored;
        EXPECT_EQ(color.toText(), QString::number(c.stored)) << "kept as stored";
    }
    EXPECT_EQ(WinColor::fromRgb(255, 251, 240).value(), 15793151);
    EXPECT_EQ(WinColor::system(WinColor::ButtonFace).value(), -16777201);
    EXPECT_EQ(WinColor::system(WinColor::WindowText).value(), -16777208);
    // Indexes past the table, and the unused one, have no colour of their own.
    EXPECT_EQ(WinColor(-16777216 + 200).rgb(0x123456), 0x123456u);
    EXPECT_EQ(WinColor(-16777216 + 25).rgb(0x123456), 0x123456u);
}

TEST(StoredFontCodec, DecodesTheStoredParts)
{
    const std::optional<StoredFont> f = StoredFont::decode(u"255|-16|黑体|0|96|12|nynn");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->color.rgb(), 0xFF0000u) << "red";
    EXPECT_EQ(f->height, -16);
    EXPECT_EQ(f->face, "黑体");
    EXPECT_EQ(f->pitch, StoredFont::DefaultPitch);
    EXPECT_EQ(f->pixelsPerInch, 96);
    EXPECT_EQ(f->size, 12);
    EXPECT_EQ(f->pointSize(), 12);
    EXPECT_FALSE(f->bold);
    EXPECT_TRUE(f->italic);
    EXPECT_FALSE(f->underline);
    EXPECT_FALSE(f->strikeOut);
    EXPECT_EQ(f->encode(), "255|-16|黑体|0|96|12|nynn");

    const std::optional<StoredFont> sys = StoredFont::decode(u"-16777208|-13|MS Sans Serif|2|120|8|yyyy");
    ASSERT_TRUE(sys);
    EXPECT_EQ(sys->color.systemIndex(), WinColor::WindowText);
    EXPECT_EQ(sys->face, "MS Sans Serif") << "blanks inside a face stay";
    EXPECT_EQ(sys->pitch, StoredFont::FixedPitch);
    EXPECT_TRUE(sys->bold && sys->italic && sys->underline && sys->strikeOut);
}

TEST(StoredFontCodec, OddTextsDecodeAsTheSeparatorRulesSay)
{
    const struct {
        const char *text;
        const char *encoded; // nullptr: no font (the control keeps its own)
    } cases[] = {
        {"", nullptr},
        {"   ", nullptr},
        // Runs of separators before a part are skipped.
        {"||255|||-16|黑体|0|96|12|nynn", "255|-16|黑体|0|96|12|nynn"},
        // Letters: exactly four after the "|" that follows the size; missing ones are off.
        {"0|-12|宋体|0|96|9|", "0|-12|宋体|0|96|9|nnnn"},
        {"0|-12|宋体|0|96|9", "0|-12|宋体|0|96|9|nnnn"},
        {"0|-12|宋体|0|96|9|y", "0|-12|宋体|0|96|9|ynnn"},
        {"0|-12|宋体|0|96|9|yyyyy", "0|-12|宋体|0|96|9|yyyy"},
        {"0|-12|宋体|0|96|9|YyNy", "0|-12|宋体|0|96|9|nyny"}, // only "y" is on
        {"0|-12|宋体|0|96|9||yn", "0|-12|宋体|0|96|9|nynn"},   // the second "|" is a letter
        // Numbers that are not integers: no font.
        {"red|-16|黑体|0|96|12|nnnn", nullptr},
        {"255|-16|黑体|0|96|12.5|nnnn", nullptr},
        {"255|-99999999999|黑体|0|96|12|nnnn", nullptr},
        {"255|-16|黑体", nullptr},
        {"|||||||", nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<StoredFont> f = StoredFont::decode(QString::fromUtf8(c.text));
        if (!c.encoded) {
            EXPECT_FALSE(f) << c.text;
            continue;
        }
        ASSERT_TRUE(f) << c.text;
        EXPECT_EQ(f->encode(), QString::fromUtf8(c.encoded)) << c.text;
        EXPECT_EQ(StoredFont::decode(f->encode()), f) << c.text;
    }
}

TEST(StoredFontCodec, SizeWinsOverHeightAndIsBounded)
{
    const struct {
        const char *text;
        int points;
    } cases[] = {
        {"0|-16|宋体|0|96|9|nnnn", 9},     // the size, not the height's 12
        {"0|-16|宋体|0|96|0|nnnn", 12},    // no size: the height at 96 pixels per inch
        {"0|-20|宋体|0|120|0|nnnn", 12},   // at 120
        {"0|-16|宋体|0|0|0|nnnn", 12},     // no pixels per inch: 96
        {"0|0|宋体|0|96|0|nnnn", 0},       // neither: the control's own
        {"0|-16|宋体|0|96|2000000|nnnn", 1000},
        {"0|-2000000000|宋体|0|1|0|nnnn", 1000},
    };
    for (const auto &c : cases) {
        const std::optional<StoredFont> f = StoredFont::decode(QString::fromUtf8(c.text));
        ASSERT_TRUE(f) << c.text;
        EXPECT_EQ(f->pointSize(), c.points) << c.text;
    }
    StoredFont f;
    f.setPointSize(12);
    EXPECT_EQ(f.height, -16);
    EXPECT_EQ(f.pixelsPerInch, 96);
}

TEST(StoredFontCodec, EncodingNeverShiftsTheParts)
{
    StoredFont f;
    f.face = QStringLiteral("A|B\r\n%1%2");
    f.setPointSize(10);
    f.bold = true;
    const QString text = f.encode();
    EXPECT_EQ(text, "0|-13|AB  %1%2|0|96|10|ynnn");
    EXPECT_EQ(StoredFont::decode(text)->size, 10);

    f.face.clear(); // an empty part would be skipped and shift the rest
    EXPECT_EQ(StoredFont::decode(f.encode())->face, StoredFont::defaultFace());
    EXPECT_EQ(StoredFont::decode(f.encode())->size, 10);
}

/*
 * Checks NumberFormat three ways: display text for a value under a pattern, full-precision edit
 * text, and the pattern built from a dictionary sample plus a digit count. Each parameterized case
 * pairs a pattern, a value and the expected text. The instantiations group classic patterns, the
 * window's sample patterns and rounding edges. Edit text is compared with plain expectations, with
 * the TextBlocks overload, and with std::to_chars over a seeded random sweep.
 */
#include "dictionary/NumberFormat.h"
#include "platform/TextBlocks.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>

using vek::NumberFormat;
using vek::TextBlocks;

namespace {

// One table row: the pattern as UTF-8 bytes (sample patterns carry ￥), the value to format and the
// exact text expected.
struct FormatCase {
    const char *pattern;
    double value;
    const char *text;
};

// gtest finds this overload by argument-dependent lookup, so a failing case is named by its
// pattern and value instead of a raw byte dump.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << '"' << c.pattern << "\" " << c.value;
}

} // namespace

// Empty fixture; every case comes from the INSTANTIATE_TEST_SUITE_P tables below.
class NumberFormatCases : public ::testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatCases, Formats)
{
    const FormatCase c = GetParam();
    // Comparing std::string values makes gtest print both texts on a mismatch, and fromUtf8 keeps
    // multi-byte currency signs intact in the pattern.
    EXPECT_EQ(NumberFormat::format(c.value, QString::fromUtf8(c.pattern)).toStdString(), std::string(c.text));
}

// The four values 1234, -1234, 0.5 and 0 through the classic patterns.
INSTANTIATE_TEST_SUITE_P(Classic, NumberFormatCases, ::testing::Values(
    FormatCase{"", 1234, "1234"}, FormatCase{"", -1234, "-1234"}, FormatCase{"", 0.5, "0.5"}, FormatCase{"", 0, "0"},
    FormatCase{"", 0.1 + 0.2, "0.3"},
    FormatCase{"0", 1234, "1234"}, FormatCase{"0", -1234, "-1234"}, FormatCase{"0", 0.5, "1"}, FormatCase{"0", 0, "0"},
    FormatCase{"0.00", 1234, "1234.00"}, FormatCase{"0.00", -1234, "-1234.00"}, FormatCase{"0.00", 0.5, "0.50"},
    FormatCase{"0.00", 0, "0.00"},
    FormatCase{"#.##", 1234, "1234"}, FormatCase{"#.##", -1234, "-1234"}, FormatCase{"#.##", 0.5, ".5"},
    FormatCase{"#.##", 0, ""},
    FormatCase{"#,##0.00", 1234, "1,234.00"}, FormatCase{"#,##0.00", -1234, "-1,234.00"},
    FormatCase{"#,##0.00", 0.5, "0.50"}, FormatCase{"#,##0.00", 0, "0.00"},
    FormatCase{"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"}, FormatCase{"#,##0.00;(#,##0.00)", 1234, "1,234.00"},
    FormatCase{"#,##0.00;;Zero", 0, "Zero"}, FormatCase{"#,##0.00;;Zero", -1234, "-1,234.00"},
    FormatCase{"#,##0.00;;Zero", 0.001, "Zero"}));

// The dictionary window's sample patterns: grouping is always by three.
INSTANTIATE_TEST_SUITE_P(Samples, NumberFormatCases, ::testing::Values(
    FormatCase{"###,###,###", 123456789, "123,456,789"}, FormatCase{"###,###,###", 1234567.891, "1,234,568"},
    FormatCase{"###,###,###", 0, ""}, FormatCase{"###,###,###", -12, "-12"},
    FormatCase{"###,###,###.##$", 1234.5, "1,234.5$"}, FormatCase{"###,###,###.##$", -1234.567, "-1,234.57$"},
    FormatCase{"$###,###,###.#", 999.96, "$1,000"}, FormatCase{"$###,###,###.#", -5.5, "-$5.5"},
    FormatCase{"$##,##,##,###", 123456789, "$123,456,789"},
    FormatCase{"##,##,##,###.#￥", 9876.55, "9,876.6￥"},
    FormatCase{"￥###,###,###", 1234567890123, "￥1,234,567,890,123"}, // more digits than places
    FormatCase{"￥###,###,###", 100, "￥100"}));

// Rounding is half away from zero on the value's 15 significant digits.
INSTANTIATE_TEST_SUITE_P(Rounding, NumberFormatCases, ::testing::Values(
    FormatCase{"0.0", 2.25, "2.3"}, FormatCase{"0.0", -2.25, "-2.3"}, FormatCase{"0.00", 2.675, "2.68"},
    FormatCase{"0.00", 1.005, "1.01"}, FormatCase{"0.000", 3.14159, "3.142"}, FormatCase{"0.000", -0.0004, "0.000"},
    FormatCase{"0", -0.4, "0"}, FormatCase{"0", 999.5, "1000"}, FormatCase{"#,##0", 999999.5, "1,000,000"},
    FormatCase{"0.00", 0.006, "0.01"}, FormatCase{"0.##", 1.0, "1"}, FormatCase{"0.0#", 1.5, "1.5"},
    FormatCase{"0.0#", 1.256, "1.26"}, FormatCase{"##.00", 0.5, ".50"}, FormatCase{"000", 7, "007"},
    FormatCase{"'No.'000", 7, "No.007"}, FormatCase{"0.00", 1e20, "100000000000000000000.00"}));

// A null variant gives empty text, and non-numeric text passes through unchanged. Numeric text is
// parsed before formatting, so "3.14159" under "0.00" gives "3.14". An integer variant is grouped
// like a double.
TEST(NumberFormatValues, NullTextAndNumbersInText)
{
    EXPECT_EQ(NumberFormat::format(QVariant(), "0.0"), "");
    EXPECT_EQ(NumberFormat::format(QVariant("abc"), "0.0"), "abc");
    EXPECT_EQ(NumberFormat::format(QVariant("3.14159"), "0.00"), "3.14");
    EXPECT_EQ(NumberFormat::format(QVariant(qlonglong(1234567)), "###,###,###"), "1,234,567");
}

// Editing shows every digit: a value edited and saved keeps its decimals.
TEST(NumberFormatValues, EditTextKeepsFullPrecision)
{
    // No pattern applies here, so all four decimals survive rather than being rounded.
    EXPECT_EQ(NumberFormat::editText(1234.5678), "1234.5678");
    EXPECT_EQ(NumberFormat::editText(0.1), "0.1");
    EXPECT_EQ(NumberFormat::editText(-0.000125), "-0.000125");
    EXPECT_EQ(NumberFormat::editText(1234567.0), "1234567");
    // Large magnitudes come out in fixed notation, with no exponent.
    EXPECT_EQ(NumberFormat::editText(1e20), "100000000000000000000");
    EXPECT_EQ(NumberFormat::editText(0.0), "0");
    // 12345678901234567 is above 2^53, where a double would lose the last digit, so the integer
    // variant must keep its own digits.
    EXPECT_EQ(NumberFormat::editText(QVariant(qlonglong(12345678901234567))), "12345678901234567");
    EXPECT_EQ(NumberFormat::editText(QVariant()), "");
    // Parsing the edit text back gives the same double, which is what keeps an edited and saved
    // value unchanged.
    EXPECT_EQ(NumberFormat::editText(1234.5678).toDouble(), 1234.5678);
}

// A grid's texts kept in shared blocks read as the plain ones, for every kind of value.
TEST(NumberFormatValues, EditTextInSharedBlocksIsTheSame)
{
    // The values reach every variant kind: doubles including NaN and a repeating fraction, a
    // qlonglong above 2^53, quint64's maximum, int, text and null.
    const QVariant values[] = {1234.5678, -0.000125, 1e20, 0.0, std::nan(""), -1.0 / 3,
                               QVariant(qlonglong(-12345678901234567)), QVariant(quint64(18446744073709551615ULL)),
                               QVariant(7), QVariant("abc"), QVariant()};
    // One TextBlocks serves every call, so text left in the blocks by an earlier value must not
    // show up in a later one.
    TextBlocks texts;
    for (const QVariant &v : values)
        EXPECT_EQ(NumberFormat::editText(v, texts), NumberFormat::editText(v)) << v.toString().toStdString();
    // The qlonglong extremes, min included, must read exactly as QString::number gives them.
    for (qlonglong n : {0LL, -1LL, 42LL, std::numeric_limits<qlonglong>::min(), std::numeric_limits<qlonglong>::max()})
        EXPECT_EQ(NumberFormat::editText(QVariant(n), texts), QString::number(n));
}

// The quick path for numbers with few decimals gives exactly the general shortest text,
// around every boundary it has: decimals 0..7, magnitudes up to and past 1e9, signs.
TEST(NumberFormatValues, EditTextMatchesShortestForm)
{
    // Reference: to_chars in fixed format with no precision writes the shortest text that reads
    // back as the same double. The buffer easily holds the values made here, which stay below
    // about 2e18.
    auto shortest = [](double v) {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        return QString::fromLatin1(buf, int(r.ptr - buf));
    };
    // A fixed seed makes any failing value reproducible.
    std::mt19937_64 rng(7);
    // Reduced modulo 1e14 in the loop, these give integers of up to 14 digits, all exact in a
    // double.
    std::uniform_int_distribution<qint64> whole(-2'000'000'000'000'000, 2'000'000'000'000'000);
    std::uniform_real_distribution<double> any(-2e9, 2e9);
    // Dividing by a scale sets the decimals. For example, 123456789012 / 1e4 gives 12345678.9012,
    // with four decimals; the scales cover 0 to 7, 9 and 12 decimals.
    const double scales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e9, 1e12};
    for (int i = 0; i < 200000; ++i) {
        // Every third value is uniform in ±2e9 with arbitrary decimals; the rest are scaled
        // integers.
        const double v = i % 3 == 0 ? any(rng) : double(whole(rng) % 100'000'000'000'000) / scales[i % 10];
        // Zero is left to EditTextKeepsFullPrecision, which expects "0".
        if (v == 0)
            continue;
        // ASSERT stops at the first mismatch, so one broken boundary yields one failure, not
        // thousands.
        ASSERT_EQ(NumberFormat::editText(v), shortest(v)) << v;
    }
    // Hand-picked edges: halves, values around 1e9, 0.1 + 0.2 (shortest form 0.30000000000000004),
    // 1/3 with its long decimals, and 5e-7 at seven decimals.
    for (double v : {0.5, -0.5, 999999999.5, 999999999.999999, 1e9, -1e9 + 0.25, 0.1 + 0.2, 1.0 / 3, 5e-7, 123456.7})
        EXPECT_EQ(NumberFormat::editText(v), shortest(v)) << v;
}

// Sample digits become '#', grouping and the currency sign stay where the sample has them, and a
// positive digit count may add that many decimal places. Whether decimals are added differs from
// sample to sample, so each row states its own expectation. An empty, zero or non-numeric count
// adds none, outer spaces are trimmed, and "0.000" passes through unchanged.
TEST(DisplayFormatSamples, MapToPatterns)
{
    struct Case {
        const char *sample;
        const char *digit;
        const char *pattern;
    } cases[] = {
        {"123,456,789", "2", "###,###,###"},          {"$123,456,789", "2", "$###,###,###.##"},
        {"123,456,789$", "2", "###,###,###.##$"},     {"$12,34,56,789", "2", "$##,##,##,###"},
        {"12,34,56,789$", "2", "##,##,##,###.##$"},   {"￥123,456,789", "2", "￥###,###,###"},
        {"123,456,789￥", "2", "###,###,###.##￥"},   {"￥12,34,56,789", "2", "￥##,##,##,###"},
        {"12,34,56,789￥", "2", "##,##,##,###.##￥"}, {"123,456,789$", "", "###,###,###$"},
        {"123,456,789$", "0", "###,###,###$"},        {"123,456,789$", "x", "###,###,###$"},
        {" $123,456,789 ", "3", "$###,###,###.###"},  {"0.000", "2", "0.000"},
        {"", "2", ""},                                {"  ", "", ""},
        // A stored count no number can show is capped, not built into a 4 GB text.
        {"123,456,789$", "2147483647", "###,###,###.##############################$"},
    };
    // The failure message names both the sample and the digit text.
    for (const Case &c : cases)
        EXPECT_EQ(NumberFormat::patternForSample(QString::fromUtf8(c.sample), QString::fromUtf8(c.digit)),
                  QString::fromUtf8(c.pattern))
            << c.sample << " / " << c.digit;
}

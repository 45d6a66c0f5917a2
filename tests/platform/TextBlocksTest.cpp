#include "platform/TextBlocks.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

using namespace vek;

namespace {

QString decoded(TextBlocks &blocks, const QByteArray &bytes)
{
    return blocks.fromUtf8(bytes.constData(), bytes.size());
}

// Every text reads as QString::fromUtf8 reads it, and ends in a nul as a QString's data does.
TEST(TextBlocks, DecodesAsQStringDoes)
{
    const QByteArray cases[] = {
        "",
        "abc",
        QStringLiteral("王小明").toUtf8(),
        "\xEF\xBB\xBFwith a byte order mark",
        "ascii then \xEF\xBB\xBF a mark kept inside",
        "bad \xC3 byte and \xFF\xFE",
        QByteArray("nul\0inside", 10),
        QStringLiteral("𠀀 outside the basic plane").toUtf8(),
        QByteArray(TextBlocks::kLongText + 1, 'x'),
        QByteArray(TextBlocks::kLongText, 'y'),
    };
    TextBlocks blocks;
    for (const QByteArray &bytes : cases) {
        const QString text = decoded(blocks, bytes);
        const QString expected = QString::fromUtf8(bytes);
        EXPECT_EQ(text, expected) << bytes.toHex().constData();
        EXPECT_FALSE(text.isNull());
        EXPECT_EQ(text.utf16()[text.size()], u'\0') << bytes.toHex().constData();
    }
}

TEST(TextBlocks, TakesLatin1AsQStringDoes)
{
    const QByteArray cases[] = {"", "-12.5", "\xE9t\xE9 \xFF", QByteArray(TextBlocks::kLongText + 1, '7')};
    TextBlocks blocks;
    for (const QByteArray &chars : cases) {
        const QString text = blocks.fromLatin1(chars.constData(), chars.size());
        EXPECT_EQ(text, QString::fromLatin1(chars)) << chars.toHex().constData();
        EXPECT_EQ(text.utf16()[text.size()], u'\0');
    }
}

// Texts filling several blocks keep their values after the decoder is gone, and a change
// to one of them (sharing its block, or once its only holder) leaves the others as they were.
TEST(TextBlocks, TextsAreIndependentValues)
{
    std::vector<QString> texts;
    std::vector<QString> expected;
    {
        TextBlocks blocks;
        for (int i = 0; i < 3 * TextBlocks::kBlockChars / 8; ++i) {
            const QString source = QStringLiteral("第%1行").arg(i);
            texts.push_back(decoded(blocks, source.toUtf8()));
            expected.push_back(source);
        }
    }
    texts[1].append(QStringLiteral("一段很长的附加文字，长过它和下一段之间的空位"));
    texts[2].prepend(QStringLiteral("前"));
    texts[3][0] = u'X';
    expected[1].append(QStringLiteral("一段很长的附加文字，长过它和下一段之间的空位"));
    expected[2].prepend(QStringLiteral("前"));
    expected[3][0] = u'X';
    EXPECT_EQ(texts, expected);

    // The last holder of a block changes it in place; what it reads is still its own text.
    QString last = texts[5];
    texts.clear();
    last.append(QStringLiteral("之后"));
    last.prepend(QStringLiteral("之前"));
    EXPECT_EQ(last, QStringLiteral("之前第5行之后"));
    EXPECT_EQ(last.utf16()[last.size()], u'\0');
}

} // namespace

#include "reports/RtfText.h"

#include <QTextDocument>
#include <gtest/gtest.h>

using namespace vek;

namespace {

// What a text document shows of the HTML.
QString shown(const QByteArray &rtf)
{
    QTextDocument doc;
    doc.setHtml(RtfText::toHtml(rtf));
    return doc.toPlainText();
}

} // namespace

TEST(RtfText, ReadsTheTextAndLeavesOutWhatIsHidden)
{
    struct Case {
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        // GBK bytes by code page; the font table's names are not text.
        {"{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
         "\\f0\\fs24 \\'c4\\'e3\\'ba\\'c3\\par world}",
         QString::fromUtf8("你好\nworld")},
        // \u with its stand-in skipped; escaped braces and backslash kept.
        {"{\\rtf1\\uc1 \\u20320?\\u22909? \\{x\\}\\\\}", QString::fromUtf8("你好 {x}\\")},
        {"{\\rtf1{\\*\\generator Riched20;}{\\colortbl ;\\red255\\green0\\blue0;}a\\tab b\\line c}",
         QString::fromUtf8("a\tb\nc")},
        {"{\\rtf1 {\\info{\\title t}}{\\pict\\wmetafile8 0102ff}only}", "only"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(c.rtf), c.text) << c.rtf.constData();
}

TEST(RtfText, KeepsBoldItalicAndUnderline)
{
    const QString html = RtfText::toHtml("{\\rtf1 a{\\b bold}\\i it\\i0 {\\ul u\\ulnone n}<&}");
    EXPECT_TRUE(html.contains("a<b>bold</b><i>it</i><u>u</u>n&lt;&amp;")) << html.toStdString();
    EXPECT_TRUE(RtfText::looksLikeRtf("  {\\rtf1 x}"));
    EXPECT_FALSE(RtfText::looksLikeRtf("plain {\\rtf1"));
}

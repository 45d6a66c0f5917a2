/*
 * Tests LayoutText parsing and writing. The first bracketed header names the layout section, and
 * its keys match without case, with the first occurrence winning. A value runs from the first '='
 * and is trimmed, lines beginning with ';' are skipped, and keys in later sections are reached
 * only by naming their section. Any line ending is accepted but output always uses CRLF.
 * setLayoutSection rewrites the header, or adds one when none exists.
 */
#include "form/LayoutText.h"
#include "support/TestSupport.h"

using namespace vek;

TEST(LayoutText, KeysMatchWithoutCaseAndTheValueIsAfterTheFirstEquals)
{
    const LayoutText t = LayoutText::fromText(QStringLiteral("[学生-3]\r\n"
                                                             "Formwidth=800\r\n"
                                                             "  Formtop = -4  \r\n"
                                                             "UserDefineLabel1=总分=语文+数学\r\n"
                                                             "Picture0=\r\n"
                                                             "formwidth=640\r\n"
                                                             "NewLabel=abc\r\n"
                                                             "; Formheight=300\r\n"
                                                             "[CalcField]\r\n"
                                                             "FormHeight=500\r\n"
                                                             "calcfield0=合计:语文+数学 \r\n"));
    EXPECT_EQ(t.layoutSection(), "学生-3");
    for (const char *key : {"Formwidth", "formwidth", "FORMWIDTH"})
        EXPECT_EQ(t.number(QString::fromLatin1(key), 0), 800) << key << ": the first occurrence wins";
    // Spaces around both key and value are trimmed: "  Formtop = -4  " gives -4.
    EXPECT_EQ(t.number(QStringLiteral("formtop"), 0), -4);
    // Only the first '=' splits, so the value keeps the later one.
    EXPECT_EQ(t.text(QStringLiteral("userdefinelabel1")), "总分=语文+数学");
    EXPECT_EQ(t.value(QStringLiteral("Picture0")), QString()) << "present, empty";
    // value() distinguishes a present empty value from an absent key, which tests false.
    EXPECT_FALSE(t.value(QStringLiteral("Picture1")));
    EXPECT_EQ(t.number(QStringLiteral("NewLabel"), 7), 7) << "not an integer: the default";
    // The commented line never counts, and FormHeight under [CalcField] is not seen from the
    // layout section.
    EXPECT_FALSE(t.contains(QStringLiteral("Formheight"))) << "a comment, and a key of another section";
    // Naming the section reaches its keys, without case, and the trailing space of the value is
    // trimmed.
    EXPECT_EQ(t.value(QStringLiteral("CALCFIELD"), QStringLiteral("CalcField0")), "合计:语文+数学");
}

TEST(LayoutText, EveryLineEndEndsALine)
{
    for (const char *eol : {"\r\n", "\n", "\r"}) {
        const QString e = QString::fromLatin1(eol);
        // The last line has no ending, to check it is still read.
        const LayoutText t = LayoutText::fromText("[T-1]" + e + "Formwidth=800" + e + "FormHeight=600");
        EXPECT_EQ(t.number(QStringLiteral("Formwidth"), 0), 800);
        EXPECT_EQ(t.number(QStringLiteral("FormHeight"), 0), 600) << "a last line without an end";
        // Whatever the input endings, output uses CRLF and gains a final line end.
        EXPECT_EQ(t.toText(), "[T-1]\r\nFormwidth=800\r\nFormHeight=600\r\n");
    }
}

TEST(LayoutText, TheHeaderIsRewrittenForTheResourceThatOpensIt)
{
    const struct {
        const char *text;
        const char *after;
    } cases[] = {
        // Another resource's definition: only the header changes.
        {"[Other-7]\r\nFormwidth=800\r\n[CalcField]\r\nCalcFieldCount=0\r\n",
         "[学生-3]\r\nFormwidth=800\r\n[CalcField]\r\nCalcFieldCount=0\r\n"},
        // Blank and stray lines before the header are no keys and stay.
        {"\r\n;saved\r\n[Other-7]\r\nFormwidth=800\r\n", "\r\n;saved\r\n[学生-3]\r\nFormwidth=800\r\n"},
        // No header at all: the keys become the layout section.
        {"Formwidth=800\r\n", "[学生-3]\r\nFormwidth=800\r\n"},
        {"", "[学生-3]\r\n"},
    };
    for (const auto &c : cases) {
        LayoutText t = LayoutText::fromText(QString::fromUtf8(c.text));
        t.setLayoutSection(QStringLiteral("学生-3"));
        EXPECT_EQ(t.toText(), QString::fromUtf8(c.after)) << c.text;
        EXPECT_EQ(t.layoutSection(), "学生-3");
        // Only cases whose text has a Formwidth key can check that the value survives the header
        // rewrite.
        if (QByteArray(c.text).contains("Formwidth")) {
            EXPECT_EQ(t.number(QStringLiteral("formwidth"), 0), 800) << c.text;
        }
    }
}

/*
 * Checks that form layouts survive reading and writing. readText parses layout text and reads it
 * against a FormShape, which supplies the fields, pages and default page colour. The golden
 * fixture must be written back byte for byte and read back to an equal model. Other tests cover
 * defaults for absent or unreadable keys, caps on element counts, and dense renumbering of drawn
 * elements on save. The last test covers old data-image entries and line breaks inside values.
 */
#include "FormFixture.h"

#include "form/FormLayoutReader.h"
#include "form/FormLayoutWriter.h"
#include "support/TestSupport.h"

#include <QStringList>

using namespace vek;
using namespace vek::test;

namespace {

FormModel readText(const QString &text, const FormShape &shape)
{
    return FormLayoutReader::read(LayoutText::fromText(text), shape);
}

// The pointers point into m.elements, in model order, and stay valid only while that model lives
// unchanged.
QList<const FormElement *> elementsOf(const FormModel &m, ElementKind kind)
{
    QList<const FormElement *> out;
    for (const FormElement &e : m.elements) {
        if (e.kind == kind)
            out << &e;
    }
    return out;
}

// One edit (field number 0, dataset index 0) on a one-page form.
FormShape oneEdit(WinColor background = WinColor::system(WinColor::ButtonFace))
{
    FormShape s;
    s.fields = {{"姓名", 0, 0, ElementKind::Edit, 0, 1}};
    // The shape's page colour is what a page gets when its layout names none.
    s.pageBackground = background;
    return s;
}

} // namespace

TEST(FormLayout, GoldenLayoutIsWrittenBackByteForByte)
{
    const QByteArray golden = fixtureBytes(QStringLiteral("full-layout.txt"));
    ASSERT_FALSE(golden.isEmpty());
    const FormModel model = readText(QString::fromUtf8(golden), fixtureShape());
    const QByteArray written = FormLayoutWriter::write(model, fixtureRow()).toUtf8();

    const QList<QByteArray> want = golden.split('\n'), got = written.split('\n');
    // Comparing line by line first reports the first differing line by number; the whole-array
    // check then catches extra or missing lines and line-ending differences.
    for (int i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(written, golden);
    // Reading the written text must give back an equal model.
    EXPECT_EQ(readText(QString::fromUtf8(written), fixtureShape()), model) << "the model survives its own text";
}

TEST(FormLayout, GoldenModelHoldsWhatTheLayoutSays)
{
    const FormModel m = readText(QString::fromUtf8(fixtureBytes(QStringLiteral("full-layout.txt"))), fixtureShape());
    EXPECT_EQ(m.window, (FormModel::Window{760, 540, 120, 80}));
    EXPECT_FALSE(m.window.opensMaximized());
    ASSERT_EQ(m.pageCount(), 3);
    EXPECT_EQ(m.pages[0].background.systemIndex(), WinColor::ButtonFace);
    EXPECT_EQ(m.pages[1].background.rgb(), 0xFFFFFFu);
    EXPECT_EQ(m.pages[2].background.systemIndex(), WinColor::InfoBackground);
    EXPECT_EQ(m.masterDetail, "学号");
    EXPECT_EQ(m.secondTable, "成绩");

    // The second field of the dataset (the first is AutoInc) has field number 0.
    const FormElement *name = m.dataControl(0);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->fieldName, "姓名");
    EXPECT_EQ(name->rect, LayoutRect::of(160, 90, 180, 24));
    EXPECT_EQ(name->font->color.systemIndex(), WinColor::WindowText);
    const FormElement *birthday = m.dataControl(4);
    EXPECT_FALSE(birthday->border);
    EXPECT_EQ(birthday->color.value(), 15793151);
    EXPECT_EQ(m.dataControl(5)->alignment, TextAlignment::Center) << "memo";
    const FormElement *member = m.dataControl(3);
    EXPECT_EQ(member->text, "是团员");
    EXPECT_TRUE(member->font->underline);
    EXPECT_EQ(m.dataControl(6)->rect, LayoutRect::of(160, 220, 121, 120)) << "data image DBImage0";
    EXPECT_EQ(m.dataControl(6)->page, 2);
    EXPECT_EQ(m.dataControl(9)->rect, LayoutRect::of(160, 250, 100, 100)) << "OLE box under its field number";
    // captionLabel also takes the field number: label 1 belongs to 性别.
    EXPECT_EQ(m.captionLabel(1)->alignment, TextAlignment::Right);
    EXPECT_EQ(m.captionLabel(5)->text, "出生日期");

    const auto labels = elementsOf(m, ElementKind::FreeLabel);
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0]->font->face, "黑体");
    EXPECT_EQ(labels[0]->font->pointSize(), 24);
    EXPECT_EQ(labels[1]->text, "说明：总分=语文+数学");
    EXPECT_EQ(labels[2]->page, 2);

    const auto pictures = elementsOf(m, ElementKind::Picture);
    // Both pictures are kept even though their files are absent.
    ASSERT_EQ(pictures.size(), 2) << "missing files stay in the layout";
    EXPECT_EQ(pictures[0]->text, "C:\\vek2000\\pic\\校徽.bmp");
    EXPECT_EQ(pictures[1]->rect, LayoutRect::of(300, 220, 121, 120));
    EXPECT_EQ(elementsOf(m, ElementKind::Animation)[0]->page, 3);
    const auto frames = elementsOf(m, ElementKind::Frame);
    ASSERT_EQ(frames.size(), 2);
    EXPECT_FALSE(frames[0]->raised);
    EXPECT_TRUE(frames[1]->raised);
    EXPECT_EQ(elementsOf(m, ElementKind::Rectangle)[0]->color.rgb(), 0xFF0000u);

    const auto calc = elementsOf(m, ElementKind::CalcBox);
    ASSERT_EQ(calc.size(), 2);
    // A calculated box's text is split at the colon into its caption and its expression.
    EXPECT_EQ(calc[0]->calcCaption(), "年龄");
    EXPECT_EQ(calc[0]->calcExpression(), "now-出生日期");
    EXPECT_FALSE(calc[0]->border);
    EXPECT_EQ(calc[1]->page, 3);
    EXPECT_EQ(calc[1]->calcExpression(), "语文+数学");
}

TEST(FormLayout, AbsentAndBadKeysGiveTheirDefaults)
{
    // A negative left is valid, while "wide", "1e5", "x|y" and "abc" are unreadable. The label has
    // only three of its four parts. On a single page the total keys decide the label and picture
    // counts, but the page key decides the animation count.
    const FormModel m = readText(QStringLiteral("[T-1]\r\n"
                                                "FormLeft=-4\r\nFormwidth=wide\r\n"
                                                "DBEdit0_Left=10\r\nDBEdit0_BackColor=1e5\r\nDBEdit0_Font=x|y\r\n"
                                                "DynaLabel0_Left=5\r\nDynaLabel0_Top=5\r\nDynaLabel0_Width=5\r\n"
                                                // single page: the totals count for labels and pictures
                                                "NewLabel1=5\r\nNewLabel=1\r\nImageIDCount1=4\r\nImageIDCount=1\r\n"
                                                "Picture0=logo.bmp\r\npicture0_Left=abc\r\n"
                                                "AviCount=4\r\nAviCount1=1\r\nNewAnimate0=clock.avi\r\n"
                                                "PanelLine1=1\r\nBevelLine1_Style=x\r\nShapeLine1=1\r\nCalcCount1=1\r\n"),
                                 oneEdit(WinColor(12345)));
    // Only FormLeft survives, and with no width the form opens maximized.
    EXPECT_EQ(m.window, (FormModel::Window{std::nullopt, std::nullopt, -4, std::nullopt}));
    EXPECT_TRUE(m.window.opensMaximized());
    // No page colour in the layout: the page takes the shape's colour.
    EXPECT_EQ(m.pages[0].background.value(), 12345) << "the settings' form colour";

    const FormElement *edit = m.dataControl(0);
    // The readable left is kept even though the other three parts are absent.
    EXPECT_EQ(edit->rect, (LayoutRect{10, std::nullopt, std::nullopt, std::nullopt})) << "each part on its own";
    // The unreadable back colour falls back to the window system colour, and the unreadable font
    // to no font.
    EXPECT_EQ(edit->color.systemIndex(), WinColor::Window);
    EXPECT_FALSE(edit->font);
    EXPECT_TRUE(edit->border);
    // With one of its four parts missing, the caption label keeps an empty rect and no text.
    EXPECT_EQ(m.captionLabel(0)->rect, LayoutRect()) << "a label moves only with all four parts";
    EXPECT_FALSE(m.captionLabel(0)->text);

    const auto labels = elementsOf(m, ElementKind::FreeLabel);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_FALSE(labels[0]->text) << "the form names it";
    ASSERT_EQ(elementsOf(m, ElementKind::Picture).size(), 1);
    // Pictures and animations without a readable position get 100, 0, 50, 50.
    EXPECT_EQ(elementsOf(m, ElementKind::Picture)[0]->rect, LayoutRect::of(100, 0, 50, 50));
    ASSERT_EQ(elementsOf(m, ElementKind::Animation).size(), 1) << "the page count, not the total";
    EXPECT_EQ(elementsOf(m, ElementKind::Animation)[0]->rect, LayoutRect::of(100, 0, 50, 50));
    const FormElement *frame = elementsOf(m, ElementKind::Frame)[0];
    // The unreadable bevel style leaves the frame sunken at its default rect.
    EXPECT_EQ(frame->rect, LayoutRect::of(200, 80, 400, 2));
    EXPECT_FALSE(frame->raised);
    const FormElement *rect = elementsOf(m, ElementKind::Rectangle)[0];
    EXPECT_EQ(rect->rect, LayoutRect::of(100, 20, 400, 22));
    EXPECT_EQ(rect->color.value(), 0);
    const FormElement *calc = elementsOf(m, ElementKind::CalcBox)[0];
    EXPECT_EQ(calc->rect, LayoutRect::of(160, 0, 80, 21));
    EXPECT_EQ(calc->color.value(), 16777215);
    EXPECT_FALSE(calc->text) << "no [CalcField] section";

    // Text without a [T-1] section, even with keys or a [CalcField] section, gives only the
    // field's control and label.
    for (const char *text : {"", "\r\n\r\n", "Formwidth=800\r\n", "[CalcField]\r\nCalcFieldCount=3\r\n"}) {
        const FormModel empty = readText(QString::fromUtf8(text), oneEdit());
        ASSERT_EQ(empty.elements.size(), 2) << text << ": the field's control and label only";
        EXPECT_EQ(empty.window, FormModel::Window()) << text;
    }
}

TEST(FormLayout, CountsArePeggedToWhatAFormHolds)
{
    FormShape shape = oneEdit();
    shape.pageCount = 2;
    const FormModel m = readText(QStringLiteral("[T-1]\r\n"
                                                "NewLabel1=80\r\nNewLabel2=80\r\n"
                                                "ImageIDCount1=2147483647\r\nImageIDCount2=-5\r\n"
                                                "Picture0=a.bmp\r\nPicture100=z.bmp\r\nPicture101=beyond.bmp\r\n"
                                                "AviCount1=100000\r\nPanelLine2=999\r\nShapeLine1=101\r\n"
                                                "CalcCount1=9\r\nCalcCount2=9\r\n"),
                                 shape);
    // Labels are capped at 100 in all, so page 2 gets the 20 left after page 1's 80.
    EXPECT_EQ(m.count(ElementKind::FreeLabel, 1), 80);
    EXPECT_EQ(m.count(ElementKind::FreeLabel, 2), 20) << "labels 1 to 100";
    // Picture counts are ignored; only slots 0 to 100 that name a file count, so Picture0 and
    // Picture100 make two.
    EXPECT_EQ(m.count(ElementKind::Picture), 2) << "only entries with a file, of slots 0 to 100";
    EXPECT_EQ(elementsOf(m, ElementKind::Picture).last()->text, "z.bmp");
    EXPECT_EQ(m.count(ElementKind::Animation), 0) << "no files";
    EXPECT_EQ(m.count(ElementKind::Frame), 100);
    EXPECT_EQ(m.count(ElementKind::Rectangle), 100);
    EXPECT_EQ(m.count(ElementKind::CalcBox, 1), 9);
    // At most 11 calculated boxes in all: page 2 gets the 2 left after page 1's 9.
    EXPECT_EQ(m.count(ElementKind::CalcBox, 2), 2) << "at most 11 calculated fields";
    EXPECT_FALSE(m.hasRoomFor(ElementKind::FreeLabel));
    EXPECT_TRUE(m.hasRoomFor(ElementKind::Picture));

    // The writer stops at the capped numbers: label 100 and calculated field 10 are the last
    // written.
    const QString written = FormLayoutWriter::write(m, {"T", 1});
    EXPECT_TRUE(written.contains("\r\nUserDefineLabel100_Font_Alignment=0\r\n"));
    EXPECT_FALSE(written.contains("UserDefineLabel101"));
    EXPECT_TRUE(written.contains("\r\nCalcField10_Left=160\r\n"));
    EXPECT_FALSE(written.contains("CalcField11"));
    EXPECT_EQ(readText(written, shape), m);

    shape.pageCount = 2000000000;
    // The page count is clamped between 1 and kMaxPages.
    EXPECT_EQ(readText(QString(), shape).pageCount(), FormModel::kMaxPages);
    shape.pageCount = -3;
    EXPECT_EQ(readText(QString(), shape).pageCount(), 1);
}

TEST(FormLayout, SavingNumbersDrawnElementsDenselyPagesFirst)
{
    FormModel m;
    m.pages = {{WinColor(1)}, {WinColor(2)}};
    const auto add = [&m](ElementKind kind, int page, const QString &text, int left) {
        FormElement e;
        e.kind = kind;
        e.page = page;
        e.text = text;
        e.rect = LayoutRect::of(left, 0, 10, 10);
        m.elements << e;
    };
    // Added in any order: page 2's labels first.
    add(ElementKind::FreeLabel, 2, "二", 20);
    add(ElementKind::FreeLabel, 2, "三", 30);
    add(ElementKind::FreeLabel, 1, "一", 10);
    for (int i = 0; i < 3; ++i)
        add(ElementKind::Picture, 1, QString("p%1.bmp").arg(i), 100 + i);
    // Index 4 is the second picture, so p2 must move down to slot 1 on save.
    m.elements.removeAt(4); // the middle picture

    const QString text = FormLayoutWriter::write(m, {"T", 1});
    const QStringList lines = text.split("\r\n");
    const auto at = [&lines](const QString &line) { return lines.indexOf(line); };
    // Labels are numbered from 1 across pages in page order, each page's count line following its
    // labels; page 1's label comes first although it was added last.
    EXPECT_LT(at("UserDefineLabel1=一"), at("NewLabel1=1"));
    EXPECT_LT(at("NewLabel1=1"), at("UserDefineLabel2=二"));
    EXPECT_LT(at("UserDefineLabel3=三"), at("NewLabel2=2"));
    EXPECT_GE(at("NewLabel=3"), 0);
    // Pictures are numbered from 0 with no gap, and a picture's position keys follow its new slot.
    EXPECT_GE(at("Picture0=p0.bmp"), 0);
    EXPECT_GE(at("Picture1=p2.bmp"), 0);
    EXPECT_GE(at("picture1_Left=102"), 0) << "positions go with the new number";
    EXPECT_EQ(at("Picture2=p2.bmp"), -1);

    FormShape shape;
    shape.pageCount = 2;
    // Reading the saved text with a two-page shape finds p2 in the second slot with its left of
    // 102.
    const FormModel back = readText(text, shape);
    const auto pictures = elementsOf(back, ElementKind::Picture);
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[1]->text, "p2.bmp");
    EXPECT_EQ(pictures[1]->rect.left, 102);
    EXPECT_EQ(elementsOf(back, ElementKind::FreeLabel)[0]->text, "一");
}

TEST(FormLayout, OldDataImageEntriesAndLineBreaksDoNotSurviveASave)
{
    FormShape shape = oneEdit();
    shape.fields << FormShape::Field{"照片", 1, 1, ElementKind::DataImage, 0, 1};
    // Older layouts list a data image as a picture named after its field.
    FormModel m = readText(QStringLiteral("[T-1]\r\nImageIDCount=2\r\nPicture0=照片\r\nPicture1=logo.bmp\r\n"
                                          "picture1_Left=7\r\n"),
                           shape);
    const auto pictures = elementsOf(m, ElementKind::Picture);
    // The entry named after the data image field is dropped, and logo.bmp keeps the position read
    // under slot 1.
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0]->text, "logo.bmp");
    EXPECT_EQ(pictures[0]->rect.left, 7);

    FormElement label;
    label.kind = ElementKind::FreeLabel;
    label.text = QStringLiteral("第一行\r\n第二行\rFormwidth=1");
    m.elements << label;
    const QString text = FormLayoutWriter::write(m, {"T", 1});
    // CR LF becomes two spaces and a lone CR one space, so the text after the line break stays
    // inside the label's value and starts no key of its own.
    EXPECT_TRUE(text.contains("\r\nUserDefineLabel1=第一行  第二行 Formwidth=1\r\n"));
    EXPECT_FALSE(text.contains("\r\nFormwidth=")) << "no line of its own";
    EXPECT_EQ(elementsOf(readText(text, shape), ElementKind::FreeLabel)[0]->text, "第一行  第二行 Formwidth=1");
}

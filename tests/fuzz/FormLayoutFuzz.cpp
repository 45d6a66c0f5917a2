// Fuzz target for the layout reader and writer. The input is a definition file's bytes;
// the first byte also picks the form's page count (1 to 3). Whatever the reader makes of
// a layout, it stays within what a form holds, and the writer's text reads back into
// the same model, so a second save writes the same text.
#include "FuzzCheck.h"
#include "form/DefinitionFile.h"
#include "form/StoredFont.h"
#include "form/FormLayoutReader.h"
#include "form/FormLayoutWriter.h"
#include "platform/OutsideText.h"

using namespace vek;

namespace {

constexpr const char *kTarget = "FormLayout";

FormShape shapeWith(int pages)
{
    using K = ElementKind;
    FormShape s;
    s.pageCount = pages;
    s.fields = {
        {"姓名", 0, 0, K::Edit, 0, 1},       {"简历", 1, 1, K::Memo, 0, 2},
        {"团员", 2, 2, K::CheckBox, 0, 1},   {"照片", 3, 3, K::DataImage, 0, 2},
        {"性别", 4, 4, K::ComboBox, 0, 3},   {"档案", 5, 5, K::OleBox, 0, 3},
        {"末位", 100, 99, K::Edit, 1, 3},    {"过多", 101, 100, K::RadioGroup, 0, 3, false},
    };
    return s;
}

// Aborts through fuzz::check if the page count is not pages, if any of the six listed kinds holds
// more elements than FormModel::capacity allows, or if an element sits outside pages 1 to pages.
void checkBounds(const FormModel &m, int pages)
{
    fuzz::check(m.pageCount() == pages, kTarget, QStringLiteral("%1 pages").arg(m.pageCount()));
    for (ElementKind kind : {ElementKind::FreeLabel, ElementKind::Picture, ElementKind::Animation, ElementKind::Frame,
                             ElementKind::Rectangle, ElementKind::CalcBox}) {
        fuzz::check(m.count(kind) <= FormModel::capacity(kind), kTarget,
                    QStringLiteral("%1 elements of kind %2").arg(m.count(kind)).arg(int(kind)));
    }
    for (const FormElement &e : m.elements)
        fuzz::check(e.page >= 1 && e.page <= pages, kTarget, QStringLiteral("an element on page %1").arg(e.page));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    // An empty input gives one page; otherwise the first byte mod 3 plus 1 picks the count, e.g.
    // byte 7 gives 1 + 7 % 3 = 2 pages.
    const int pages = size == 0 ? 1 : 1 + data[0] % 3;
    // Every input gets the same eight fields; only the page count changes.
    const FormShape shape = shapeWith(pages);
    // The result is discarded: the call runs only so that arbitrary bytes reach it.
    DefinitionFile::isDefinition(bytes);

    LayoutText text = LayoutText::fromText(OutsideText::decode(bytes));
    // Setting the header before the read is what lets the written text be expected to open with
    // "[学生-1]".
    text.setLayoutSection(QStringLiteral("学生-1"));
    fuzz::check(text.layoutSection() == QStringLiteral("学生-1"), kTarget, QStringLiteral("the header was not rewritten"));
    const FormModel model = FormLayoutReader::read(text, shape);
    checkBounds(model, pages);
    // Each element that carries a font must encode to text that StoredFont::decode reads back.
    for (const FormElement &e : model.elements) {
        if (e.font)
            fuzz::check(StoredFont::decode(e.font->encode()).has_value(), kTarget, QStringLiteral("a font that does not read back"));
    }

    const LayoutRowInfo row{QStringLiteral("学生"), 1, QStringLiteral("学号"), QStringLiteral("成绩"), QStringLiteral("姓名")};
    const QString written = FormLayoutWriter::write(model, row);
    fuzz::check(written.startsWith(QStringLiteral("[学生-1]\r\n")) && written.endsWith(QStringLiteral("\r\n[TitlePanel]\r\n")),
                kTarget, QStringLiteral("the text is not framed by its sections:\n%1").arg(written));
    // The reread uses the same shape, so the same bounds must hold for the writer's own text.
    const FormModel reread = FormLayoutReader::read(LayoutText::fromText(written), shape);
    checkBounds(reread, pages);
    const QString again = FormLayoutWriter::write(reread, row);
    // Texts are compared rather than models: the first save may already differ from the input
    // bytes, but from then on writing and reading must reach a fixed point.
    fuzz::check(again == written, kTarget, QStringLiteral("a second save differs:\n%1\n---\n%2").arg(written, again));
    return 0;
}

/*
 * Builds a FormModel from layout text and the form's shape in one pass of a private Reader. The
 * window and each page's background come first. Then, page by page, the shape's data controls are
 * added in dataset order, each followed by its caption label, and after them the drawn elements
 * the page's count keys ask for. Drawn elements of one kind share a single number sequence across
 * pages, kept in m_used, so page 2's free labels continue after page 1's. A missing key leaves a
 * part absent or takes a default.
 */
#include "FormLayoutReader.h"

#include <QSet>
#include <algorithm>

namespace vek {

namespace {

QString keyOf(const char *stem, int number, const char *suffix = "")
{
    return QLatin1String(stem) + QString::number(number) + QLatin1String(suffix);
}

class Reader {
public:
    Reader(const LayoutText &text, const FormShape &shape) : m_text(text), m_shape(shape) {}

    FormModel read()
    {
        // Fields whose page lies outside this range are clamped onto the first or last page below.
        const int pageCount = std::clamp(m_shape.pageCount, 1, FormModel::kMaxPages);
        // Window parts are read with no default, so an absent key stays absent rather than
        // becoming zero.
        m_model.window = {m_text.number(QStringLiteral("Formwidth")), m_text.number(QStringLiteral("FormHeight")),
                          m_text.number(QStringLiteral("FormLeft")), m_text.number(QStringLiteral("Formtop"))};
        m_model.pages.clear();
        for (int p = 1; p <= pageCount; ++p)
            m_model.pages << FormModel::Page{color(keyOf("BackgroundColor", p), m_shape.pageBackground)};
        m_model.masterDetail = m_text.text(QStringLiteral("MasterDetail"));
        m_model.secondTable = m_text.text(QStringLiteral("SecondTable"));

        QList<FormShape::Field> fields = m_shape.fields;
        // stable_sort keeps shape order among fields with equal datasetIndex.
        std::stable_sort(fields.begin(), fields.end(),
                         [](const auto &a, const auto &b) { return a.datasetIndex < b.datasetIndex; });
        // Data image names are gathered before any page is read, so readDrawn can drop such a
        // picture on any page.
        for (const FormShape::Field &f : fields) {
            if (f.kind == ElementKind::DataImage)
                m_dataImageNames << f.name.toCaseFolded();
        }
        for (int p = 1; p <= pageCount; ++p) {
            for (const FormShape::Field &f : fields) {
                // Only data control kinds pass; caption labels come from addField, not from the
                // shape.
                if (std::clamp(f.page, 1, pageCount) == p && FormElement{f.kind}.isDataControl())
                    addField(f, p);
            }
            const bool single = pageCount == 1;
            // A single-page form reads free labels and pictures under the unnumbered keys; with
            // several pages, page 2 reads NewLabel2 and ImageIDCount2.
            addDrawn(ElementKind::FreeLabel, p, single ? QStringLiteral("NewLabel") : keyOf("NewLabel", p));
            addDrawn(ElementKind::Picture, p, single ? QStringLiteral("ImageIDCount") : keyOf("ImageIDCount", p));
            addDrawn(ElementKind::Animation, p, keyOf("AviCount", p));
            addDrawn(ElementKind::Frame, p, keyOf("PanelLine", p));
            addDrawn(ElementKind::Rectangle, p, keyOf("ShapeLine", p));
            addDrawn(ElementKind::CalcBox, p, keyOf("CalcCount", p));
        }
        return m_model;
    }

private:
    WinColor color(const QString &key, WinColor def) const
    {
        const std::optional<int> n = m_text.number(key);
        return n ? WinColor(*n) : def;
    }

    std::optional<StoredFont> font(const QString &key) const
    {
        const std::optional<QString> v = m_text.value(key);
        return v ? StoredFont::decode(*v) : std::nullopt;
    }

    TextAlignment alignment(const QString &key) const
    {
        const int n = m_text.number(key, 0);
        // 0 is left, 1 right, and any other value, such as 2 or 7, is centred.
        return n == 0 ? TextAlignment::Left : n == 1 ? TextAlignment::Right : TextAlignment::Center;
    }

    LayoutRect rect(const QString &name) const
    {
        return {m_text.number(name + QStringLiteral("_Left")), m_text.number(name + QStringLiteral("_Top")),
                m_text.number(name + QStringLiteral("_Width")), m_text.number(name + QStringLiteral("_Height"))};
    }

    LayoutRect rect(const QString &name, int left, int top, int width, int height) const
    {
        const LayoutRect r = rect(name);
        // Each missing part takes its own default: a stored left of 30 with nothing else gives
        // left 30 and the given top, width and height.
        return LayoutRect::of(r.left.value_or(left), r.top.value_or(top), r.width.value_or(width), r.height.value_or(height));
    }

    // A label's stored position counts only when all four parts are there.
    void readLabel(FormElement &e, const QString &name) const
    {
        e.text = m_text.value(name);
        e.font = font(name + QStringLiteral("_Font"));
        e.alignment = alignment(name + QStringLiteral("_Font_Alignment"));
        const LayoutRect r = rect(name);
        if (r.isComplete())
            e.rect = r;
    }

    void addField(const FormShape::Field &f, int page)
    {
        FormElement c;
        c.kind = f.kind;
        c.page = page;
        c.fieldNumber = f.fieldNumber;
        c.datasetIndex = f.datasetIndex;
        c.kindIndex = f.kindIndex;
        c.fieldName = f.name;
        c.color = FormElement::defaultColor(f.kind);
        // Keys by dataset index exist only up to kMaxDatasetIndex; beyond it the check box caption
        // and the caption label keep their defaults.
        const bool datasetKeyed = f.datasetIndex >= 0 && f.datasetIndex <= FormModel::kMaxDatasetIndex;
        if (f.kind == ElementKind::DataImage) {
            // Data images are keyed by kind index, so the second data image reads DBImage1
            // whatever its field number.
            if (f.kindIndex >= 0 && f.kindIndex <= FormModel::kMaxDatasetIndex)
                c.rect = rect(keyOf("DBImage", f.kindIndex));
        } else if (f.fieldNumber >= 0 && f.fieldNumber <= FormModel::kMaxKeyedFieldNumber) {
            const QString base = keyOf("DBEdit", f.fieldNumber);
            c.rect = rect(base);
            if (f.kind == ElementKind::Edit || f.kind == ElementKind::Memo) {
                c.font = font(base + QStringLiteral("_Font"));
                c.border = m_text.number(base + QStringLiteral("_BorderStyle"), 1) != 0;
            }
            if (f.kind == ElementKind::Memo)
                c.alignment = alignment(base + QStringLiteral("_Font_Alignment"));
            // Kinds up to Memo in ElementKind order read a back colour: edits, combo boxes, radio
            // groups, check boxes and memos. Others keep the default.
            if (f.kind <= ElementKind::Memo)
                c.color = color(base + QStringLiteral("_BackColor"), c.color);
        }
        if (f.kind == ElementKind::CheckBox && datasetKeyed) {
            c.text = m_text.value(keyOf("DBCheckBox", f.datasetIndex));
            c.font = font(keyOf("DBCheckBox", f.datasetIndex, "_Font"));
        }
        m_model.elements << c;

        if (!f.hasCaptionLabel)
            return;
        // The label is copied from the control to keep page, field name and numbers; every display
        // part is reset to label defaults before the layout is read.
        FormElement label = c;
        label.kind = ElementKind::CaptionLabel;
        label.rect = {};
        label.font.reset();
        label.text.reset();
        label.color = WinColor();
        label.border = true;
        label.alignment = TextAlignment::Left;
        if (datasetKeyed)
            readLabel(label, keyOf("DynaLabel", f.datasetIndex));
        m_model.elements << label;
    }

    void addDrawn(ElementKind kind, int page, const QString &countKey)
    {
        int &used = m_used[int(kind)];
        const int wanted = std::max(0, m_text.number(countKey, 0));
        // The count is capped by the kind's capacity less what earlier pages took: 5 wanted with 2
        // places left reads 2, and a negative count reads none.
        const int n = std::min(wanted, FormModel::capacity(kind) - used);
        for (int j = 0; j < n; ++j) {
            // The number is used up even when readDrawn refuses the element, so later elements
            // keep the numbers they were written under.
            const int k = FormModel::firstNumber(kind) + used++;
            FormElement e;
            e.kind = kind;
            e.page = page;
            e.color = FormElement::defaultColor(kind);
            if (readDrawn(e, k))
                m_model.elements << e;
        }
    }

    bool readDrawn(FormElement &e, int k) const
    {
        switch (e.kind) {
        case ElementKind::FreeLabel:
            readLabel(e, keyOf("UserDefineLabel", k));
            return true;
        case ElementKind::Picture:
        case ElementKind::Animation: {
            const bool picture = e.kind == ElementKind::Picture;
            const QString path = m_text.text(keyOf(picture ? "Picture" : "NewAnimate", k));
            // Older layouts list each data image as a picture named after its field.
            if (path.isEmpty() || (picture && m_dataImageNames.contains(path.toCaseFolded())))
                return false;
            e.text = path;
            // The position keys use the lower-case stem "picture", matching what the writer puts.
            e.rect = rect(keyOf(picture ? "picture" : "NewAnimate", k), 100, 0, 50, 50);
            return true;
        }
        case ElementKind::Frame:
            e.raised = m_text.number(keyOf("BevelLine", k, "_Style"), 0) != 0;
            e.rect = rect(keyOf("BevelLine", k), 200, 80, 400, 2);
            return true;
        case ElementKind::Rectangle:
            e.style = m_text.number(keyOf("ShapeLine", k, "_Style"), 0);
            e.rect = rect(keyOf("ShapeLine", k), 100, 20, 400, 22);
            e.color = color(keyOf("ShapeLine", k, "_Color"), e.color);
            return true;
        case ElementKind::CalcBox: {
            const QString base = keyOf("CalcField", k);
            e.rect = rect(base, 160, 0, 80, 21);
            e.color = color(base + QStringLiteral("_BackColor"), e.color);
            e.font = font(base + QStringLiteral("_Font"));
            e.border = m_text.number(base + QStringLiteral("_BorderStyle"), 1) != 0;
            e.text = m_text.value(QStringLiteral("CalcField"), base);
            return true;
        }
        default:
            return false;
        }
    }

    const LayoutText &m_text;
    const FormShape &m_shape;
    FormModel m_model;
    QSet<QString> m_dataImageNames;
    // One counter per ElementKind, indexed by the enum's integer value.
    int m_used[int(ElementKind::CalcBox) + 1] = {};
};

} // namespace

FormModel FormLayoutReader::read(const LayoutText &text, const FormShape &shape)
{
    return Reader(text, shape).read();
}

} // namespace vek

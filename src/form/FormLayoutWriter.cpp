/*
 * Renders a FormModel back to layout text in the keys the reader reads. A private Writer puts the
 * section header from the row's table and id, then the window keys, then each page's counts and
 * background, writing each element's own keys as it counts it. The unnumbered totals, the
 * [CalcField] section with the calculated texts and the FieldList follow. Elements past a kind's
 * capacity, or with no number a key can take, are left out and not counted. Lines are joined with
 * CRLF and the text ends with one.
 */
#include "FormLayoutWriter.h"

#include <QStringList>
#include <algorithm>

namespace vek {

namespace {

QString keyOf(const char *stem, int number, const char *suffix = "")
{
    return QLatin1String(stem) + QString::number(number) + QLatin1String(suffix);
}

QString oneLine(QString value)
{
    // Values are kept to one line, since a line break inside a caption would start a new key line.
    return value.replace(u'\r', u' ').replace(u'\n', u' ');
}

class Writer {
public:
    explicit Writer(const FormModel &model) : m_model(model) {}

    QString write(const LayoutRowInfo &row)
    {
        // For table "Goods" and id 12 the header is [Goods-12].
        m_lines << oneLine(u'[' + row.firstTable + u'-' + QString::number(row.id) + u']');
        const FormModel::Window &w = m_model.window;
        put(QStringLiteral("Formwidth"), w.width);
        put(QStringLiteral("FormHeight"), w.height);
        put(QStringLiteral("FormLeft"), w.left);
        put(QStringLiteral("Formtop"), w.top);

        // A model with no pages is still written as one page.
        const int pageCount = std::max(1, m_model.pageCount());
        for (int p = 1; p <= pageCount; ++p) {
            int counts[int(ElementKind::CalcBox) + 1] = {};
            // element() puts an element's keys in the same pass that counts it, so a refused
            // element is neither written nor counted, and counts match the keys.
            for (const FormElement &e : m_model.elements) {
                if (std::clamp(e.page, 1, pageCount) == p && element(e))
                    ++counts[int(e.kind)];
            }
            put(keyOf("ImageIDCount", p), counts[int(ElementKind::Picture)]);
            put(keyOf("PanelLine", p), counts[int(ElementKind::Frame)]);
            put(keyOf("NewLabel", p), counts[int(ElementKind::FreeLabel)]);
            put(keyOf("AviCount", p), counts[int(ElementKind::Animation)]);
            put(keyOf("CalcCount", p), counts[int(ElementKind::CalcBox)]);
            put(keyOf("ShapeLine", p), counts[int(ElementKind::Rectangle)]);
            // A page beyond the model's page list gets the button face colour.
            put(keyOf("BackgroundColor", p), p <= m_model.pageCount() ? m_model.pages.at(p - 1).background
                                                                      : WinColor::system(WinColor::ButtonFace));
        }
        // The unnumbered totals are the running counts over all pages, which a single-page form
        // reads back as NewLabel and ImageIDCount.
        put(QStringLiteral("ImageIDCount"), written(ElementKind::Picture));
        put(QStringLiteral("PanelLine"), written(ElementKind::Frame));
        put(QStringLiteral("ShapeLine"), written(ElementKind::Rectangle));
        put(QStringLiteral("NewLabel"), written(ElementKind::FreeLabel));
        put(QStringLiteral("AviCount"), written(ElementKind::Animation));
        put(QStringLiteral("MasterDetail"), row.equalField);
        put(QStringLiteral("SecondTable"), row.secondTable);

        // Calculated texts collected in m_calcLines while pages were written go after the count,
        // in their own section.
        m_lines << QStringLiteral("[CalcField]");
        put(QStringLiteral("CalcFieldCount"), written(ElementKind::CalcBox));
        m_lines << m_calcLines;
        put(QStringLiteral("FieldList"), row.firstFieldList);
        m_lines << QStringLiteral("[TitlePanel]");
        return m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }

private:
    void put(const QString &key, const QString &value) { m_lines << key + u'=' + oneLine(value); }
    void put(const QString &key, int value) { put(key, QString::number(value)); }
    void put(const QString &key, WinColor value) { put(key, value.toText()); }
    // An absent value writes no line, so the reader sees no key and uses its default.
    void put(const QString &key, const std::optional<int> &value)
    {
        if (value)
            put(key, *value);
    }
    void put(const QString &key, const std::optional<StoredFont> &font)
    {
        if (font)
            put(key, font->encode());
    }

    void putRect(const QString &name, const LayoutRect &r)
    {
        put(name + QStringLiteral("_Left"), r.left);
        put(name + QStringLiteral("_Top"), r.top);
        put(name + QStringLiteral("_Width"), r.width);
        put(name + QStringLiteral("_Height"), r.height);
    }

    void putLabel(const QString &name, const FormElement &e)
    {
        if (e.text)
            put(name, *e.text);
        put(name + QStringLiteral("_Font"), e.font);
        put(name + QStringLiteral("_Font_Alignment"), int(e.alignment));
        putRect(name, e.rect);
    }

    int written(ElementKind kind) const { return m_next[int(kind)]; }

    // Writes one element's lines; false when it has no place in the layout.
    bool element(const FormElement &e)
    {
        // A non-negative capacity sends the element to drawn numbering. The branches below cover
        // caption labels, data images and data controls.
        const int capacity = FormModel::capacity(e.kind);
        if (capacity >= 0) {
            if (m_next[int(e.kind)] >= capacity)
                return false;
            // The key number is firstNumber(kind) plus how many of the kind have been written, the
            // same rule the reader follows, so each element reads back under its own number.
            drawn(e, FormModel::firstNumber(e.kind) + m_next[int(e.kind)]++);
            return true;
        }
        if (e.kind == ElementKind::CaptionLabel) {
            if (e.datasetIndex < 0 || e.datasetIndex > FormModel::kMaxDatasetIndex)
                return false;
            putLabel(keyOf("DynaLabel", e.datasetIndex), e);
            return true;
        }
        if (e.kind == ElementKind::DataImage) {
            if (e.kindIndex < 0 || e.kindIndex > FormModel::kMaxDatasetIndex)
                return false;
            putRect(keyOf("DBImage", e.kindIndex), e.rect);
            return true;
        }
        // What remains are data controls keyed by field number; one beyond kMaxKeyedFieldNumber
        // has no key and is left out.
        if (e.fieldNumber < 0 || e.fieldNumber > FormModel::kMaxKeyedFieldNumber)
            return false;
        const QString base = keyOf("DBEdit", e.fieldNumber);
        if (e.kind == ElementKind::Edit || e.kind == ElementKind::Memo)
            put(base + QStringLiteral("_Font"), e.font);
        if (e.kind == ElementKind::Memo)
            put(base + QStringLiteral("_Font_Alignment"), int(e.alignment));
        // The same kinds the reader reads a back colour for: Edit through Memo in ElementKind
        // order.
        if (e.kind <= ElementKind::Memo)
            put(base + QStringLiteral("_BackColor"), e.color);
        if (e.kind == ElementKind::Edit || e.kind == ElementKind::Memo)
            put(base + QStringLiteral("_BorderStyle"), e.border ? 1 : 0);
        // Check box caption and font are keyed by dataset index, as the reader reads them.
        if (e.kind == ElementKind::CheckBox && e.datasetIndex >= 0 && e.datasetIndex <= FormModel::kMaxDatasetIndex) {
            if (e.text)
                put(keyOf("DBCheckBox", e.datasetIndex), *e.text);
            put(keyOf("DBCheckBox", e.datasetIndex, "_Font"), e.font);
        }
        putRect(base, e.rect);
        return true;
    }

    void drawn(const FormElement &e, int k)
    {
        switch (e.kind) {
        case ElementKind::FreeLabel:
            putLabel(keyOf("UserDefineLabel", k), e);
            break;
        case ElementKind::Picture:
            put(keyOf("Picture", k), e.text.value_or(QString()));
            putRect(keyOf("picture", k), e.rect);
            break;
        case ElementKind::Animation:
            put(keyOf("NewAnimate", k), e.text.value_or(QString()));
            putRect(keyOf("NewAnimate", k), e.rect);
            break;
        case ElementKind::Rectangle:
            // The stored style is written back unchanged.
            put(keyOf("ShapeLine", k, "_Style"), e.style);
            putRect(keyOf("ShapeLine", k), e.rect);
            put(keyOf("ShapeLine", k, "_Color"), e.color);
            break;
        case ElementKind::Frame:
            put(keyOf("BevelLine", k, "_Style"), e.raised ? 1 : 0);
            putRect(keyOf("BevelLine", k), e.rect);
            break;
        case ElementKind::CalcBox: {
            const QString base = keyOf("CalcField", k);
            put(base + QStringLiteral("_Font"), e.font);
            put(base + QStringLiteral("_BackColor"), e.color);
            put(base + QStringLiteral("_BorderStyle"), e.border ? 1 : 0);
            putRect(base, e.rect);
            // Stored as the box's hint, which ends with a blank.
            if (e.text)
                m_calcLines << base + u'=' + oneLine(*e.text) + u' ';
            break;
        }
        default:
            break;
        }
    }

    const FormModel &m_model;
    QStringList m_lines;
    QStringList m_calcLines;
    // How many of each kind have been written, over all pages; also the totals given by written().
    int m_next[int(ElementKind::CalcBox) + 1] = {};
};

} // namespace

QString FormLayoutWriter::write(const FormModel &model, const LayoutRowInfo &row)
{
    return Writer(model).write(row);
}

} // namespace vek

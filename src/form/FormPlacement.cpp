/*
 * Gives data controls and caption labels the positions and sizes the layout left out. place walks
 * the plan's fields in order and finds each field's control in the model by kind and dataset
 * index. It keeps stored rect parts and fills the rest from defaultSize and a running cursor (top,
 * offset, rowHeight) that restarts at the top on each new page. It then builds the caption label's
 * text and rect from the control's finished rect. addTitleLabel puts a large free label first when
 * the model has none.
 */
#include "FormPlacement.h"

#include <QSize>
#include <algorithm>
#include <cstdlib>

namespace vek {

namespace {

bool isBlobKind(ElementKind k)
{
    return k == ElementKind::Memo || k == ElementKind::AttachmentBox || k == ElementKind::OleBox
           || k == ElementKind::DataImage;
}

FormElement *findElement(FormModel &model, ElementKind kind, int datasetIndex, bool label)
{
    for (FormElement &e : model.elements) {
        if (e.datasetIndex != datasetIndex)
            continue;
        if (label ? e.kind == ElementKind::CaptionLabel : (e.isDataControl() && e.kind == kind))
            return &e;
    }
    return nullptr;
}

} // namespace

int FormPlacement::widthW(int a, int canvasFontHeight)
{
    // Example: a canvas font height of -12 gives 7 × 4 = 28, so a = 50 yields 68, a = 100 yields
    // 116 and a = 200 yields 228.
    const int base = 7 * std::abs(canvasFontHeight + 16);
    if (a <= 80)
        return base + 40;
    if (a <= 168)
        return base + 88;
    return base + 200;
}

QString FormPlacement::captionText(const QString &caption, int datasetIndex, bool shortCut, bool colon)
{
    QString text = caption;
    if (shortCut) {
        // Indexes 0 to 8 get digits 1 to 9. Index 9 maps to 9 + 56 = 65, "A", and index 34 to "Z".
        // Negative or larger indexes get no key.
        if (datasetIndex >= 0 && datasetIndex < 9)
            text += QStringLiteral("(&%1)").arg(datasetIndex + 1);
        else if (datasetIndex >= 9 && datasetIndex + 56 <= 'Z')
            text += QStringLiteral("(&%1)").arg(QChar(datasetIndex + 56));
    }
    if (colon)
        text += QLatin1Char(':');
    return text;
}

QSize FormPlacement::defaultSize(const PlannedField &field, const FormMetrics &m)
{
    // For example, a 16-pixel form font gives one-line controls 24 pixels of height.
    const int line = m.formFontHeight + 8;
    switch (field.shape.kind) {
    case ElementKind::ComboBox:
        // A column size of 10 gives a = 200, the widest step. The result is capped at 400.
        return {std::min(400, widthW(field.column.size * 10 + 100, m.canvasFontHeight)), line};
    case ElementKind::RadioGroup:
        // Integer division steps the height every six choices: 12 choices give a = 60, which is
        // base + 40.
        return {150, widthW(int(field.facts.input.choices.size()) / 6 * 20 + 20, m.canvasFontHeight)};
    case ElementKind::CheckBox:
        return {14, line};
    case ElementKind::Memo:
        return {400, 120};
    case ElementKind::AttachmentBox:
        return {field.column.size + 121, 120};
    case ElementKind::OleBox:
        return {100, 100};
    case ElementKind::DataImage:
        return {121, 120};
    default:
        return {180, line};
    }
}

void FormPlacement::place(FormModel &model, const FormFieldPlan &plan, FormStyle style, bool shortCut,
                          const FormMetrics &m, const LabelSettings &labels, const std::optional<FormMargins> &margins)
{
    // Without a measuring function, each character counts as 8 pixels.
    const auto width = [&m](const QString &t) { return m.textWidth ? m.textWidth(t) : int(t.size()) * 8; };
    const auto labelWidth = [&m, &width](const QString &t) { return m.labelTextWidth ? m.labelTextWidth(t) : width(t); };
    const bool horizontal = style == FormStyle::Horizontal;
    const int w1 = width(QStringLiteral("1"));
    int n = margins ? margins->left : horizontal ? 100 : 160;
    const int maxlen = plan.maxCaptionBytes() + (shortCut ? 3 : 0);
    // This widens the caption column when the longest caption would not fit. With w1 = 8 and
    // maxlen = 20, n = 160 leaves 0, so n becomes 170.
    if (n - w1 * maxlen < 10)
        n = w1 * maxlen + 10;
    const int pageTop = margins ? margins->top : 90;
    int top = pageTop, offset = 0, rowHeight = 0, page = 0;
    const QList<PlannedField> &fields = plan.fields();
    for (int i = 0; i < fields.size(); ++i) {
        const PlannedField &f = fields[i];
        // A field whose control is missing is skipped before page is updated, so it moves no
        // cursor.
        FormElement *c = findElement(model, f.shape.kind, f.shape.datasetIndex, false);
        if (!c)
            continue;
        if (i > 0 && f.shape.page != page) {
            top = pageTop;
            offset = 0;
        }
        page = f.shape.page;
        const ElementKind kind = f.shape.kind;
        const bool blob = isBlobKind(kind);
        const QSize size = defaultSize(f, m);
        // Blobs always start at the left margin, never beside another control.
        int defLeft = blob ? n : n + offset;
        // In the horizontal style a blob goes below the current row.
        int defTop = blob && horizontal ? top + rowHeight : top;
        if (kind == ElementKind::CheckBox)
            defTop += (size.height() - 21) / 2 + 5;
        LayoutRect &r = c->rect;
        // A stored value wins; the default is used only for a part the layout lacks.
        r.left = r.left.value_or(defLeft);
        r.top = r.top.value_or(defTop);
        r.width = r.width.value_or(size.width());
        r.height = r.height.value_or(size.height());
        if (kind == ElementKind::ComboBox)
            r.width = std::min(*r.width, 400);

        switch (kind) {
        case ElementKind::Edit:
        case ElementKind::ComboBox:
            rowHeight = m.formFontHeight + 10;
            break;
        case ElementKind::RadioGroup:
            rowHeight = *r.height + 2;
            break;
        case ElementKind::CheckBox:
            rowHeight = 18;
            break;
        default: // blobs: the box's own height, so the next control does not overlap it
            rowHeight = *r.height;
            break;
        }
        if (blob) {
            // Below the box, also where the horizontal style put it under the row.
            top = std::max(top, defTop) + rowHeight;
            offset = 0;
            rowHeight = 0;
        } else if (horizontal && *r.left + *r.width + 10 < 550) {
            offset = w1 * std::max(FormFieldPlan::byteLength(f.column.name), FormFieldPlan::byteLength(f.caption)) + *r.left + *r.width - n + 10;
        } else {
            // The row advances only when another field follows.
            if (i != fields.size() - 1)
                top += rowHeight;
            offset = 0;
        }

        FormElement *label = f.shape.hasCaptionLabel ? findElement(model, kind, f.shape.datasetIndex, true) : nullptr;
        if (!label)
            continue;
        // A caption text stored in the layout is kept.
        if (!label->text)
            label->text = captionText(f.caption, f.shape.datasetIndex, shortCut, labels.colon);
        // A label whose stored rect is complete is left where it is.
        if (label->rect.isComplete())
            continue;
        int left;
        if (labels.align && !horizontal) {
            const int a = labels.left;
            // Aligned labels on a page share one left edge. With Left = 5 and maxlen = 8 (below
            // 10) it lies five widths of "11" left of the control; otherwise it lies the longest
            // caption's width to the left.
            left = maxlen < 2 * a ? *r.left - a * width(QStringLiteral("11")) : *r.left - w1 * maxlen;
        } else {
            // The label ends one colon's width before the control.
            left = *r.left - labelWidth(*label->text + QLatin1Char(':'));
        }
        int labelTop = *r.top;
        if (kind == ElementKind::Edit || kind == ElementKind::ComboBox || kind == ElementKind::RadioGroup)
            labelTop = *r.top + (*r.height - m.labelFontHeight) / 2;
        // The left edge is clamped to 0 so a long caption cannot go off the window.
        label->rect = LayoutRect::of(std::max(0, left), labelTop, labelWidth(*label->text), 21);
    }
}

void FormPlacement::addTitleLabel(FormModel &model, const QString &title, const FormMetrics &metrics)
{
    // A stored free label, or no free slot left, means no title.
    if (model.count(ElementKind::FreeLabel) > 0 || !model.hasRoomFor(ElementKind::FreeLabel))
        return;
    FormElement e;
    e.kind = ElementKind::FreeLabel;
    e.page = 1;
    e.text = title;
    StoredFont font;
    font.face = StoredFont::defaultFace();
    font.setPointSize(24);
    e.font = font;
    // The width is doubled for the 24-point font; without a measuring function, 32 pixels per
    // character.
    const int w = metrics.textWidth ? metrics.textWidth(title) * 2 : int(title.size()) * 32;
    e.rect = LayoutRect::of(150, 25, w, 40);
    // Prepending puts the title first in the order the elements are visited.
    model.elements.prepend(e);
}

} // namespace vek

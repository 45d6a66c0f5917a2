#pragma once

#include "FormFieldPlan.h"
#include "FormModel.h"

#include <QString>
#include <functional>
#include <optional>

namespace vek {

// Font measures the placement needs, taken from the window's fonts.
struct FormMetrics {
    int canvasFontHeight = -12; // the window's canvas font height, negative for point sizes
    int formFontHeight = 16;    // absolute pixel height of the form font
    int labelFontHeight = 16;
    std::function<int(const QString &)> textWidth; // in the canvas font
    std::function<int(const QString &)> labelTextWidth; // in the labels' font; empty: textWidth
};

// The settings file's section "Label".
struct LabelSettings {
    bool align = true; // LabelAlign
    int left = 5;      // Left
    bool colon = false; // Colon
};

enum class FormStyle { Vertical = 0, Horizontal = 1 };

// Where the first data control of a page goes; the new data window wizard chooses them for
// a form's first opening.
struct FormMargins {
    int left = 160;
    int top = 90;
};

// Places what the layout gives no position for: data controls one under another
// (vertical style) or side by side while a row has room (horizontal style), each page from
// the top, and the caption labels left of their controls. Stored positions and sizes are
// kept; stored caption texts replace computed ones.
class FormPlacement {
public:
    // W(a) of the default sizes: 7 × |h + 16| plus 40, 88 or 200 by the size of a.
    static int widthW(int a, int canvasFontHeight);
    // Caption, "(&key)" with ShortCut (digits for the first nine fields, then letters; none
    // past "Z"), then ":" with colon.
    static QString captionText(const QString &caption, int datasetIndex, bool shortCut, bool colon);
    // The default size of a data control of the field.
    static QSize defaultSize(const PlannedField &field, const FormMetrics &m);

    // margins: the style's own (left 160 vertical, 100 horizontal; top 90) when absent.
    static void place(FormModel &model, const FormFieldPlan &plan, FormStyle style, bool shortCut,
                      const FormMetrics &metrics, const LabelSettings &labels,
                      const std::optional<FormMargins> &margins = std::nullopt);

    // Adds the title label (the resource title, 24-point, near the top of page 1) when the
    // layout has no free label.
    static void addTitleLabel(FormModel &model, const QString &title, const FormMetrics &metrics);
};

} // namespace vek

#pragma once

#include "StoredFont.h"
#include "WinColor.h"

#include <QString>
#include <optional>

namespace vek {

// What a thing on a data form's page is.
enum class ElementKind {
    // Data controls, one per field that gets a control.
    Edit,          // DBEdit
    ComboBox,      // DBComboBox
    RadioGroup,    // DBRadioGroup
    CheckBox,      // DBCheckBox
    Memo,          // DBMemo
    AttachmentBox, // Edit: a blob field with a "kzm" companion field
    DataImage,     // DBImage
    OleBox,        // OleContainer
    // The field's caption label (DynaLabel).
    CaptionLabel,
    // Drawn by the user.
    FreeLabel,  // UserDefineLabel
    Picture,    // Picture
    Animation,  // NewAnimate
    Frame,      // BevelLine
    Rectangle,  // ShapeLine
    CalcBox,    // CalcField: a calculated field's box
};

enum class TextAlignment { Left = 0, Right = 1, Center = 2 };

// Position and size in pixels on the page; a part the layout does not give is absent.
struct LayoutRect {
    std::optional<int> left, top, width, height;

    static LayoutRect of(int left, int top, int width, int height) { return {left, top, width, height}; }
    bool isComplete() const { return left && top && width && height; }
    bool operator==(const LayoutRect &) const = default;
};

// One thing on a page of a data form, as the layout text describes it. Views (the form's
// widgets, the designer, form printing) are made from it and write back into it.
struct FormElement {
    ElementKind kind = ElementKind::Edit;
    int page = 1; // 1-based

    // Data controls and caption labels: the field. fieldNumber is the count of fields
    // that got a control before it (layout keys exist for 0 to 99), datasetIndex the
    // field's index in the form's dataset, kindIndex its number among controls of its
    // kind (data images are stored under it).
    int fieldNumber = -1;
    int datasetIndex = -1;
    int kindIndex = -1;
    QString fieldName;

    LayoutRect rect;
    // Absent: the form font.
    std::optional<StoredFont> font;
    // Background of data controls and calculated-field boxes, fill and outline of
    // rectangles.
    WinColor color;
    // Edits, memos, calculated-field boxes: a single border.
    bool border = true;
    // Frames: raised, else lowered.
    bool raised = false;
    TextAlignment alignment = TextAlignment::Left;
    // Caption of labels and check boxes, file of pictures and animations (as stored),
    // caption ":" expression of calculated fields. Absent: not given by the layout.
    std::optional<QString> text;
    // Rectangles: the stored style, which nothing reads.
    int style = 0;

    bool isDataControl() const { return kind <= ElementKind::OleBox; }
    bool isLabel() const { return kind == ElementKind::CaptionLabel || kind == ElementKind::FreeLabel; }

    // A calculated field's caption (before the first ":") and expression (after it; the
    // whole text when it has no ":").
    QString calcCaption() const;
    QString calcExpression() const;

    // Colour a control has when the layout gives none.
    static WinColor defaultColor(ElementKind kind);

    bool operator==(const FormElement &) const = default;
};

} // namespace vek

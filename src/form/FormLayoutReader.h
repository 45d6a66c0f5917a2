#pragma once

#include "FormModel.h"
#include "FormShape.h"
#include "LayoutText.h"

namespace vek {

// Reads a data form's layout text into its model.
//
// Data controls and caption labels come from the shape (one per field that gets a
// control) and take what the layout stores for them; free labels, pictures, animations,
// frames, rectangles and calculated-field boxes come from the page counts of the layout,
// bounded to what a form holds. A key that is absent or not a valid integer gives its
// default. Missing picture and animation files are not looked for: they stay in the
// model and are written back as stored.
class FormLayoutReader {
public:
    static FormModel read(const LayoutText &text, const FormShape &shape);
};

} // namespace vek

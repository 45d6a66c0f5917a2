#pragma once

#include "FormModel.h"

#include <QString>

namespace vek {

// The values of the resource row that a layout text carries.
struct LayoutRowInfo {
    QString firstTable;     // FirstTable
    int id = 0;             // ID
    QString equalField;     // EqualField, written as MasterDetail
    QString secondTable;    // SecondTable
    QString firstFieldList; // FirstFieldlist, written as FieldList
};

// Writes a form model as layout text, in the fixed order peers read: the layout section
// "[" FirstTable "-" ID "]" with the window, each page's elements and counts, the totals
// and the master/detail link; then [CalcField] and an empty [TitlePanel]. Lines end
// with CR LF. Free labels, pictures, animations, frames, rectangles and calculated fields
// are numbered afresh, densely, pages first; elements past a kind's capacity are not
// written (the reader would not take them). Line breaks in values become blanks.
class FormLayoutWriter {
public:
    static QString write(const FormModel &model, const LayoutRowInfo &row);
};

} // namespace vek

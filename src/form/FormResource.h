#pragma once

#include "FormChrome.h"
#include "FormFieldPlan.h"
#include "FormPlacement.h"

#include "grid/GridSession.h"

namespace vek {

class TDModule;

// What a data form needs of its resource row: the grid's part (table, fields, standing
// filter, after-save statement) and the form's own columns.
struct FormResource {
    GridResource grid;
    FormPages pages;
    FormStyle style = FormStyle::Vertical;
    bool shortCut = false;
    FormChrome chrome;
    QString definitionFile; // a layout to load instead of the stored one
    // A form fresh from the new data window wizard: laid out with the wizard's margins on
    // this first opening, with the design tool bar shown.
    std::optional<FormMargins> firstMargins;
    bool fresh = false;

    // Reads the form columns of grid.id's row (PageCount, PageField, PageCaption,
    // FormStyle, ShortCut, Toolbar, WindowStyle, Navigator, hasMenu); defaults when the row
    // is gone. Throws DbError.
    static FormResource read(TDModule &db, const GridResource &grid);
};

} // namespace vek

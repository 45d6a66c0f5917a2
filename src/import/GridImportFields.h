#pragma once

#include "import/GridImport.h"

namespace vek {

class GridSession;

// The fields of an open grid as an import fills them: each record-set field with the
// title the grid shows, writable unless it is an auto-increment field, read-only in the
// grid (the dictionary's read-only fields, UserID under rights) or the table cannot be
// written. Calculated columns are no fields of the record set and never come here.
QList<GridImportField> GridImportFields(GridSession &session);

} // namespace vek

#pragma once

class QTableView;

namespace vek {

// A list of records to read and pick from: whole rows selected one at a time, no
// editing in place, rows as high as one line of text.
void SetUpRowList(QTableView *view);

} // namespace vek

#pragma once

#include <QString>

class QTableView;

// The grid as text for a spreadsheet: tab-separated, one line per row, the
// column titles first. Amounts go out as plain numbers (1234567.89), not
// as the grid shows them, so that they paste as numbers.
namespace GridClipboard {

// The selected cells (the rectangle of rows and columns they span), or the
// whole table when no more than one cell is selected.
QString text(const QTableView *grid);
void copy(const QTableView *grid);

} // namespace GridClipboard

#pragma once

class DBGrid;

// Sizing of the CEU windows' grids, whose column widths are given in characters.
namespace GridFit {

// The characters of today's fonts are wider than those the widths were chosen for.
void useCompactFont(DBGrid *grid);
// At least as wide as its columns, so no column hides behind a scroll bar.
void widenToColumns(DBGrid *grid);

} // namespace GridFit

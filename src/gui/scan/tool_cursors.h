#pragma once
#include <QCursor>
#include <QPoint>

namespace zor {

// The tool cursors, registered under their numbers: 1 wand, 2 turn,
// 3 polygon, 4 rectangle, 5 eraser, 6 filter. 32 x 32, 1 bit per pixel,
// drawn by scripts/make_cursors.py.
struct TToolCursorInfo {
  const char* resource;  // "WANDCURS", ...
  QPoint hotSpot;
};

// Loads the six cursors from the program's resources (once; later calls do
// nothing). The main window's creation does this; CursorByNumber does it on
// first use as well.
void RegisterToolCursors();
// The cursor registered under number n, or the default arrow for any other n.
QCursor CursorByNumber(int n);
// Cursor number of palette tool t (0 wand, 1 polygon, 2 rectangle,
// 3 eraser, 4 filter, 5 turn); 0 for any other tool, which has none.
int ToolCursorNumber(int tool);
// Resource name and hot spot of cursor n (1 to 6), or nullptr.
const TToolCursorInfo* ToolCursorInfo(int n);

}  // namespace zor

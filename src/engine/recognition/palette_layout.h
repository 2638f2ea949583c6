#pragma once
#include <array>
#include <cstdint>

#include "engine/core/colour.h"

namespace zor {

class TPatternFinder;

// ---------------------------------------------------------------- tools

inline constexpr int kPaletteToolCount = 6;

// The tools in palette order, and masks of them (bit 1 << tool).
enum TPaletteTool : int {
  kToolWand = 0,
  kToolPolygon = 1,
  kToolRect = 2,
  kToolRubber = 3,
  kToolFilter = 4,
  kToolTurn = 5,
};
constexpr int ToolBit(TPaletteTool t) { return 1 << t; }
inline constexpr int kAllTools = (1 << kPaletteToolCount) - 1;
// The tools that work on monochrome pictures only.
inline constexpr int kMonochromeTools = ToolBit(kToolPolygon) | ToolBit(kToolRect) | ToolBit(kToolTurn);
inline constexpr int kToolGridColumns = 3;
inline constexpr int kToolGridRows = 2;
inline constexpr int kToolIconSize = 16;  // icon t is the square at x = 16 t of the strip

// Tool t sits in row t div 3, column t mod 3; -1 outside the grid.
int ToolAtCell(int column, int row);

// Which tools are enabled and selected, and the current one. All tools start
// disabled and unselected; Select(0) then makes tool 0 current and selected.
class TToolStates {
 public:
  // CurrentTool := t when t is enabled, else 0; only CurrentTool is selected.
  void Select(int t);
  // enabled := value for every tool whose bit (1 << t) is in mask. Disabling
  // the current tool selects tool 0 first. Bits above the six tools are ignored.
  void Enable(int mask, bool value);
  int Current() const { return current_; }
  bool Enabled(int t) const { return valid(t) && enabled_[static_cast<std::size_t>(t)]; }
  bool Selected(int t) const { return valid(t) && selected_[static_cast<std::size_t>(t)]; }

 private:
  static bool valid(int t) { return t >= 0 && t < kPaletteToolCount; }
  std::array<bool, kPaletteToolCount> enabled_{};
  std::array<bool, kPaletteToolCount> selected_{};
  int current_ = 0;
};

// ---------------------------------------------------------------- characters

inline constexpr int kCharGridColumns = 4;
inline constexpr int kCharGridRows = 17;
inline constexpr int kCharGridCells = kCharGridColumns * kCharGridRows;

// The letter of cell n (row * 4 + column): "A".."Z", two blanks, "a".."z",
// two blanks, "1".."9", "0", two blanks. A blank (' ') for a blank cell and
// for a number outside the grid.
char CharLayoutAt(int cell);
// The character index of cell n's letter, -1 for a blank cell.
int CellCharIndex(int cell);
// The cell that shows character index ch, -1 when none does.
int CellOfChar(int ch);

// How a character cell is coloured.
enum TCellState : int {
  csEmpty = 0,      // blank cell or empty slot: white, black letter
  csMarked = 1,     // named, not yet searched: black, white letter
  csBestMatch = 2,  // searched, class 0: dark green, white letter
  csNearMatch = 3,  // searched, class 1..3: yellow, black letter
  csNoMatch = 4,    // searched, class 4 and above (or not found): red, white letter
};

// From the slot's state byte and, for a searched slot, the class that
// CharMatchClass gives. State bytes other than marked and searched show as empty.
TCellState CharCellState(std::uint8_t slotState, int matchClass);
// The state of character index ch's cell (ch < 0: empty) for conclusion entry k.
TCellState CharCellState(const TPatternFinder& finder, int ch, int selectedEntry);

struct TCellColours {
  Rgb Background = kWhite;
  Rgb Letter = kBlack;
  friend bool operator==(const TCellColours&, const TCellColours&) = default;
};
TCellColours CellColours(TCellState state);

}  // namespace zor

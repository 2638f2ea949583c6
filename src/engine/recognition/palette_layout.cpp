/*
 * Maps palette cells to tools and characters, and turns recognition state into cell colours. One
 * compile-time table holds the letter grid, and the lookups in both directions read it, so they
 * agree. For colouring, a slot's state and match class from the finder give a cell state, which
 * then picks the background and letter colours.
 */
#include "engine/recognition/palette_layout.h"

#include "engine/core/char_index.h"
#include "engine/recognition/pattern_finder.h"

namespace zor {

int ToolAtCell(int column, int row) {
  if (column < 0 || column >= kToolGridColumns || row < 0 || row >= kToolGridRows) return -1;
  return column + kToolGridColumns * row;
}

void TToolStates::Select(int t) {
  // Tool 0 is the fallback even while it is disabled itself, so current_ stays a valid index into
  // selected_.
  current_ = Enabled(t) ? t : 0;
  selected_.fill(false);
  selected_[static_cast<std::size_t>(current_)] = true;
}

void TToolStates::Enable(int mask, bool value) {
  if (!value && (mask & (1 << current_)) != 0) Select(0);
  for (int t = 0; t < kPaletteToolCount; ++t)
    if ((mask & (1 << t)) != 0) enabled_[static_cast<std::size_t>(t)] = value;
}

namespace {

constexpr std::array<char, kCharGridCells> kCharLayout = [] {
  std::array<char, kCharGridCells> a{};
  a.fill(' ');
  int n = 0;
  for (char c = 'A'; c <= 'Z'; ++c) a[static_cast<std::size_t>(n++)] = c;
  // The capitals fill cells 0 to 25; skipping 26 and 27 completes the seventh row of four, so 'a'
  // starts a new row at cell 28.
  n += 2;
  for (char c = 'a'; c <= 'z'; ++c) a[static_cast<std::size_t>(n++)] = c;
  n += 2;
  for (char c = '1'; c <= '9'; ++c) a[static_cast<std::size_t>(n++)] = c;
  // n is 65 here, so cells 66 and 67 keep the blank from the fill.
  a[static_cast<std::size_t>(n)] = '0';
  return a;
}();

}  // namespace

char CharLayoutAt(int cell) {
  if (cell < 0 || cell >= kCharGridCells) return ' ';
  return kCharLayout[static_cast<std::size_t>(cell)];
}

int CellCharIndex(int cell) { return CharIndex(CharLayoutAt(cell)); }

int CellOfChar(int ch) {
  if (ch < 0 || ch >= kCharCount) return -1;
  const char letter = IndexChar(ch);
  for (int n = 0; n < kCharGridCells; ++n)
    if (kCharLayout[static_cast<std::size_t>(n)] == letter) return n;
  return -1;
}

TCellState CharCellState(std::uint8_t slotState, int matchClass) {
  switch (slotState) {
    case chsMarked:
      return csMarked;
    case chsSearched:
      if (matchClass == 0) return csBestMatch;
      if (matchClass >= 1 && matchClass <= 3) return csNearMatch;
      // A negative class ends here too, along with 4 and above.
      return csNoMatch;
    default:
      return csEmpty;
  }
}

TCellState CharCellState(const TPatternFinder& finder, int ch, int selectedEntry) {
  if (ch < 0 || ch >= kCharCount) return csEmpty;
  const std::uint8_t s = finder.SlotState(ch);
  // The class is only looked up for a searched slot: it reads the score list.
  return CharCellState(s, s == chsSearched ? finder.CharMatchClass(ch, selectedEntry) : 0);
}

TCellColours CellColours(TCellState state) {
  switch (state) {
    case csMarked: return {kBlack, kWhite};
    case csBestMatch: return {kDarkGreen, kWhite};
    case csNearMatch: return {kYellow, kBlack};
    case csNoMatch: return {kRed, kWhite};
    case csEmpty: break;
  }
  return {kWhite, kBlack};
}

}  // namespace zor

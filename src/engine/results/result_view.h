#pragma once
#include <string>
#include <vector>

#include "engine/core/colour.h"
#include "engine/database/font_entry.h"
#include "engine/recognition/conclusion.h"
#include "engine/recognition/thresholds.h"

namespace zor {

class TDatabase;
class TextTable;

// What the result window shows of a conclusion: which entries are listed,
// their colours, the lines of the result view and the rows of the list of
// similar fonts. Holds a copy of the conclusion, so a later search cannot
// change a window that is still open.
class TResultView {
 public:
  TResultView(const TConclusion& conclusion, const TThresholds& thresholds);

  // Entries 0, 1, ... while each exists, has a class below 4 and is less than
  // NearBestMargin points below the best; -1 when not even entry 0 qualifies.
  int LastListed() const { return lastListed_; }
  // The first listed entry whose Distance differs from the best's; 0 when all tie.
  int FirstRunnerUp() const { return firstRunnerUp_; }
  // The list index selected whenever the similar-fonts view is shown.
  int InitialListIndex() const { return firstRunnerUp_; }
  // Rows of the similar-fonts list (0 when it is not offered).
  int ListCount() const { return HasList() ? lastListed_ + 1 : 0; }
  // At least two entries listed: the view switch is offered.
  bool HasList() const { return lastListed_ > 0; }
  // At most one entry listed and the best is red: nothing to show.
  bool NotFound() const { return !HasList() && EntryColour(0) == kRed; }

  int Count() const { return conclusion_.Count; }
  // Entry i, or an unused entry (Font -1, class 9) outside 0 .. Count - 1.
  const TConclusionEntry& Entry(int i) const;
  // (1 - Distance) * 100 of entry i.
  double Sim(int i) const;

  // Green, yellow or red: the class colour; a yellow entry tied with the
  // best turns green when the best clears its class-0 threshold by more than
  // -0.5 and no runner-up is within 0.5 points; a green entry more than
  // TopClassMargin below the best turns yellow. An entry not in use is red.
  Rgb EntryColour(int i) const;

  // Entries the result view names: 0 .. while tied with the best's Distance
  // (within the listed ones). Empty when the best is red.
  std::vector<int> TiedEntries() const;

  // [FormatSimilarity + "% "] + EntryTitle + " " + FoundrySuffix of the
  // entry's catalogue record; a record that cannot be read shows as the
  // empty entry.
  std::string RowText(const TDatabase& db, int i, bool withPercentage,
                      const TextTable& texts) const;
  // " " + the row text with the percentage, padded with blanks to 200.
  std::string ListRowText(const TDatabase& db, int i, const TextTable& texts) const;
  // The similarity line and one line per tied font; text 1022 alone when the
  // best is red.
  std::vector<std::string> MemoLines(const TDatabase& db, const TextTable& texts) const;

 private:
  TConclusion conclusion_;
  TThresholds thresholds_;
  int lastListed_ = -1;
  int firstRunnerUp_ = 0;
};

// Record n of the catalogue; the empty entry when it is missing or damaged.
TFontEntry ReadFontEntryOrEmpty(const TDatabase& db, std::int32_t n);

inline constexpr std::size_t kListRowWidth = 200;

}  // namespace zor

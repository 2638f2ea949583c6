/*
 * Decides what a result window shows of a conclusion and in which colours. The constructor walks
 * the entries once and fixes the last listed entry and the first runner-up; the colours, ties and
 * text rows are worked out from these two on demand. Entry is the checked way to an entry, so the
 * other methods accept an index out of range.
 */
#include "engine/app/text_numbers.h"
#include "engine/results/result_view.h"

#include <algorithm>

#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "engine/database/foundries.h"

namespace zor {

namespace {

// Both fixed: they are not tuning numbers of the text table.
constexpr double kTiedGreenThresholdSlack = 0.5;
constexpr double kTiedGreenRunnerUpGap = 0.5;
constexpr int kNotListedClass = 4;

// Has static lifetime because Entry returns a reference to it.
const TConclusionEntry kUnusedEntry{};

}  // namespace

TFontEntry ReadFontEntryOrEmpty(const TDatabase& db, std::int32_t n) {
  try {
    return db.ReadFontEntry(n);
  } catch (const ZorError&) {
    return EmptyFontEntry();
  }
}

TResultView::TResultView(const TConclusion& conclusion, const TThresholds& thresholds)
    : conclusion_(conclusion), thresholds_(thresholds) {
  // Count is brought into range before the first call of Entry, which relies on it as its bound.
  const int count = std::clamp<int>(conclusion_.Count, 0, kMaxConclusion);
  conclusion_.Count = static_cast<std::int16_t>(count);
  for (int i = 0; i < count; ++i) {
    const TConclusionEntry& e = Entry(i);
    if (e.MatchClass >= kNotListedClass) break;
    // The margin is exclusive: with NearBestMargin 5 and a best of 97, an entry at 92 ends the
    // list. Written as a negation, the test also stops at a similarity that is not a number.
    if (!(Sim(0) - Sim(i) < thresholds_.NearBestMargin)) break;
    // Zero can mean "none yet" because entry 0 has the best's Distance by definition and so is no
    // runner-up.
    if (firstRunnerUp_ == 0 && e.Distance != Entry(0).Distance) firstRunnerUp_ = i;
    lastListed_ = i;
  }
}

const TConclusionEntry& TResultView::Entry(int i) const {
  if (i < 0 || i >= conclusion_.Count) return kUnusedEntry;
  return conclusion_.Entries[static_cast<std::size_t>(i)];
}

double TResultView::Sim(int i) const { return Similarity(Entry(i).Distance); }

Rgb TResultView::EntryColour(int i) const {
  if (i < 0 || i >= conclusion_.Count) return kRed;
  const TConclusionEntry& e = Entry(i);
  Rgb colour = MatchClassColour(e.MatchClass);
  if (colour == kRed) return kRed;
  if (colour == kYellow && e.Distance == Entry(0).Distance) {
    // The threshold row follows the best entry's character count, with 4 and more sharing the last
    // row: a count of 7 reads row 3, a count of 0 reads row 0.
    const int row = std::clamp<int>(Entry(0).CharCount, 1, 4) - 1;
    const double t = thresholds_.SimilarityThresholds[static_cast<std::size_t>(row)][0];
    // With a threshold of 98 the best must lie above 97.5. A runner-up exactly 0.5 points behind
    // still blocks the green.
    if (Sim(0) > t - kTiedGreenThresholdSlack &&
        (firstRunnerUp_ == 0 || Sim(0) - Sim(firstRunnerUp_) > kTiedGreenRunnerUpGap))
      colour = kDarkGreen;
  }
  if (colour == kDarkGreen && Sim(0) - Sim(i) > thresholds_.TopClassMargin) colour = kYellow;
  return colour;
}

std::vector<int> TResultView::TiedEntries() const {
  std::vector<int> tied;
  if (EntryColour(0) == kRed) return tied;
  // Testing lastListed_ first keeps the loop within the entries in use; without it, unused entries
  // could be compared.
  for (int i = 0; i <= lastListed_ && Entry(i).Distance == Entry(0).Distance; ++i)
    tied.push_back(i);
  return tied;
}

std::string TResultView::RowText(const TDatabase& db, int i, bool withPercentage,
                                 const TextTable& texts) const {
  const TFontEntry font = ReadFontEntryOrEmpty(db, Entry(i).Font);
  std::string text;
  if (withPercentage) text = FormatSimilarity(Entry(i).Distance) + "% ";
  text += EntryTitle(font) + " " + FoundrySuffix(font.Code, texts);
  return text;
}

std::string TResultView::ListRowText(const TDatabase& db, int i, const TextTable& texts) const {
  std::string text = " " + RowText(db, i, true, texts);
  // The width is counted in bytes, and a longer row is left uncut.
  if (text.size() < kListRowWidth) text.append(kListRowWidth - text.size(), ' ');
  return text;
}

std::vector<std::string> TResultView::MemoLines(const TDatabase& db, const TextTable& texts) const {
  if (EntryColour(0) == kRed) return {texts.Text(text::kNoMatchingTypeface)};
  std::vector<std::string> lines{FormatSimilarity(Entry(0).Distance)};
  for (const int i : TiedEntries()) lines.push_back(RowText(db, i, false, texts));
  return lines;
}

}  // namespace zor

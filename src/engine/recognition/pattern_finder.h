#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "engine/core/char_index.h"
#include "engine/recognition/conclusion.h"
#include "engine/recognition/features.h"
#include "engine/recognition/marked_character.h"
#include "engine/recognition/pattern_scan.h"
#include "engine/recognition/score_table.h"
#include "engine/recognition/search.h"
#include "engine/recognition/thresholds.h"
#include "engine/recognition/ui_hooks.h"

namespace zor {

enum TCharSlotState : std::uint8_t { chsEmpty = 0, chsMarked = 1, chsSearched = 3 };
enum TSetSlotResult : int { srDone = 0, srNothingSelected = 1, srOccupied = 2 };

struct TCharSlot {
  std::uint8_t State = chsEmpty;
  TFeatureVector Features{};  // meaningful while State is not chsEmpty
};

// The recognition object: what the user has named on the page (62 character
// slots), the score lists of the search and the conclusion drawn from them.
// It reads the database and the current-character buffer it is given, which
// must outlive it, and tells its observer what changed through the hooks'
// events (any hook may be null); it never reaches a window itself. Called
// from one thread; the search scores pieces of a pattern file on threads of
// its own, whose number does not change any result.
class TPatternFinder {
 public:
  TPatternFinder(TDatabase& database, TMarkedCharacterBuffer& marked,
                 const TThresholds& thresholds = LoadThresholds(TextTable::Builtin()),
                 TPatternFinderHooks hooks = {},
                 const TextTable& texts = TextTable::Builtin());
  TPatternFinder(const TPatternFinder&) = delete;
  TPatternFinder& operator=(const TPatternFinder&) = delete;

  void SetHooks(const TPatternFinderHooks& hooks) { hooks_ = hooks; }
  const TPatternFinderHooks& Hooks() const { return hooks_; }
  const TThresholds& Thresholds() const { return thresholds_; }

  // --- character slots ---
  // All slots empty, all score lists emptied; tells ResultAvailable(false)
  // and SlotsChanged. The conclusion is kept.
  void ResetSlots();
  // Whether a page is open that the current character comes from. A
  // clipboard character named while none is open starts one (PageOpened).
  void SetPageOpen(bool open) { pageOpen_ = open; }
  bool PageOpen() const { return pageOpen_; }
  // Slot i's state byte; chsEmpty for an index outside 0..61.
  std::uint8_t SlotState(int i) const;
  const TCharSlot& Slot(int i) const { return slots_.at(static_cast<std::size_t>(i)); }
  int FirstSlotInState(std::uint8_t s) const;   // lowest index, or -1
  int CountSlotsInState(std::uint8_t s) const;
  int StoredCharCount() const;                  // marked + searched
  // newState 1 stores the current character (or a clipboard bitmap) in an
  // empty slot, 0 clears the slot, anything else just sets the state byte.
  // An index outside 0..61 changes nothing and gives srNothingSelected.
  TSetSlotResult SetSlot(int i, std::uint8_t newState);
  void StoreCurrentCharacter(int i);
  // The features a stored slot is searched with, measured another way
  // than the current character's counts (on a grey page); nothing for an
  // empty slot or an index outside 0..61. Its score list is emptied.
  void SetSlotFeatures(int i, const TFeatureVector& features);
  // Replaces the current character by the clipboard bitmap (black pixels
  // only); false when there is no bitmap to take.
  bool CharFromClipboard();

  // --- search ---
  const TScoreTable& ScoreTable() const { return scores_; }
  const TScoreList& ScoreList(int ch) const { return scores_.at(static_cast<std::size_t>(ch)); }
  void ClearCharScores(int ch) { zor::ClearCharScores(scores_, ch); }
  void ClearAllScores() { zor::ClearAllScores(scores_); }
  void ClearExtraScores() { zor::ClearExtraScores(scores_); }
  void InsertScore(int ch, std::int32_t font, double distance, int limit) {
    zor::InsertScore(scores_, ch, font, distance, limit);
  }
  // Scores every font's pattern of character ch (slot ch's features) into
  // list ch, keeping the best 36. counter counts the records of the whole run
  // and is advanced by FontCount(); at every hundredth the progress window
  // gets the position and its abort flag is read. Missing records (a short
  // or absent pattern file) are rejected patterns. Returns false when
  // aborted; the score table is then as before the call.
  bool SearchCharacter(int ch, std::int32_t& counter);
  // Threads the search scores on, the calling one included (0: one per
  // core, at most 8).
  void SetSearchThreads(int threads) {
    searchThreads_ = std::max(threads, 0);
    scanner_.reset();
  }
  // Record `font` of character ch's pattern file; nullopt when missing.
  std::optional<TFeatureVector> ReadPattern(std::int32_t font, int ch) const;

  // --- conclusion ---
  const TConclusion& Conclusion() const { return conclusion_; }
  std::int16_t Count() const { return conclusion_.Count; }
  std::int16_t CharsWithHits() const { return conclusion_.CharsWithHits; }
  const TConclusionEntry& Entry(int k) const {
    return conclusion_.Entries.at(static_cast<std::size_t>(k));
  }
  int CountCharsWithHits() const { return zor::CountCharsWithHits(scores_); }
  // Rebuilt from the score table; observers are told entry -1 first and
  // entry 0 once a conclusion stands.
  void BuildConclusion();
  // Scores promising fonts missing from one saturated list, rebuilds when
  // that changed a list, then adds the penalty for missing characters.
  void RefineConclusion();
  void CompleteFont(int k);
  // Lets reorder change the order of the conclusion's entries (nothing
  // else); observers are told entry 0 again when it did.
  void ReorderConclusion(const std::function<bool(TConclusion&)>& reorder);
  bool IsSaturated(int ch) const { return zor::IsSaturated(scores_, ch); }
  int CharMatchClass(int ch, int k) const {
    return zor::CharMatchClass(conclusion_, scores_, thresholds_, ch, k);
  }

  // --- the run ---
  // Searches every marked character in index order with the progress window,
  // between RunStarted and RunFinished (told also when an exception, which
  // is passed on, interrupts it), then builds and refines the conclusion.
  void RunSearch();

 private:
  void UpdateProgressColours();
  void FinishRun();
  IRecognitionEvents* events() const { return hooks_.events; }

  TDatabase& db_;
  TMarkedCharacterBuffer& marked_;
  TThresholds thresholds_;
  TPatternFinderHooks hooks_;
  std::string analysingText_;

  std::array<TCharSlot, kCharCount> slots_{};
  TConclusion conclusion_{};
  TScoreTable scores_{};
  bool changed_ = false;  // set by CompleteFont during a refinement
  int searchThreads_ = 0;
  bool pageOpen_ = false;
  std::unique_ptr<TPatternScanner> scanner_;  // made at the first search
  friend class RunFinisher;
};

}  // namespace zor

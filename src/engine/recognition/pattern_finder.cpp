#include "engine/recognition/pattern_finder.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/app/text_numbers.h"
#include "engine/core/picture.h"

namespace zor {

namespace {

constexpr int kProgressEvery = 100;
constexpr int kAnalysingText = text::kAnalysingCharacter;
constexpr const char* kAnalysingFallback = "Analysing character '%s'";

// The first "%s" replaced by the letter.
std::string FormatWithLetter(const std::string& format, char letter) {
  std::string out = format;
  const std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, 1, letter);
  return out;
}

// The file the database's own OpenPatternFile chooses.
PatternFileReader OpenPatternReader(const TDatabase& db, int ch) {
  const PatternFileChoice choice = db.PatternFileToRead(ch);
  return PatternFileReader(choice.path, choice.form);
}

// 32-bit arithmetic of the run's record counter without signed overflow.
std::int32_t Wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

// The closing step of a run, taken on every way out: explicitly on the
// normal path (where its own errors reach the caller), from the destructor
// when an exception is already on its way (its own errors are then dropped so
// the first one is reported).
class RunFinisher {
 public:
  explicit RunFinisher(TPatternFinder& f) : f_(f) {}
  ~RunFinisher() {
    if (done_) return;
    try {
      f_.FinishRun();
    } catch (...) {
    }
  }
  void Finish() {
    done_ = true;
    f_.FinishRun();
  }
  RunFinisher(const RunFinisher&) = delete;
  RunFinisher& operator=(const RunFinisher&) = delete;

 private:
  TPatternFinder& f_;
  bool done_ = false;
};

TPatternFinder::TPatternFinder(TDatabase& database, TMarkedCharacterBuffer& marked,
                               const TThresholds& thresholds, TPatternFinderHooks hooks,
                               const TextTable& texts)
    : db_(database),
      marked_(marked),
      thresholds_(thresholds),
      hooks_(hooks),
      analysingText_(texts.Has(kAnalysingText) ? texts.Text(kAnalysingText)
                                               : std::string(kAnalysingFallback)) {}

// ---------------------------------------------------------------- slots

void TPatternFinder::ResetSlots() {
  for (auto& s : slots_) s.State = chsEmpty;
  zor::ClearAllScores(scores_);
  if (events()) {
    events()->ResultAvailable(false);
    events()->SlotsChanged();
  }
}

std::uint8_t TPatternFinder::SlotState(int i) const {
  if (i < 0 || i >= kCharCount) return chsEmpty;
  return slots_[i].State;
}

int TPatternFinder::FirstSlotInState(std::uint8_t s) const {
  for (int i = 0; i < kCharCount; ++i)
    if (slots_[i].State == s) return i;
  return -1;
}

int TPatternFinder::CountSlotsInState(std::uint8_t s) const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(),
                                        [s](const TCharSlot& slot) { return slot.State == s; }));
}

int TPatternFinder::StoredCharCount() const {
  return CountSlotsInState(chsSearched) + CountSlotsInState(chsMarked);
}

TSetSlotResult TPatternFinder::SetSlot(int i, std::uint8_t newState) {
  if (i < 0 || i >= kCharCount) return srNothingSelected;
  if (newState == chsMarked) {
    if (slots_[i].State != chsEmpty) return srOccupied;
    if (marked_.HasMarkedCharacter()) {
      StoreCurrentCharacter(i);
      if (pageOpen_ && events()) events()->SelectionConsumed();
      marked_.ClearMarkedRect();
      return srDone;
    }
    // A clipboard picture without a shape of at least two pixels leaves no
    // current character; storing would take the counts of an older one.
    if (CharFromClipboard() && marked_.HasMarkedCharacter()) {
      // The character becomes the page it is shown on; a new page
      // starts a new run.
      if (!pageOpen_) {
        ResetSlots();
        pageOpen_ = true;
        if (events()) events()->PageOpened();
      }
      StoreCurrentCharacter(i);
      marked_.ClearMarkedRect();
      if (events()) events()->ClipboardCharacterStored(marked_.MarkedCharacter);
      if (hooks_.clipboard) hooks_.clipboard->Clear();
      return srDone;
    }
    if (events()) events()->Tip(TTip::NothingSelected);
    return srNothingSelected;
  }
  if (newState == chsEmpty) {
    zor::ClearCharScores(scores_, i);
    slots_[i].State = chsEmpty;
    if (events()) events()->ResultAvailable(StoredCharCount() > 0);
    return srDone;
  }
  slots_[i].State = newState;
  return srDone;
}

void TPatternFinder::StoreCurrentCharacter(int i) {
  if (i < 0 || i >= kCharCount) return;
  slots_[i].Features = CountsToFeatures(marked_.MarkedCounts);
  zor::ClearCharScores(scores_, i);
  slots_[i].State = chsMarked;
  const bool tooSmall =
      static_cast<long long>(marked_.MarkedRect.Right) - marked_.MarkedRect.Left <
      thresholds_.MinCharWidth;
  if (events()) {
    events()->ResultAvailable(true);
    if (tooSmall) events()->Tip(TTip::CharacterTooSmall);
  }
}

void TPatternFinder::SetSlotFeatures(int i, const TFeatureVector& features) {
  if (i < 0 || i >= kCharCount || slots_[i].State == chsEmpty) return;
  slots_[i].Features = features;
  zor::ClearCharScores(scores_, i);
}

bool TPatternFinder::CharFromClipboard() {
  IClipboard* clip = hooks_.clipboard;
  if (!clip || !clip->HasBitmap()) return false;
  BusyCursor busy(hooks_.busy);
  std::optional<Picture> picture = clip->Bitmap();
  if (!picture) return false;
  if (!picture->isMonochrome()) MakeMonochrome(*picture, kBlack);
  if (!picture->isMonochrome()) return false;
  marked_.MarkedCharacter = std::move(picture->mono());
  marked_.UpdateMarkedCharacter();
  return true;
}

// ---------------------------------------------------------------- search

bool TPatternFinder::SearchCharacter(int ch, std::int32_t& counter) {
  if (ch < 0 || ch >= kCharCount) return true;
  const TFeatureVector query = slots_[ch].Features;
  const TEdgeMask mask = EdgeMask(query);
  zor::ClearCharScores(scores_, ch);
  PatternFileReader file = OpenPatternReader(db_, ch);
  const TScoreTable saved = scores_;

  const std::int32_t count = db_.FontCount();
  IProgress* progress = hooks_.progress;
  TScoreList& list = scores_[ch];
  const TRecordScorer scorer(query, mask, file.form());
  if (!scanner_) scanner_ = std::make_unique<TPatternScanner>(searchThreads_);

  // The progress points over the records before upTo, which are in the list
  // (records are scored ahead of the points that pass over them; an abort
  // restores the table anyway). The record at a progress point is compared
  // even when that point cancels; otherwise the run goes on to just before
  // the next point.
  std::int64_t r = 0;
  bool cancelled = false;
  const auto advance = [&](std::int64_t upTo) {
    while (!cancelled && r < count) {
      const int phase = ((counter % kProgressEvery) + kProgressEvery) % kProgressEvery;
      const std::int64_t n = std::min<std::int64_t>(count - r, kProgressEvery - phase);
      if (r + n > upTo) return;
      if (phase == 0 && progress) {
        progress->SetPosition(counter);
        cancelled = progress->Aborted();
      }
      const std::int64_t step = cancelled ? 1 : n;
      counter = Wrap32(static_cast<std::int64_t>(counter) + step);
      r += step;
    }
  };
  try {
    scanner_->Scan(file, scorer, static_cast<std::size_t>(std::max<std::int32_t>(count, 0)), list,
                   kSearchPositions, [&](std::size_t scored) {
                     advance(static_cast<std::int64_t>(scored));
                     return !cancelled;
                   });
    // Records the file lacks are rejected patterns: no entry, but the
    // counter runs on as if they had been read.
    advance(count);
  } catch (...) {
    // An error leaves the table as an abort does.
    scores_ = saved;
    throw;
  }
  if (cancelled) scores_ = saved;
  return !cancelled;
}

std::optional<TFeatureVector> TPatternFinder::ReadPattern(std::int32_t font, int ch) const {
  if (font < 0 || ch < 0 || ch >= kCharCount) return std::nullopt;
  return db_.ReadPattern(font, ch);
}

// ---------------------------------------------------------------- conclusion

void TPatternFinder::BuildConclusion() {
  conclusion_.Count = 0;
  conclusion_.CharsWithHits = 0;
  if (events()) events()->ConclusionEntrySelected(-1);
  if (!GatherConclusion(conclusion_, scores_, thresholds_)) return;
  if (events()) events()->ConclusionEntrySelected(0);
}

void TPatternFinder::RefineConclusion() {
  if (conclusion_.CharsWithHits > 1) {
    zor::ClearExtraScores(scores_);
    changed_ = false;
    const int missingOne = conclusion_.CharsWithHits - 1;
    int k = 0;
    for (;;) {
      if (k < conclusion_.Count) {
        const TConclusionEntry& e = conclusion_.Entries[k];
        if (e.CharCount == missingOne && e.MatchClass < 3) CompleteFont(k);
      }
      if (k + 1 < conclusion_.Count && conclusion_.Entries[k + 1].CharCount >= missingOne)
        ++k;
      else
        break;
    }
    if (changed_) BuildConclusion();
  }
  if (conclusion_.Count > 0) ApplyMissingPenalty(conclusion_);
}

void TPatternFinder::CompleteFont(int k) {
  if (k < 0 || k >= conclusion_.Count) return;
  const std::int32_t f = conclusion_.Entries[k].Font;
  for (int ch = 0; ch < kCharCount; ++ch) {
    if (slots_[ch].State != chsSearched || !IsSaturated(ch) ||
        FindScorePosition(scores_[ch], f) != 0)
      continue;
    const std::optional<TFeatureVector> pattern = ReadPattern(f, ch);
    const double d = pattern ? ComparePattern(slots_[ch].Features, *pattern) : kRejectedDistance;
    if (d > -1.0 && ClassifyDistance(thresholds_, d, 1) < 3) {
      zor::InsertScore(scores_, ch, f, d, kScorePositions);
      changed_ = true;
    }
    return;  // only the first such character is tried
  }
}

void TPatternFinder::ReorderConclusion(const std::function<bool(TConclusion&)>& reorder) {
  if (conclusion_.Count > 0 && reorder(conclusion_) && events()) events()->ConclusionEntrySelected(0);
}

// ---------------------------------------------------------------- run

void TPatternFinder::UpdateProgressColours() {
  BuildConclusion();
  if (IProgress* p = hooks_.progress) {
    p->SetBarColour(conclusion_.CharsWithHits >= 2
                        ? MatchClassColour(conclusion_.Entries[0].MatchClass)
                        : kBlack);
    p->SetBackgroundColour(kWhite);
  }
}

void TPatternFinder::FinishRun() {
  if (events()) events()->RunFinished();
  zor::ClearExtraScores(scores_);
  BuildConclusion();
  RefineConclusion();
}

void TPatternFinder::RunSearch() {
  if (events()) events()->RunStarted();
  RunFinisher finisher(*this);

  int n = CountSlotsInState(chsMarked);
  if (n > 0) {
    IProgress* progress = hooks_.progress;
    if (progress) {
      progress->Reset();
      progress->SetMinimum(0);
      progress->SetMaximum(Wrap32((static_cast<std::int64_t>(db_.FontCount()) - 1) * n));
      progress->Show();
    }
    std::int32_t counter = 0;
    UpdateProgressColours();
    bool cancelled = false;
    while (n > 0 && !cancelled) {
      const int i = FirstSlotInState(chsMarked);
      if (i >= 0) {
        if (progress) progress->SetMessage(FormatWithLetter(analysingText_, IndexChar(i)));
        if (SearchCharacter(i, counter))
          SetSlot(i, chsSearched);
        else
          cancelled = true;
      }
      UpdateProgressColours();
      --n;
    }
    if (events()) events()->SearchesDone();
    if (progress) progress->Hide();
    if (events()) events()->SlotsChanged();
  }
  finisher.Finish();
}

}  // namespace zor

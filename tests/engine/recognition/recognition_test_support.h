/*
 * Builds on-disk test data and records hook calls for the recognition tests. The byte helpers turn
 * 64-cell patterns into little-endian records, and TestDatabase joins such records into the
 * catalogue and per-character pattern files inside its sandbox directory, whose path a test hands
 * on through dir(). HookRecorder stands in for the progress, event, clipboard and busy hooks at
 * once; the four share one log, so a test can check the order of calls across interfaces as well
 * as within one.
 */
#pragma once
// Small database directories and hook recorders for the recognition tests.
// Files are written byte by byte here so the tests do not lean on the
// database module's own writers.
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/char_index.h"
#include "engine/recognition/features.h"
#include "engine/recognition/ui_hooks.h"
#include "support/sandbox.h"

namespace zor::test {

// The value goes through the unsigned type first, so a negative count keeps its two's complement
// bits and the shift brings in zeros: -5 becomes 0xFFFB and is written as FB FF.
inline void PutLe16(std::string& out, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<char>(u & 0xFF));
  out.push_back(static_cast<char>(u >> 8));
}

inline void PutLe32(std::string& out, std::uint32_t u) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((u >> (8 * b)) & 0xFF));
}

// Cells follow in index order, black before white, two bytes each, so a cell takes four bytes just
// as a float does in ValuesRecordBytes.
inline std::string CountsRecordBytes(const TFeatureCounts& c) {
  std::string s;
  for (const auto& cell : c) {
    PutLe16(s, cell.Black);
    PutLe16(s, cell.White);
  }
  return s;
}

inline std::string ValuesRecordBytes(const TFeatureVector& v) {
  std::string s;
  for (const float f : v) {
    std::uint32_t u;
    // Copying the bits keeps NaN, infinity and subnormal values exactly as the test made them; a
    // numeric conversion would not.
    std::memcpy(&u, &f, 4);
    PutLe32(s, u);
  }
  return s;
}

// Counts with 4096 points per cell whose values are black / 4096.
inline TFeatureCounts CountsOfBlack(const std::array<int, 64>& black) {
  TFeatureCounts c{};
  for (int i = 0; i < 64; ++i) {
    c[i].Black = static_cast<std::int16_t>(black[i]);
    // White makes up the rest of the 4096 points, so black has to stay within 0..4096 for both
    // counts to be non-negative; 2048 gives the value 0.5.
    c[i].White = static_cast<std::int16_t>(4096 - black[i]);
  }
  return c;
}

inline TFeatureCounts UniformCounts(int black) {
  std::array<int, 64> b{};
  b.fill(black);
  return CountsOfBlack(b);
}

// A database directory: FONTLIST.IDX with n records and pattern files in DTA.
class TestDatabase {
 public:
  void writeCatalogue(int fonts) const {
    std::string all;
    for (int n = 0; n < fonts; ++n) {
      std::string rec = "Font " + std::to_string(n);
      // Each record is 60 bytes: a 49-character name padded with spaces, one space, a three-letter
      // code, the number right-aligned in five places, and CR LF.
      rec.resize(49, ' ');
      rec += ' ';
      rec += "ADO";
      // The remainder keeps the number at five digits or fewer; with six, the unsigned 5 -
      // pic.size() below would wrap to a huge length.
      std::string pic = std::to_string(n % 30000);
      rec += std::string(5 - pic.size(), ' ') + pic;
      rec += "\r\n";
      all += rec;
    }
    box.writeFile("FONTLIST.IDX", all);
  }
  void writeCounts(int ch, const std::vector<TFeatureCounts>& records) const {
    std::string bytes;
    for (const auto& r : records) bytes += CountsRecordBytes(r);
    box.writeFile("DTA/c" + std::to_string(ch), bytes);
  }
  void writeValues(int ch, const std::vector<TFeatureVector>& records) const {
    std::string bytes;
    for (const auto& r : records) bytes += ValuesRecordBytes(r);
    box.writeFile("DTA/a" + std::to_string(ch), bytes);
  }
  std::string dir() const { return box.str(); }

  Sandbox box;
};

// Every hook as one recorder: each call is logged as text, in order.
class HookRecorder : public IProgress,
                     public IRecognitionEvents,
                     public IClipboard,
                     public IBusyIndicator {
 public:
  // Mutable because Aborted() is const and still has to log that it was asked.
  mutable std::vector<std::string> log;
  // Progress
  bool abortFlag = false;
  std::function<void(std::int32_t)> onPosition;  // may set abortFlag
  // Reset also clears a pending abort, so a flag set before the code under test calls Reset is
  // lost; set it from onPosition instead.
  void Reset() override { log.push_back("progress.Reset"); abortFlag = false; }
  void SetMessage(const std::string& t) override { log.push_back("progress.SetMessage " + t); }
  void SetMinimum(std::int32_t v) override { log.push_back("progress.SetMinimum " + std::to_string(v)); }
  void SetMaximum(std::int32_t v) override { log.push_back("progress.SetMaximum " + std::to_string(v)); }
  void SetPosition(std::int32_t v) override {
    log.push_back("progress.SetPosition " + std::to_string(v));
    // The callback runs after the entry is logged, so an abort it requests shows up in the next
    // Aborted() call.
    if (onPosition) onPosition(v);
  }
  void Step() override { log.push_back("progress.Step"); }
  void SetBarColour(Rgb c) override { log.push_back("progress.SetBarColour " + std::to_string(c)); }
  void SetBackgroundColour(Rgb c) override {
    log.push_back("progress.SetBackgroundColour " + std::to_string(c));
  }
  void Show() override { log.push_back("progress.Show"); }
  void Hide() override { log.push_back("progress.Hide"); }
  bool Aborted() const override {
    log.push_back("progress.Aborted");
    return abortFlag;
  }
  // Events
  void ResultAvailable(bool e) override { log.push_back(std::string("ResultAvailable ") + (e ? "1" : "0")); }
  void SlotsChanged() override { log.push_back("SlotsChanged"); }
  void ConclusionEntrySelected(int k) override { log.push_back("ConclusionEntry " + std::to_string(k)); }
  void RunStarted() override { log.push_back("RunStarted"); }
  void SearchesDone() override { log.push_back("SearchesDone"); }
  void RunFinished() override { log.push_back("RunFinished"); }
  void Tip(TTip t) override { log.push_back("Tip " + std::to_string(static_cast<int>(t))); }
  void SelectionConsumed() override { log.push_back("SelectionConsumed"); }
  void PageOpened() override { log.push_back("PageOpened"); }
  MonoBitmap shown;
  void ClipboardCharacterStored(const MonoBitmap& b) override {
    log.push_back("ClipboardCharacterStored");
    shown = b;
  }
  // Clipboard
  std::optional<Picture> clip;
  // Reading the clipboard leaves no log entry; Clear alone does, and it also empties clip, so
  // later reads find nothing.
  bool HasBitmap() const override { return clip.has_value(); }
  std::optional<Picture> Bitmap() const override { return clip; }
  void Clear() override {
    log.push_back("clipboard.Clear");
    clip.reset();
  }
  // Hourglass
  void Begin() override { log.push_back("busy.Begin"); }
  void End() override { log.push_back("busy.End"); }

  // All four pointers refer to this object, so the recorder must outlive whatever holds the
  // returned hooks.
  TPatternFinderHooks hooks() {
    TPatternFinderHooks h;
    h.progress = this;
    h.events = this;
    h.clipboard = this;
    h.busy = this;
    return h;
  }

  // The entries of the log that start with prefix.
  std::vector<std::string> only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& s : log)
      if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
    return out;
  }
};

}  // namespace zor::test

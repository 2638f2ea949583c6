#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/picture.h"
#include "engine/database/database.h"
#include "engine/recognition/features.h"
#include "engine/recognition/marked_character.h"
#include "engine/recognition/pattern_finder.h"
#include "engine/results/report_text.h"
#include "engine/scan/selection.h"

namespace zor::cli {

// "X,Y[+X,Y...]=C": a wand click, Shift-clicks adding to it, and the
// character that names the selection.
struct MarkSpec {
  std::vector<TPoint> clicks;
  char character = ' ';
};
// Throws UsageError for anything else, or a character outside A-Z, a-z, 0-9.
MarkSpec ParseMarkSpec(const std::string& text);

// The non-blank characters of a text, each as its UTF-8 bytes (a byte that
// is no valid UTF-8 counts as one character).
std::vector<std::string> TextCharacters(const std::string& text);

// What was stored for a named character, captured when it was named.
struct NamedCharacter {
  int index = -1;
  TRect markedRect;    // the squared ink box in MarkedCharacter (right/bottom inclusive)
  TRect selectionBox;  // the selection on the page (right/bottom exclusive)
  TFeatureCounts counts{};
};

// One identification on one page, as the scan window and the tool palette
// do it: wand clicks build the selection, naming stores the current
// character, Run searches. Tips are collected as warnings.
class Identification {
 public:
  Identification(Picture picture, const std::string& dataDirectory);
  ~Identification();
  Identification(const Identification&) = delete;
  Identification& operator=(const Identification&) = delete;

  // A wand click at (x, y): replacing the selection, or adding to it.
  void Click(int x, int y, bool add);
  // Typing c: stores the current character in c's slot when the slot is empty.
  // Returns whether it was stored.
  bool Name(char c);
  void Mark(const MarkSpec& mark);
  // Marks the page's characters automatically and names them by the
  // non-blank characters of text, in reading order. Characters outside the
  // 62 and characters named before use up their glyph without naming it.
  // Throws ZorError when the number of glyphs and characters differ.
  void MarkText(const std::string& text);
  // The search over every marked character; warns when only one is marked.
  void Run();

  const Picture& picture() const { return picture_; }
  const TDatabase& database() const { return db_; }
  const TPatternFinder& finder() const { return *finder_; }
  const std::vector<NamedCharacter>& named() const { return named_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  void warn(const std::string& text) { warnings_.push_back(text); }

  // The conclusion in the report's terms.
  TReportConclusion ReportConclusion() const;

 private:
  class Hooks;
  Picture picture_;
  TDatabase db_;
  TMarkedCharacterBuffer marked_;
  TSelectionRegion selection_;
  std::unique_ptr<Hooks> hooks_;
  std::unique_ptr<TPatternFinder> finder_;
  std::vector<NamedCharacter> named_;
  std::vector<std::string> warnings_;
  std::string naming_;  // the mark being named, for the warnings' wording
};

}  // namespace zor::cli

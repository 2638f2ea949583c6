#include "cli/identify_json.h"

#include <algorithm>

#include "cli/command_support.h"
#include "cli/json.h"
#include "engine/core/errors.h"
#include "engine/database/font_entry.h"
#include "engine/core/char_index.h"
#include "engine/recognition/thresholds.h"

namespace zor::cli {

std::string IdentifyJson(const TIdentificationSession& session, const std::string& image,
                         const std::string& dir, const std::vector<std::string>& warnings) {
  const TPatternFinder& f = session.Finder();
  const TDatabase& db = session.Database();
  JsonWriter j;
  j.beginObject();
  j.key("image").value(image);
  j.key("data_dir").value(dir);
  j.key("font_count").value(static_cast<long long>(db.FontCount()));
  j.key("characters").beginArray();
  std::vector<TNamedCharacter> named = session.Named();
  std::stable_sort(named.begin(), named.end(),
                   [](const TNamedCharacter& a, const TNamedCharacter& b) { return a.index < b.index; });
  for (const TNamedCharacter& n : named) {
    j.beginObject();
    j.key("char").value(std::string(1, IndexChar(n.index)));
    j.key("index").value(n.index);
    const auto state = f.SlotState(n.index);
    j.key("state").value(state == chsSearched ? "searched" : state == chsMarked ? "marked" : "empty");
    j.key("marked_rect");
    WriteRect(j, n.markedRect);
    j.key("selection_box");
    WriteRect(j, n.selectionBox);
    j.key("counts").beginArray();
    for (const auto& c : n.counts) j.beginArray().value(int(c.Black)).value(int(c.White)).endArray();
    j.endArray();
    j.key("hits").beginArray();
    for (int p = 1; p <= kScorePositions; ++p) {
      const TScoreEntry& e = ScorePosition(f.ScoreList(n.index), p);
      if (e.Font == kNoFont) continue;
      j.beginObject().key("font").value(static_cast<long long>(e.Font));
      j.key("distance").value(e.Distance).endObject();
    }
    j.endArray();
    j.endObject();
  }
  j.endArray();
  j.key("conclusion").beginObject();
  j.key("chars_with_hits").value(int(f.CharsWithHits()));
  j.key("entries").beginArray();
  for (int k = 0; k < f.Count(); ++k) {
    const TConclusionEntry& e = f.Entry(k);
    TFontEntry font = EmptyFontEntry();
    try {
      font = db.ReadFontEntry(e.Font);
    } catch (const ZorError&) {
      font = EmptyFontEntry();
    }
    j.beginObject();
    j.key("font").value(static_cast<long long>(e.Font));
    j.key("name").value(font.Name);
    j.key("style").value(std::string(1, font.Style));
    j.key("foundry").value(font.Code);
    j.key("title").value(EntryTitle(font));
    j.key("display").value(EntryDisplayText(font));
    j.key("distance").value(e.Distance);
    j.key("similarity").value(Similarity(e.Distance));
    j.key("char_count").value(int(e.CharCount));
    j.key("match_class").value(int(e.MatchClass));
    j.endObject();
  }
  j.endArray();
  j.endObject();
  j.key("warnings").beginArray();
  for (const auto& w : warnings) j.value(w);
  j.endArray();
  j.endObject();
  return j.str();
}

}  // namespace zor::cli

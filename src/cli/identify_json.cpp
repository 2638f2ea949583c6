/*
 * Builds the JSON object for an identification whose search has already run, reading everything
 * from the session and its database. One JsonWriter is handed by reference through the helpers,
 * and each helper adds complete members to the object its caller has open, so the order of calls
 * is the order of the output. A font record that cannot be read is replaced by an empty entry, so
 * one damaged record does not cost the whole result.
 */
#include "cli/identify_json.h"

#include <algorithm>

#include "cli/command_support.h"
#include "cli/json.h"
#include "engine/core/errors.h"
#include "engine/database/font_entry.h"
#include "engine/database/twin_groups.h"
#include "engine/results/source_text.h"
#include "engine/core/char_index.h"
#include "engine/recognition/thresholds.h"

namespace zor::cli {
namespace {

// Auto leaves the switch and shares the final return with any value outside the enumeration. There
// is no default label, which lets a compiler point out a method added later.
const char* MethodName(ThresholdMethod m) {
  switch (m) {
    case ThresholdMethod::Otsu: return "otsu";
    case ThresholdMethod::Sauvola: return "sauvola";
    case ThresholdMethod::Fixed: return "level";
    case ThresholdMethod::Auto: break;
  }
  return "auto";
}

// How the page was made ready: its ink by brightness, its straightening.
void WritePreparation(JsonWriter& j, const TIdentificationSession& session) {
  const TPagePreparation& p = session.Preparation();
  j.key("page").beginObject();
  j.key("width").value(session.Page().width()).key("height").value(session.Page().height());
  j.key("threshold");
  // "asked" is the choice the session was given and "method" the one it used, so the two can
  // differ when the choice was auto. For a page not taken by brightness the key stays, with null
  // as its value.
  if (p.byBrightness) {
    j.beginObject().key("asked").value(FormatThresholdChoice(p.threshold));
    j.key("method").value(MethodName(p.thresholdUsed.method));
    j.key("level").value(p.thresholdUsed.level);
    j.key("window").value(p.thresholdUsed.window).endObject();
  } else {
    j.null();
  }
  j.key("deskew");
  if (p.deskewed) {
    j.beginObject().key("found").value(p.skew.found).key("degrees").value(p.skew.degrees);
    j.key("confidence").value(p.skew.confidence).key("turned").value(p.turned).endObject();
  } else {
    j.null();
  }
  j.endObject();
}

}  // namespace

// Adds four members to the object that is open, so it must be called between beginObject and
// endObject.
void WriteTwins(JsonWriter& j, const TDatabase& db, const TTwinGroups& twins, std::int32_t font) {
  const auto titles = [&](const std::vector<std::int32_t>& fonts) {
    j.beginArray();
    for (const std::int32_t f : fonts) {
      // A failed read still yields a title, that of the empty entry, so the array has one title
      // for each font in the list.
      try {
        j.value(EntryTitle(db.ReadFontEntry(f)));
      } catch (const ZorError&) {
        j.value(EntryTitle(EmptyFontEntry()));
      }
    }
    j.endArray();
  };
  const int group = twins.GroupOf(font, TwinKind::SameDesign);
  const int sizes = twins.GroupOf(font, TwinKind::OpticalSizes);
  j.key("twin_group");
  // Group 0 is a real group; only a negative number means that the font belongs to none.
  if (group >= 0) j.value(group); else j.null();
  j.key("same_design_as");
  titles(twins.Twins(font));
  j.key("optical_size_group");
  if (sizes >= 0) j.value(sizes); else j.null();
  j.key("optical_sizes");
  titles(twins.OpticalSizes(font));
}

void WriteSources(JsonWriter& j, const TFontSources& sources, const TFontEntry& font) {
  // Returns before the key is written, so the member is missing altogether when the database keeps
  // no sources. A font without sources in a database that has some gets an empty array instead.
  if (sources.Empty()) return;
  j.key("sources").beginArray();
  // Sources are looked up by name, code and style, not by font number, so the caller must pass the
  // entry it has read.
  for (const TFontSource& s : sources.Of(font.Name, font.Code, font.Style)) {
    j.beginObject().key("kind").value(FontSourceKindName(s.kind)).key("source").value(s.package);
    if (s.kind == FontSourceKind::Fontsource) j.key("family").value(s.family);
    j.key("licence").value(s.licence).key("install").value(InstallCommand(s)).endObject();
  }
  j.endArray();
}

std::string IdentifyJson(const TIdentificationSession& session, const std::string& image,
                         const std::string& dir, const std::vector<std::string>& warnings) {
  const TPatternFinder& f = session.Finder();
  const TDatabase& db = session.Database();
  JsonWriter j;
  j.beginObject();
  j.key("image").value(image);
  j.key("data_dir").value(dir);
  j.key("font_count").value(static_cast<long long>(db.FontCount()));
  WritePreparation(j, session);
  j.key("characters").beginArray();
  // Works on a copy, so the session keeps its own order. The stable sort puts the characters in
  // index order and leaves equal indices in the order they had.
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
    j.key("source").value(NameSourceText(n.source));
    j.key("features").value(n.grey ? "grey" : "binary");
    // A negative confidence means there is none to give, and the member is left out.
    if (n.confidence >= 0) j.key("confidence").value(n.confidence);
    j.key("counts").beginArray();
    for (const auto& c : n.counts) j.beginArray().value(int(c.Black)).value(int(c.White)).endArray();
    j.endArray();
    j.key("hits").beginArray();
    // Positions count from 1. Empty ones are skipped without ending the loop, so the array can be
    // shorter than kScorePositions; no report limit is applied here.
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
  // Loaded once for all entries, ahead of the loop that uses them for each font.
  const TTwinGroups twins = TTwinGroups::Load(db);
  const TFontSources sources = TFontSources::Load(db);
  j.key("conclusion").beginObject();
  j.key("chars_with_hits").value(int(f.CharsWithHits()));
  j.key("entries").beginArray();
  for (int k = 0; k < f.Count(); ++k) {
    const TConclusionEntry& e = f.Entry(k);
    // Starts from the empty entry so that the members below can be written whether or not the read
    // succeeds. The font number still comes from the conclusion and identifies the damaged record.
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
    WriteTwins(j, db, twins, e.Font);
    WriteSources(j, sources, font);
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

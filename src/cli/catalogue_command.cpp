/*
 * Prints the rows of a font database in sorted order, as text lines or as one JSON object. The
 * constructor settles the options; Run then finds the directory, takes the row count, fetches the
 * rows through SortedRows, loads twins and sources if notes are wanted, and filters and writes row
 * by row. Text rows go to the stream as they are reached, while the JSON is gathered in a writer
 * and printed once at the end, so an exception halfway leaves no partial JSON on the output.
 */
#include "cli/command_factories.h"

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>

#include "cli/cli_args.h"
#include "cli/command_support.h"
#include "cli/json.h"
#include "engine/core/ascii.h"
#include "engine/core/text_encoding.h"
#include "engine/database/catalogue_search.h"
#include "engine/database/database_checks.h"
#include "engine/database/sorted_catalogue.h"
#include "engine/database/twin_groups.h"
#include "cli/identify_json.h"
#include "engine/app/text_table.h"
#include "engine/database/font_sources.h"
#include "engine/results/source_text.h"
#include "engine/results/twin_text.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"

namespace zor::cli {
namespace {

const char kCatalogueHelp[] =
    "usage: zorbalin-cli catalogue [--data DIR] [--search TEXT] [--json] [--details]\n"
    "\n"
    "Prints the sorted catalogue, one font per line as the database window shows\n"
    "it, or with --search only the rows holding TEXT (compared in capitals; the\n"
    "style mark and the foundry name are part of each row). With --details each\n"
    "row is followed by its notes, indented: the other names of its design, its\n"
    "optical sizes, where to get it and its licence, as the database keeps them.\n"
    "JSON rows name twins and sources when the database keeps them.\n";

// The rows as the database window lists them; without any sorted copy
// the catalogue's own records, sorted here (the files stay as they are).
std::vector<TFontEntry> SortedRows(const TDatabase& db, std::int32_t count, std::ostream& err) {
  const TSortedCatalogue sorted = TSortedCatalogue::Load(db);
  // Rows from this source are still used below; the warning goes to err so that out carries
  // nothing but rows or JSON.
  if (sorted.source() == TSortedCatalogue::Source::Catalogue)
    err << "zorbalin-cli: warning: " << sorted.why() << "\n";
  std::vector<TFontEntry> rows;
  if (sorted.source() != TSortedCatalogue::Source::None) {
    for (std::int32_t r = 0; r < sorted.count(); ++r) rows.push_back(sorted.entry(r));
    return rows;
  }
  rows = db.ReadFontEntries();
  // Makes the indexes 0 to count - 1 valid for Run's loop: with a count of 5, seven records lose
  // their last two and three records gain two default entries. Cutting before the sort drops the
  // last records in catalogue order, not the last in sort order.
  rows.resize(static_cast<std::size_t>(count));
  // Stable, so entries whose keys compare equal keep their catalogue order.
  std::stable_sort(rows.begin(), rows.end(), [](const TFontEntry& a, const TFontEntry& b) {
    return CompareSortKeys(SortKey(a), SortKey(b)) < 0;
  });
  return rows;
}

class CatalogueCommand : public Command {
 public:
  explicit CatalogueCommand(const std::vector<std::string>& args) {
    const ParsedArgs a = ParseArgs("catalogue", args,
                                   {{"--data", true, false}, {"--search", true, false},
                                    {"--json", false, false}, {"--details", false, false}});
    help_ = a.flag("--help");
    // Help wins over the checks below, so "catalogue x --help" is accepted; an unknown option has
    // already thrown in ParseArgs.
    if (help_) return;
    // The message is built before Require looks at the condition, even for a valid command line,
    // so positional[0] needs its own guard against an empty list.
    Require(a.positional.empty(), "catalogue takes no " + (a.positional.empty() ? "" : "'" + a.positional[0] + "'"));
    data_ = a.value("--data");
    search_ = a.value("--search");
    // "--search=" arrives as a present but empty text. That would be found in every row, so it is
    // refused rather than taken as no search.
    Require(!search_ || !search_->empty(), "catalogue: --search needs a text");
    json_ = a.flag("--json");
    details_ = a.flag("--details");
  }

  int Run(std::ostream& out, std::ostream& err) override {
    if (help_) {
      out << kCatalogueHelp;
      return 0;
    }
    // Resolving also selects this database's foundries, so it has to come before any row text is
    // made.
    const std::string dir = ResolveDataDirectory(data_);
    const TDatabase db(dir);
    // The number of rows comes from FONTLIST.IDX, the rows from FONTLIST.ALL.
    const std::int32_t count = RequireFonts(db);
    const std::string target = search_ ? AsciiUpper(*search_) : std::string();
    JsonWriter j;
    if (json_) {
      // font_count is the count for the whole database even under a search; the number of matches
      // is the length of the rows array.
      j.beginObject().key("data_dir").value(dir).key("font_count").value(static_cast<long long>(count));
      j.key("search");
      if (search_) j.value(*search_); else j.null();
      j.key("rows").beginArray();
    }
    const std::vector<TFontEntry> rows = SortedRows(db, count, err);
    const bool notes = json_ || details_;
    const TTwinGroups twins = notes ? TTwinGroups::Load(db) : TTwinGroups();
    const TFontSources sources = notes ? TFontSources::Load(db) : TFontSources();
    // The rows are sorted; twins are kept by catalogue number.
    std::map<std::string, std::int32_t> numbers;
    if (notes && !twins.Empty()) {
      const std::vector<TFontEntry> all = db.ReadFontEntries();
      // emplace keeps the first number stored for a key, so two records with the same title and
      // foundry code both resolve to the lower number.
      for (std::size_t n = 0; n < all.size(); ++n) numbers.emplace(EntryTitle(all[n]) + "|" + all[n].Code, std::int32_t(n));
    }
    // Gives -1 for a row without a known number, which is also the result when the map was left
    // empty; both callers then write no twins.
    const auto FontNumberOf = [&](const TFontEntry& e) -> std::int32_t {
      const auto it = numbers.find(EntryTitle(e) + "|" + e.Code);
      return it == numbers.end() ? -1 : it->second;
    };
    for (std::int32_t r = 0; r < count; ++r) {
      const TFontEntry& entry = rows[static_cast<std::size_t>(r)];
      const std::string text = EntryDisplayText(entry);
      // Skipped rows still advance r, so "row" in the JSON is the position in the full sorted
      // list: if rows 0 and 1 do not match, the first row written can carry number 2.
      if (search_ && AsciiUpper(text).find(target) == std::string::npos) continue;
      if (!json_) {
        out << DisplayText(text) << "\n";
        if (details_) {
          const std::int32_t font = FontNumberOf(entry);
          std::vector<std::string> lines;
          if (font >= 0) lines = TwinLines(db, twins, {font}, TextTable::Builtin());
          for (const TFontSource& s : sources.Of(entry.Name, entry.Code, entry.Style))
            lines.push_back(SourceText(s, TextTable::Builtin()));
          for (const std::string& l : lines) out << "    " << DisplayText(l) << "\n";
        }
        continue;
      }
      j.beginObject().key("row").value(static_cast<long long>(r)).key("text").value(text);
      j.key("name").value(entry.Name).key("style").value(std::string(1, entry.Style));
      j.key("foundry").value(entry.Code).key("picture_number").value(static_cast<long long>(entry.PictureNumber));
      j.key("title").value(EntryTitle(entry));
      if (const std::int32_t font = FontNumberOf(entry); font >= 0) WriteTwins(j, db, twins, font);
      WriteSources(j, sources, entry);
      j.endObject();
    }
    if (json_) {
      j.endArray().endObject();
      out << j.str() << "\n";
    }
    return 0;
  }

 private:
  bool help_ = false;
  std::optional<std::string> data_;
  std::optional<std::string> search_;
  bool json_ = false;
  bool details_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeCatalogueCommand(const std::vector<std::string>& args) {
  return std::make_unique<CatalogueCommand>(args);
}

}  // namespace zor::cli

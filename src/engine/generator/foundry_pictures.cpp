/*
 * Draws a small picture for each usable foundry code of a font catalogue and writes those that
 * differ from what is on disk. The facts are gathered first, on the calling thread, from the
 * catalogue, the foundry registry and the licence callback. A pool of workers then takes them by
 * index from a shared atomic counter, each worker drawing with a rasteriser of its own. Text is
 * measured and drawn at the size last selected on the rasteriser, so the order of the Select calls
 * matters.
 */
#include "engine/generator/foundry_pictures.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/app/text_table.h"
#include "engine/core/bmp_file.h"
#include "engine/core/errors.h"
#include "engine/core/worker_pool.h"
#include "engine/database/database_layout.h"
#include "engine/database/font_entry.h"
#include "engine/database/picture_folders.h"
#include "engine/database/resolve_path.h"
#include "engine/generator/database_creation.h"
#include "engine/generator/generator_log.h"

namespace zor {

namespace {

constexpr int kMargin = 16;
constexpr int kNamePixels = 48;
// A name 2880 pixels wide at kNamePixels shrinks to just this (48 * 960 / 2880 = 16); wider ones
// shrink no further.
constexpr int kMinNamePixels = 16;
constexpr int kLinePixels = 22;
constexpr int kLineGap = 6;
constexpr int kMaxTextWidth = 960;

// Bytes from 0x80 up fail whether char is signed or not: as negative values they miss the lower
// bound, as positive ones the upper.
bool FileNameCode(const std::string& code) {
  if (code.empty() || code.front() == '.' || code.front() == ' ') return false;
  return std::all_of(code.begin(), code.end(), [](char c) { return c > ' ' && c < 0x7F && c != '/' && c != '\\'; });
}

// The rasteriser draws one byte a character, read as Latin-1.
std::string Latin1(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A bad lead byte, or a sequence cut short by the end of the string, costs one "?" and one
    // byte; the check also keeps the reads below within utf8.
    if (extra < 0 || (extra > 0 && i + std::size_t(extra) >= utf8.size())) {
      out += '?';
      ++i;
      continue;
    }
    // The mask drops the length bits of the lead byte. For C3 A9: C3 & 1F = 3, then (3 << 6) | 29
    // = E9, the Latin-1 byte.
    std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(utf8[i + std::size_t(k)]);
      ok = ok && (d & 0xC0) == 0x80;
      cp = (cp << 6) | (d & 0x3F);
    }
    out += ok && cp <= 0xFF ? static_cast<char>(cp) : '?';
    // After a broken sequence only its first byte is skipped, so a character starting right behind
    // it is still read. A well-formed one beyond Latin-1 is skipped whole and leaves a single "?".
    i += ok ? std::size_t(extra) + 1 : 1;
  }
  return out;
}

bool Select(IGlyphRasteriser& r, int pixels) {
  return r.SelectFont(kFoundryPictureFont, ' ', FontSize{FontSize::Kind::CellHeight, pixels});
}

// Words onto lines no wider than width; a single longer word stands alone.
std::vector<std::string> Wrapped(const std::string& text, IGlyphRasteriser& r, int width) {
  std::vector<std::string> lines;
  std::string line, word;
  // Ends the current word: it joins the line if the result still fits, else it starts a new one.
  // The empty-word test makes runs of blanks count as one.
  const auto place = [&] {
    if (word.empty()) return;
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && r.TextWidth(longer) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    word.clear();
  };
  for (char c : text) {
    if (c == ' ') place();
    else word += c;
  }
  place();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::vector<FoundryFacts> CollectFoundryFacts(const std::vector<TFontEntry>& catalogue,
                                              const TFoundryRegistry& foundries, const FontLicences& licences) {
  struct Foundry {
    int fonts = 0;
    std::set<std::string> licences;
  };
  std::map<std::string, Foundry> byOwnCode;
  // Maps each code in use to the foundry's own code, under which the counts are kept. With 3 fonts
  // under the own code and 2 under an overflow code, both codes get a fact saying 5.
  std::map<std::string, std::string> ownCodeOf;
  for (std::size_t n = 0; n < catalogue.size(); ++n) {
    const std::string code = WithoutTrailingBlanks(catalogue[n].Code);
    if (!FileNameCode(code)) continue;
    const std::string own = foundries.CodesOf(code).front();
    ownCodeOf[code] = own;
    Foundry& f = byOwnCode[own];
    ++f.fonts;
    // An empty callback is allowed; the licence lists then stay empty. The catalogue index serves
    // as the font number.
    if (licences)
      for (std::string& l : licences(static_cast<std::int32_t>(n)))
        if (!l.empty()) f.licences.insert(std::move(l));
  }
  std::vector<FoundryFacts> facts;
  // A second pass, because a count is final only after the whole catalogue has been read. The
  // map's order sorts the facts by code.
  for (const auto& [code, own] : ownCodeOf) {
    const Foundry& f = byOwnCode[own];
    const std::string name = foundries.NameOf(code);
    facts.push_back({code, name.empty() ? code : name, f.fonts, {f.licences.begin(), f.licences.end()}});
  }
  return facts;
}

MonoBitmap DrawFoundryPicture(const FoundryFacts& facts, IGlyphRasteriser& rasteriser) {
  const std::string name = Latin1(facts.name);
  if (!Select(rasteriser, kNamePixels)) return {};
  int namePixels = kNamePixels;
  const int nameWidth = rasteriser.TextWidth(name);
  if (nameWidth > kMaxTextWidth) {
    // Scales by the measured width: a name 1920 pixels wide is set at 48 * 960 / 1920 = 24.
    namePixels = std::max(kMinNamePixels, kNamePixels * kMaxTextWidth / nameWidth);
    if (!Select(rasteriser, namePixels)) return {};
  }
  // Measured again at the size finally chosen, while that size is still selected.
  const int drawnNameWidth = rasteriser.TextWidth(name);

  // From here to the name's drawing the small size stays selected; wrapping, measuring and drawing
  // the lines all depend on it.
  if (!Select(rasteriser, kLinePixels)) return {};
  std::vector<std::string> lines = {std::to_string(facts.fonts) + (facts.fonts == 1 ? " font" : " fonts") +
                                    " in this database"};
  if (!facts.licences.empty()) {
    std::string list = facts.licences.size() == 1 ? "Licence: " : "Licences: ";
    for (std::size_t i = 0; i < facts.licences.size(); ++i) list += (i ? ", " : "") + facts.licences[i];
    for (std::string& l : Wrapped(Latin1(list), rasteriser, kMaxTextWidth)) lines.push_back(std::move(l));
  }
  // The caps hold the picture to kMaxTextWidth plus margins even when the name or a single
  // unbreakable word is wider.
  int width = std::min(drawnNameWidth, kMaxTextWidth);
  for (const std::string& l : lines) width = std::max(width, std::min(rasteriser.TextWidth(l), kMaxTextWidth));

  // With a 48 pixel name and two lines: linesTop = 16 + 48 + 12 = 76 and height = 76 + 2 * 28 - 6
  // + 16 = 142. The last line has no gap below it, only the margin.
  const int linesTop = kMargin + namePixels + 2 * kLineGap;
  const int height = linesTop + int(lines.size()) * (kLinePixels + kLineGap) - kLineGap + kMargin;
  MonoBitmap picture(width + 2 * kMargin, height);
  for (std::size_t i = 0; i < lines.size(); ++i)
    rasteriser.DrawText(picture, kMargin, linesTop + int(i) * (kLinePixels + kLineGap), lines[i]);
  if (!Select(rasteriser, namePixels)) return {};
  rasteriser.DrawText(picture, kMargin, kMargin, name);
  // A rule under the name sets it apart from the figures.
  picture.fillRect(kMargin, linesTop - kLineGap - 1, kMargin + width, linesTop - kLineGap, true);
  return picture;
}

int UpdateFoundryPictures(const TDatabase& db, const TDatabaseWriteLock& held, IGlyphRasteriser& rasteriser,
                          const FontLicences& licences) {
  return UpdateFoundryPictures(db, held, std::vector<IGlyphRasteriser*>{&rasteriser}, licences);
}

int UpdateFoundryPictures(const TDatabase& db, const TDatabaseWriteLock& held,
                          const std::vector<IGlyphRasteriser*>& rasterisers, const FontLicences& licences) {
  RequireWriteLock(db, held);
  if (rasterisers.empty()) throw std::invalid_argument("UpdateFoundryPictures needs a rasteriser");
  const TFoundryRegistry foundries = TFoundryRegistry::Load(db.DataDirectory(), TextTable::Builtin());
  const std::vector<FoundryFacts> facts = CollectFoundryFacts(db.ReadFontEntries(), foundries, licences);
  if (facts.empty()) return 0;
  // Probed once before any thread starts, so that a missing font gives one log line and not one
  // for each picture.
  if (!Select(*rasterisers.front(), kNamePixels)) {
    AppendLogLine(db, std::string("Foundry pictures: no font \"") + kFoundryPictureFont + "\" to set them in");
    return 0;
  }
  // The names are found here, the folder read once; the pictures are drawn
  // and compared on every thread given a rasteriser.
  TPictureFolders folders(db);
  std::vector<std::string> paths;
  // paths runs parallel to facts: the workers use one index for both.
  for (const FoundryFacts& f : facts) paths.push_back(folders.Path(kTextFolderName, f.code + ".BMP"));
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(paths.front()).parent_path(), ec);
  std::atomic<std::size_t> next{0};
  std::atomic<int> written{0};
  // No more workers than rasterisers, since a worker's number picks its rasteriser, and no more
  // than there are pictures to draw.
  TWorkerPool pool(static_cast<int>(std::min(rasterisers.size(), facts.size())));
  pool.Run([&](int worker) {
    IGlyphRasteriser& rasteriser = *rasterisers[std::size_t(worker)];
    // The atomic increment hands each index to one worker only, so no two write the same path.
    for (std::size_t i; (i = next++) < facts.size();) {
      const MonoBitmap picture = DrawFoundryPicture(facts[i], rasteriser);
      // Empty when this worker's rasteriser could not select the font; only the first one was
      // probed above.
      if (picture.empty()) continue;
      try {
        if (FileExists(paths[i]) && ReadMonoBmp(paths[i]) == picture) continue;
      } catch (const ZorError&) {
        // An unreadable picture is replaced.
      }
      try {
        WriteMonoBmp(paths[i], picture);
      } catch (...) {
        next = facts.size();  // the first failure ends the others' work too
        throw;
      }
      ++written;
    }
  });
  return written;
}

}  // namespace zor

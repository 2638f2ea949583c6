#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/mono_bitmap.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/database/foundry_registry.h"
#include "engine/database/write_lock.h"
#include "engine/generator/rasteriser.h"

namespace zor {

// What a foundry's picture (TEXT/<CODE>.BMP, shown by "Type Foundry")
// tells: the foundry's name, its fonts in the database and their licences.
struct FoundryFacts {
  std::string code;
  std::string name;                   // the code itself when the foundry has no name
  int fonts = 0;                      // of the foundry, its overflow codes counted in
  std::vector<std::string> licences;  // sorted, each once; empty when none is known
  friend bool operator==(const FoundryFacts&, const FoundryFacts&) = default;
};

// The licences of a catalogued font by font number; none when unknown.
using FontLicences = std::function<std::vector<std::string>(std::int32_t font)>;

// The facts of every foundry code the catalogue uses, by code. The codes
// of one foundry (its own and its overflow codes) share one count and one
// set of licences. Codes that cannot name a file (blank, with a slash) are
// left out.
std::vector<FoundryFacts> CollectFoundryFacts(const std::vector<TFontEntry>& catalogue,
                                              const TFoundryRegistry& foundries, const FontLicences& licences);

// The face the pictures are set in: a Debian font that is always there.
inline constexpr const char* kFoundryPictureFont = "DejaVu Sans";

// The picture: the name large (smaller when long), under it "<n> fonts in
// this database" and the licences, wrapped; black on white, 1-bit, as wide
// as its longest line and the margins. Names are UTF-8; characters beyond
// Latin-1 show as "?". Empty when the rasteriser has no kFoundryPictureFont.
MonoBitmap DrawFoundryPicture(const FoundryFacts& facts, IGlyphRasteriser& rasteriser);

// Writes the picture of every foundry code of db's catalogue to
// TEXT/<CODE>.BMP, except where the file there holds that picture already,
// so a second run writes nothing; returns the number written. Without the
// picture font none is written and the generator's log says so. held must
// be db's write lock (else std::invalid_argument). Throws ZorError when a
// picture cannot be written.
int UpdateFoundryPictures(const TDatabase& db, const TDatabaseWriteLock& held, IGlyphRasteriser& rasteriser,
                          const FontLicences& licences = {});
// The same, drawing on as many threads as rasterisers are given (one each,
// none shared with another thread meanwhile); the first is asked whether
// it has the picture font. The files do not depend on their number.
int UpdateFoundryPictures(const TDatabase& db, const TDatabaseWriteLock& held,
                          const std::vector<IGlyphRasteriser*>& rasterisers, const FontLicences& licences = {});

}  // namespace zor

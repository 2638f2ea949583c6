#pragma once
#include <cstdint>
#include <functional>

#include "engine/database/database.h"
#include "engine/generator/pattern_generator.h"
#include "engine/generator/rasteriser.h"
#include "engine/recognition/proportions.h"

namespace zor {

// The generator's part of the proportions file: what each generated font's
// glyphs measure, written beside its patterns.

// The ink boxes of the computed characters at the generator's cell height,
// measured from the text cell's top; the cap height is that of "H" (or,
// without one, the mean of the flat capitals E, I, L, T present).
TFontProportions ProportionsOf(const ComputedFont& computed);

// Writes the font's record; false when it could not be written (the file
// only helps ordering near ties, so a generation goes on without it).
bool RecordFontProportions(const TDatabase& db, std::int32_t font, const ComputedFont& computed);

// Draws every catalogued font again and writes its record, so that a
// database made before the file existed gains it. Fonts the rasteriser does
// not have are left unknown. progress (may be empty) is told each font;
// returns the number of records written.
int RecordAllProportions(const TDatabase& db, IGlyphRasteriser& rasteriser,
                         const std::function<void(int done, int total)>& progress = {});

}  // namespace zor

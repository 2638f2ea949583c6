#pragma once
#include <string>

#include "engine/core/mono_bitmap.h"
#include "engine/database/font_entry.h"
#include "engine/generator/build_database.h"
#include "engine/generator/pattern_generator.h"
#include "engine/generator/rasteriser.h"

namespace zor {

// What rendering hands to the writer for one font of a build.
struct RenderedFont {
  bool ok = false;
  std::string reason;  // why the font is left out, when not ok
  ComputedFont patterns;
  MonoBitmap sample;
};

// The patterns and sample picture of one font, or why it cannot be built:
// not installed, lacking some of the 62 characters, or the failure a
// rendering step threw (one bad font must not end a build). Only running
// out of memory is thrown on (std::bad_alloc), rather than turning every
// later font into a rejection.
RenderedFont RenderFont(const TFontEntry& entry, IGlyphRasteriser& rasteriser);
// The same for a job: its face of a file when it names one, else its entry's
// font as the rasteriser finds it by name.
RenderedFont RenderFont(const FontJob& job, IGlyphRasteriser& rasteriser);

}  // namespace zor

#pragma once
#include <vector>

#include "engine/scan/disjoint_sets.h"
#include "engine/scan/ink_pieces.h"
#include "engine/scan/text_lines.h"

namespace zor {

// Within one text line, which ink blobs form one glyph (the rules listed at
// FindGlyphs). members are indices of blobs of the line; unions go into
// sets, which is indexed by blob.
void GroupLineBlobs(const TInkBlobs& ink, const std::vector<int>& members, const TTextLine& line,
                    double brokenGap, DisjointSets& sets);

}  // namespace zor

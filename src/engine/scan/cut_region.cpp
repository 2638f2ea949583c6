#include "engine/scan/cut_region.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <cstdint>
#include <vector>

namespace zor {

namespace {

using Word = MonoBitmap::Word;

// Row mask of the runs, shifted by -left, in a buffer of the result's words.
void MaskRow(std::span<const TRun> runs, int left, int width, std::vector<Word>& mask) {
  std::fill(mask.begin(), mask.end(), Word(0));
  for (const TRun& r : runs) {
    const int x1 = std::max(r.x1 - left, 0), x2 = std::min(r.x2 - left, width);
    if (x1 >= x2) continue;
    const int w1 = x1 >> 6, w2 = (x2 - 1) >> 6;
    const Word first = ~Word(0) << (x1 & 63);
    const Word last = ~Word(0) >> (63 - ((x2 - 1) & 63));
    if (w1 == w2) {
      mask[w1] |= first & last;
      continue;
    }
    mask[w1] |= first;
    for (int w = w1 + 1; w < w2; ++w) mask[w] = ~Word(0);
    mask[w2] |= last;
  }
}

}  // namespace

MonoBitmap CutRegion(const Picture& picture, const TRegion& region) {
  const TRect box = region.bounds();
  if (region.isEmpty()) return MonoBitmap();
  const std::int64_t w64 = std::int64_t(box.Right) - box.Left;
  const std::int64_t h64 = std::int64_t(box.Bottom) - box.Top;
  if (w64 > INT_MAX || h64 > INT_MAX) throw std::length_error("CutRegion: region too large");
  const int w = int(w64), h = int(h64);

  if (picture.isMonochrome()) {
    // The box copied word by word, then each row masked by its runs.
    MonoBitmap out = picture.mono().crop(box.Left, box.Top, box.Right, box.Bottom);
    std::vector<Word> mask(std::size_t(out.wordsPerRow()));
    std::size_t next = 0;  // next region row
    for (int j = 0; j < h; ++j) {
      Word* row = out.row(j);
      if (next < region.rowCount() && region.row(next).y == box.Top + j) {
        MaskRow(region.row(next).runs, box.Left, w, mask);
        for (int k = 0; k < out.wordsPerRow(); ++k) row[k] &= mask[k];
        ++next;
      } else {
        std::fill(row, row + out.wordsPerRow(), Word(0));
      }
    }
    return out;
  }

  // A colour picture has no packed rows: read only the pixels in the region.
  const ColourBitmap& src = picture.colour();
  MonoBitmap out(w, h);
  for (const TRegion::Row row : region) {
    if (row.y < 0 || row.y >= src.height()) continue;
    const Rgb* s = src.row(row.y);
    Word* d = out.row(row.y - box.Top);
    for (const TRun& r : row.runs) {
      const int x1 = std::max(r.x1, 0), x2 = std::min(r.x2, src.width());
      for (int x = x1; x < x2; ++x)
        if (IsExactlyBlack(s[x])) {
          const int i = x - box.Left;
          d[i >> 6] |= Word(1) << (i & 63);
        }
    }
  }
  return out;
}

}  // namespace zor

/*
 * Measures how badly marked page boxes fit a font's glyph sizes, and uses that to reorder the
 * leading entries of a conclusion. The reordering calls the measurement once per near tie whose
 * proportions the lookup supplies, and adds the weighted result to the entry's distance as a sort
 * key.
 */
#include "engine/recognition/proportions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zor {

std::optional<double> ProportionMismatch(const TFontProportions& font, std::span<const TMarkedBox> marked) {
  if (!font.known()) return std::nullopt;
  double cross = 0, own = 0;
  int n = 0;
  for (const TMarkedBox& m : marked) {
    if (m.ch < 0 || m.ch >= kCharCount) continue;
    const TGlyphProportion& g = font.glyphs[std::size_t(m.ch)];
    if (!g.present()) continue;
    cross += m.width * g.width + m.height * g.height();
    own += double(g.width) * g.width + double(g.height()) * g.height();
    ++n;
  }
  // Both sums must be positive, or the scale would be undefined, zero or negative.
  if (n < 2 || own <= 0 || cross <= 0) return std::nullopt;
  // Page pixels per font pixel. Glyphs of 100 x 200 and 50 x 100 marked as 10 x 20 and 5 x 10 give
  // 6250 / 62500 = 0.1, and nothing remains.
  const double scale = cross / own;
  double squares = 0;
  for (const TMarkedBox& m : marked) {
    if (m.ch < 0 || m.ch >= kCharCount) continue;
    const TGlyphProportion& g = font.glyphs[std::size_t(m.ch)];
    if (!g.present()) continue;
    const double dw = m.width - scale * g.width, dh = m.height - scale * g.height();
    squares += dw * dw + dh * dh;
  }
  // Each box used gave two differences, hence 2n.
  return std::sqrt(squares / (2.0 * n)) / (scale * font.capHeight);
}

bool OrderNearTiesByProportions(TConclusion& conclusion, const TProportionLookup& lookup,
                                std::span<const TMarkedBox> marked, const TProportionOrder& order) {
  const int count = std::clamp<int>(conclusion.Count, 0, int(conclusion.Entries.size()));
  if (count < 2) return false;
  const TConclusionEntry& best = conclusion.Entries[0];
  int end = 1;
  while (end < count && conclusion.Entries[std::size_t(end)].CharCount == best.CharCount &&
         conclusion.Entries[std::size_t(end)].Distance <= best.Distance + order.margin)
    ++end;
  if (end < 2) return false;

  struct Known {
    int place;
    double key;
    TConclusionEntry entry;
  };
  // Holds copies of the entries, since the slots are overwritten below.
  std::vector<Known> known;
  for (int k = 0; k < end; ++k) {
    const TConclusionEntry& e = conclusion.Entries[std::size_t(k)];
    const std::optional<TFontProportions> p = lookup ? lookup(e.Font) : std::nullopt;
    if (!p) continue;
    if (const std::optional<double> m = ProportionMismatch(*p, marked)) known.push_back({k, e.Distance + order.weight * *m, e});
  }
  if (known.size() < 2) return false;
  std::vector<Known> sorted = known;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Known& a, const Known& b) { return a.key < b.key; });
  bool changed = false;
  for (std::size_t i = 0; i < known.size(); ++i) {
    // Places were collected in ascending order, so the smallest key gets the foremost. With keys
    // 0.30 at place 0 and 0.25 at place 2, those two swap and place 1 stays.
    TConclusionEntry& slot = conclusion.Entries[std::size_t(known[i].place)];
    if (!(slot == sorted[i].entry)) changed = true;
    slot = sorted[i].entry;
  }
  return changed;
}

}  // namespace zor

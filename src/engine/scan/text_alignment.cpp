#include "engine/scan/text_alignment.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/scan/alignment_model.h"
#include "engine/scan/glyph_split.h"
#include "engine/scan/ink_pieces.h"

namespace zor {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr int kMaxPieces = 3;  // glyphs (pieces) per character
constexpr int kMaxChars = 6;   // characters per glyph (letters touching in a run)
constexpr double kMaxBonus = 18;  // the most OCR hints take off one step

// Steps of a move stored in one byte: 0 leaves a glyph out, 1 a character,
// 2 + (g - 1) * kMaxChars + (c - 1) names g glyphs by c characters.
constexpr std::uint8_t kSkipGlyph = 0, kSkipChar = 1, kNoMove = 255;

// The cells (i glyphs, j characters done) that an alignment considers:
// for each i, the characters j from low[i] to high[i].
struct Band {
  std::vector<int> low, high;
};

// Every cell, for a page of modest size.
Band FullBand(int G, int C) { return {std::vector<int>(std::size_t(G) + 1, 0), std::vector<int>(std::size_t(G) + 1, C)}; }

// A band about the diagonal wide enough for the difference in counts.
Band DiagonalBand(int G, int C) {
  const long long width = std::max(150, std::abs(G - C) + 100);
  Band b;
  for (int i = 0; i <= G; ++i) {
    const long long centre = (1LL * i * C) / std::max(1, G);
    b.low.push_back(int(std::max<long long>(0, centre - width)));
    b.high.push_back(int(std::min<long long>(C, centre + width)));
  }
  return b;
}

// A corridor of the given width about the cells a first alignment passed.
Band Corridor(const std::vector<TAlignStep>& steps, int G, int C, int width) {
  Band b{std::vector<int>(std::size_t(G) + 1, C), std::vector<int>(std::size_t(G) + 1, 0)};
  auto mark = [&](int i, int j) {
    b.low[std::size_t(i)] = std::min(b.low[std::size_t(i)], j);
    b.high[std::size_t(i)] = std::max(b.high[std::size_t(i)], j);
  };
  mark(0, 0);
  for (const TAlignStep& s : steps)
    for (int i = s.glyph; i <= s.glyph + s.glyphs; ++i)
      for (int j = s.character; j <= s.character + s.characters; ++j) mark(i, j);
  // Widen across, then down, so a step from row i - g reaches row i.
  std::vector<int> low = b.low, high = b.high;
  for (int i = 0; i <= G; ++i)
    for (int d = -width / 8; d <= width / 8; ++d) {
      const int k = i + d;
      if (k < 0 || k > G) continue;
      low[std::size_t(i)] = std::min(low[std::size_t(i)], b.low[std::size_t(k)]);
      high[std::size_t(i)] = std::max(high[std::size_t(i)], b.high[std::size_t(k)]);
    }
  for (int i = 0; i <= G; ++i) {
    b.low[std::size_t(i)] = std::max(0, low[std::size_t(i)] - width);
    b.high[std::size_t(i)] = std::min(C, high[std::size_t(i)] + width);
  }
  return b;
}

// The cheapest alignment within the band, with runs of at most maxPieces
// glyphs for one character and maxChars characters for one glyph.
std::vector<TAlignStep> Align(const AlignmentModel& model, const Band& band, int maxPieces, int maxChars) {
  const int G = model.glyphCount(), C = model.charCount();
  std::vector<std::size_t> rowStart(std::size_t(G) + 2, 0);
  for (int i = 0; i <= G; ++i)
    rowStart[std::size_t(i) + 1] =
        rowStart[std::size_t(i)] + std::size_t(std::max(0, band.high[std::size_t(i)] - band.low[std::size_t(i)] + 1));
  std::vector<std::uint8_t> move(rowStart[std::size_t(G) + 1], kNoMove);
  std::vector<std::vector<double>> cost(kMaxPieces + 1, std::vector<double>(std::size_t(C) + 1, kInfinity));
  auto row = [&](int i) -> std::vector<double>& { return cost[std::size_t(i % (kMaxPieces + 1))]; };
  auto inBand = [&](int i, int j) { return j >= band.low[std::size_t(i)] && j <= band.high[std::size_t(i)]; };
  auto cell = [&](int i, int j) -> std::uint8_t& {
    return move[rowStart[std::size_t(i)] + std::size_t(j - band.low[std::size_t(i)])];
  };

  for (int i = 0; i <= G; ++i) {
    std::vector<double>& here = row(i);
    std::fill(here.begin(), here.end(), kInfinity);
    for (int j = band.low[std::size_t(i)]; j <= band.high[std::size_t(i)]; ++j) {
      double best = kInfinity;
      std::uint8_t how = kNoMove;
      if (i == 0 && j == 0) best = 0;
      if (i > 0 && inBand(i - 1, j)) {
        const double v = row(i - 1)[std::size_t(j)] + model.skipGlyphCost(i - 1);
        if (v < best) best = v, how = kSkipGlyph;
      }
      if (j > 0 && inBand(i, j - 1)) {
        const double v = here[std::size_t(j - 1)] + model.skipCharCost();
        if (v < best) best = v, how = kSkipChar;
      }
      for (int g = 1; g <= maxPieces && g <= i; ++g)
        for (int c = 1; c <= maxChars && c <= j; ++c) {
          if (g > 1 && c > 1) continue;
          if (!inBand(i - g, j - c)) continue;
          const double before = row(i - g)[std::size_t(j - c)];
          // Hints can lower a step's cost below zero, by at most kMaxBonus.
          if (before == kInfinity || before - kMaxBonus >= best) continue;
          const double v = before + model.stepCost(i - g, g, j - c, c, best - before);
          if (v < best) best = v, how = std::uint8_t(2 + (g - 1) * kMaxChars + (c - 1));
        }
      here[std::size_t(j)] = best;
      cell(i, j) = how;
    }
  }

  std::vector<TAlignStep> steps;
  int i = G, j = C;
  while (i > 0 || j > 0) {
    const std::uint8_t how = cell(i, j);
    TAlignStep s;
    if (how == kSkipGlyph) {
      s = {i - 1, 1, j, 0, model.skipGlyphCost(i - 1)};
    } else if (how == kSkipChar) {
      s = {i, 0, j - 1, 1, model.skipCharCost()};
    } else {
      const int g = (how - 2) / kMaxChars + 1, c = (how - 2) % kMaxChars + 1;
      s = {i - g, g, j - c, c, model.stepCost(i - g, g, j - c, c)};
    }
    steps.push_back(s);
    i = s.glyph;
    j = s.character;
  }
  std::reverse(steps.begin(), steps.end());
  return steps;
}

}  // namespace

TTextAlignment AlignText(const TFoundGlyphs& found, std::string_view text, const TAlignmentOptions& options) {
  const std::vector<TTextChar> chars = TextChars(text);
  TTextAlignment out;
  for (const TTextChar& c : chars) out.chars.push_back({c.character, -1, 0, c.spaceBefore});

  AlignmentModel model(found, chars, options);
  const int G = model.glyphCount(), C = model.charCount();
  std::vector<TAlignStep> steps;
  if (1LL * (G + 1) * (C + 1) <= 1000000LL) {
    const Band all = FullBand(G, C);
    steps = Align(model, all, kMaxPieces, kMaxChars);
    model.refit(steps);
    steps = Align(model, all, kMaxPieces, kMaxChars);
  } else {
    // A large page: a rough alignment with short runs only over a wide
    // band finds the way; the full ones follow it in a corridor.
    steps = Align(model, DiagonalBand(G, C), 2, 2);
    steps = Align(model, Corridor(steps, G, C, 40), kMaxPieces, kMaxChars);
    model.refit(steps);
    steps = Align(model, Corridor(steps, G, C, 40), kMaxPieces, kMaxChars);
  }

  for (const TAlignStep& s : steps) {
    if (s.glyphs == 0) continue;
    const TSegmentedGlyph& first = found.glyphs[std::size_t(s.glyph)];
    if (s.characters == 0) {
      out.glyphs.push_back(first);
      out.glyphChar.push_back(-1);
      continue;
    }
    std::vector<TSegmentedGlyph> shown;
    if (s.glyphs > 1) {
      std::vector<TInkSpan> spans;
      bool cut = false;
      for (int k = s.glyph; k < s.glyph + s.glyphs; ++k) {
        const auto& g = found.glyphs[std::size_t(k)];
        spans.insert(spans.end(), g.spans.begin(), g.spans.end());
        cut = cut || g.cut;
      }
      shown.push_back(GlyphFromSpans(std::move(spans), first.line));
      shown.back().cut = cut;
    } else if (s.characters > 1) {
      shown = SplitGlyph(first, s.characters, model.expectedWidths(s.character, s.characters));
    } else {
      shown.push_back(first);
    }
    for (std::size_t k = 0; k < shown.size(); ++k) {
      const int ch = s.character + int(k);
      out.chars[std::size_t(ch)].glyph = int(out.glyphs.size());
      out.chars[std::size_t(ch)].cost = s.cost / double(s.characters);
      out.glyphs.push_back(std::move(shown[k]));
      out.glyphChar.push_back(ch);
      ++out.matched;
    }
  }
  return out;
}

}  // namespace zor

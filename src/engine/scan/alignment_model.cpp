/*
 * Prices how well the glyphs found in a scan fit the characters of a known text, lower being
 * better. The constructor measures gaps and widths and ties read hints to glyphs; stepCost then
 * prices matching a run of glyphs with a run of characters from shape, hints, word gaps, joins and
 * cuts, and skipGlyphCost prices leaving a glyph out. refit takes the steps of an alignment and
 * corrects the line and page scales, so that a further round of pricing fits this typeface better.
 * Sizes are measured in x-heights of the glyph's line.
 */
#include "engine/scan/alignment_model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/core/ascii.h"

namespace zor {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Scales the effect of hints: at full confidence a match lowers the cost by 3, a match but for
// case lowers it by 1.5, and a mismatch raises it by 1.5.
constexpr double kHintWeight = 3;
// One measure far off (a face whose 4 descends) costs at most this, so the
// others can still tell the character.
constexpr double kTermCap = 8;

int Width(const TRect& r) { return r.Right - r.Left; }
int Height(const TRect& r) { return r.Bottom - r.Top; }

TRect Union(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

// Takes its own copy because nth_element reorders it. For an even count it gives the upper middle
// value: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  const std::size_t mid = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(mid), v.end());
  return v[mid];
}

long long Intersection(const TRect& a, const TRect& b) {
  const long long w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  const long long h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}

// The gap width that parts letters from words: Otsu's split of the gaps
// between neighbouring glyphs of a line, when the gaps fall into two
// clearly different groups; else a usual word space.
double WordGap(std::vector<double> gaps) {
  constexpr double kUsual = 0.45;
  // Fewer than four gaps are too few to tell two groups apart.
  if (gaps.size() < 4) return kUsual;
  std::sort(gaps.begin(), gaps.end());
  const std::size_t n = gaps.size();
  std::vector<double> prefix(n + 1, 0);
  for (std::size_t k = 0; k < n; ++k) prefix[k + 1] = prefix[k] + gaps[k];
  double best = -1, split = kUsual, low = 0, high = 0;
  for (std::size_t k = 1; k < n; ++k) {
    const double m0 = prefix[k] / double(k), m1 = (prefix[n] - prefix[k]) / double(n - k);
    // The variance between the two groups, up to a constant factor that does not affect which
    // split wins. Gaps of 0.1, 0.1, 0.1, 0.7, 0.7 score highest at k = 3 and split at 0.4.
    const double v = double(k) * double(n - k) * (m1 - m0) * (m1 - m0);
    if (v > best) {
      best = v;
      split = 0.5 * (gaps[k - 1] + gaps[k]);
      low = m0;
      high = m1;
    }
  }
  // Any set of gaps has a best split, even one of equal gaps; group means less than 0.2 x-heights
  // apart do not count as letters against words.
  if (high - low < 0.2) return kUsual;
  return std::clamp(split, 0.25, 0.9);
}

// The white between two glyphs across: the least distance from a's ink
// to b's ink within rows both have ink in, so that the tail and the hook
// of an italic f, reaching under and over its neighbours, do not hide a
// blank. The gap of the boxes where they share no row.
int InkGap(const TSegmentedGlyph& a, const TSegmentedGlyph& b) {
  const int top = std::max(a.box.Top, b.box.Top), bottom = std::min(a.box.Bottom, b.box.Bottom);
  if (bottom <= top) return b.box.Left - a.box.Right;
  // INT_MIN and INT_MAX mark rows without ink. Such rows must be left out below, where subtracting
  // them would overflow.
  std::vector<int> right(std::size_t(bottom - top), INT_MIN), left(std::size_t(bottom - top), INT_MAX);
  for (const TInkSpan& s : a.spans)
    if (s.y >= top && s.y < bottom) right[std::size_t(s.y - top)] = std::max(right[std::size_t(s.y - top)], s.x2);
  for (const TInkSpan& s : b.spans)
    if (s.y >= top && s.y < bottom) left[std::size_t(s.y - top)] = std::min(left[std::size_t(s.y - top)], s.x1);
  // The result is negative when the ink of the two glyphs overlaps across in a shared row.
  int best = INT_MAX;
  for (std::size_t r = 0; r < right.size(); ++r)
    if (right[r] != INT_MIN && left[r] != INT_MAX) best = std::min(best, left[r] - right[r]);
  return best == INT_MAX ? b.box.Left - a.box.Right : best;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // Only single bytes are compared, so two accented letters in UTF-8 that differ in case count as
  // different.
  if (a.size() != 1 || b.size() != 1) return false;
  return AsciiLower(a[0]) == AsciiLower(b[0]);
}

}  // namespace

// Splits UTF-8 text into characters and drops the blanks, keeping each run of them as one
// spaceBefore flag on the character that follows. Leading blanks set no flag and trailing ones
// leave no trace: " a  b " gives a without and b with the flag.
std::vector<TTextChar> TextChars(std::string_view text) {
  std::vector<TTextChar> out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) len = 3;
    else if (c >= 0xF0 && c <= 0xF4) len = 4;
    // A sequence cut off by the end of the text, or one with a wrong following byte, is taken as a
    // single byte, so the loop moves on and the next character is read from its own start.
    if (i + len > text.size()) len = 1;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    const std::string ch(text.substr(i, len));
    i += len;
    if (ch == " " || ch == "\t" || ch == "\n" || ch == "\r" || ch == "\v" || ch == "\f" || ch == "\xC2\xA0") {
      blank = true;
      continue;
    }
    out.push_back({ch, UsualCharShape(ch), blank && !out.empty()});
    blank = false;
  }
  return out;
}

AlignmentModel::AlignmentModel(const TFoundGlyphs& found, const std::vector<TTextChar>& chars,
                               const TAlignmentOptions& options)
    : glyphs_(found.glyphs), lines_(found.lines), chars_(chars), options_(options) {
  xHeightFix_.assign(lines_.size(), 1.0);
  wordGap_.assign(lines_.size(), 0.45);
  std::vector<std::vector<double>> gaps(lines_.size());
  inkGap_.assign(glyphs_.size(), 0);
  // The columns covered by ink, in x-heights: pieces of one letter cover
  // its columns once, so a page in fragments measures as whole.
  double covered = 0;
  {
    // The end before the start makes the first flush add nothing.
    int start = 0, end = -1;
    double xh = 1;
    auto flush = [&] { covered += std::max(0, end - start) / xh; };
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
      const int l = glyphs_[i].line;
      const double lineXh = std::max(1.0, lines_[std::size_t(l)].xHeight);
      const TRect& b = glyphs_[i].box;
      if (i > 0 && glyphs_[i - 1].line == l) {
        inkGap_[i] = InkGap(glyphs_[i - 1], glyphs_[i]);
        gaps[std::size_t(l)].push_back(inkGap_[i] / lineXh);
        // A box that overlaps or touches the run widens it instead of starting a new one: boxes
        // 0..10 and 8..20 cover 20 columns, which is 2 at an x-height of 10. The ink gap has been
        // recorded already, as word gaps need every neighbouring pair.
        if (b.Left <= end) {
          end = std::max(end, b.Right);
          continue;
        }
      }
      flush();
      start = b.Left;
      end = b.Right;
      xh = lineXh;
    }
    flush();
  }
  for (std::size_t l = 0; l < lines_.size(); ++l) wordGap_[l] = WordGap(gaps[l]);
  double usual = 0;
  for (const TTextChar& c : chars_) usual += c.shape ? c.shape->width : 0.9;
  // Covered 45 against a usual 50 gives 0.9. The clamp keeps a text that does not match the page
  // from distorting the start, and refit later replaces this value by measured ones.
  const double scale = usual > 0 && covered > 0 ? std::clamp(covered / usual, 0.5, 2.0) : 1.0;
  widthScale_.assign(lines_.size(), scale);
  prepareChars();

  symbolsOf_.resize(glyphs_.size());
  for (std::size_t s = 0; s < options_.symbols.size(); ++s) {
    const TRect& b = options_.symbols[s].box;
    if (b.isEmptyBox()) continue;
    long long best = 0;
    int host = -1;
    // Each hint goes to the one glyph its box overlaps most; on a tie the earlier glyph keeps it.
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
      const long long a = Intersection(b, glyphs_[i].box);
      if (a > best) {
        best = a;
        host = int(i);
      }
    }
    const long long area = std::min<long long>(1LL * Width(b) * Height(b),
                                               host < 0 ? 0 : 1LL * Width(glyphs_[std::size_t(host)].box) *
                                                                  Height(glyphs_[std::size_t(host)].box));
    // The overlap must reach three tenths of the smaller box: 40 of 100 passes, 20 does not.
    // Measuring against the smaller box lets several small hints share one wide glyph of touching
    // letters.
    if (host >= 0 && 10 * best >= 3 * area) symbolsOf_[std::size_t(host)].push_back(int(s));
  }
  // hintCost pairs the hints with the characters by position, so they have to run from left to
  // right.
  for (auto& list : symbolsOf_)
    std::sort(list.begin(), list.end(),
              [&](int a, int b) { return options_.symbols[std::size_t(a)].box.Left < options_.symbols[std::size_t(b)].box.Left; });
}

// Measures a box from the baseline under its middle, upwards positive. With an x-height of 20 and
// the baseline at 100, a box from 80 to 105 has top 1 and bottom -0.25.
AlignmentModel::Features AlignmentModel::features(const TRect& box, int line) const {
  const TTextLine& l = lines_[std::size_t(line)];
  Features f;
  f.xHeight = std::max(1.0, l.xHeight * xHeightFix_[std::size_t(line)]);
  const double base = l.BaselineAt(0.5 * (box.Left + box.Right));
  f.width = Width(box) / f.xHeight;
  f.top = (base - box.Top) / f.xHeight;
  f.bottom = (base - box.Bottom) / f.xHeight;
  return f;
}

double AlignmentModel::expectedTop(const TCharShape& s) const {
  // Only the part above the x-height is stretched: a top of 1.4 with ascender_ at 1.2 becomes
  // 1.48. Letters up to 1.15 keep their top, as the x-height alone sets it.
  return s.top > 1.15 ? 1 + (s.top - 1) * ascender_ : s.top;
}
double AlignmentModel::expectedBottom(const TCharShape& s) const {
  return s.bottom < -0.15 ? s.bottom * descender_ : s.bottom;
}

double AlignmentModel::skipGlyphCost(int glyph) const {
  const TRect& b = glyphs_[std::size_t(glyph)].box;
  const double xh = std::max(1.0, lines_[std::size_t(glyphs_[std::size_t(glyph)].line)].xHeight);
  // Dust and stray marks are cheaper to leave out than letters.
  const bool small = Width(b) < 0.4 * xh && Height(b) < 0.4 * xh;
  return options_.skipGlyphCost * (small ? 0.6 : 1.0);
}

// Caches the expected measures per character. The tops and bottoms contain ascender_ and
// descender_, so this must run again whenever either changes.
void AlignmentModel::prepareChars() {
  expected_.assign(chars_.size(), Expected{});
  for (std::size_t k = 0; k < chars_.size(); ++k) {
    const TCharShape* s = chars_[k].shape;
    Expected& e = expected_[k];
    if (!s) {
      e.width = 0.9;
      // A character of unknown shape gets a wide tolerance, so its width says little about the
      // match.
      e.widthVariance = 0.8 * 0.8;
      continue;
    }
    e.known = true;
    e.width = s->width;
    e.top = expectedTop(*s);
    e.bottom = expectedBottom(*s);
    // A basic tolerance and the shape's own spread are added as variances, so a shape with zero
    // spread still has a divisor above zero.
    e.widthVariance = 0.18 * 0.18 + s->widthSpread * s->widthSpread;
    e.topVariance = 0.12 * 0.12 + s->topSpread * s->topSpread;
    e.bottomVariance = 0.1 * 0.1 + s->bottomSpread * s->bottomSpread;
  }
}

// Compares one box with c characters set side by side: their widths add up, while the highest top
// and the lowest bottom, each with its own variance, stand for the group.
double AlignmentModel::shapeCost(const Features& f, int line, int j, int c) const {
  double width = 0, top = -1e9, bottom = 1e9;
  double widthVariance = 0, topVariance = 0, bottomVariance = 0;
  bool known = true;
  for (int k = j; k < j + c; ++k) {
    const Expected& e = expected_[std::size_t(k)];
    width += e.width;
    widthVariance = std::max(widthVariance, e.widthVariance);
    if (!e.known) {
      known = false;
      continue;
    }
    if (e.top > top) top = e.top, topVariance = e.topVariance;
    if (e.bottom < bottom) bottom = e.bottom, bottomVariance = e.bottomVariance;
  }
  // Each join between two characters adds 0.08 for the space between them.
  width = width * widthScale_[std::size_t(line)] + 0.08 * (c - 1);
  // One pixel of binarisation noise matters more on small type.
  const double pixel = 1.0 / f.xHeight;
  // Noise of 1.2 pixels, squared. At an x-height of 10 it is 0.0144, as much as the basic
  // tolerance of a top; at 40 it is 0.0009 and hardly counts.
  const double noise = 1.44 * pixel * pixel;
  // Added to both widths, this keeps the logarithm finite for a box of no width and softens the
  // ratio for thin characters, where one pixel is a large share.
  const double smooth = 0.1 + pixel;
  const double dw = std::log((f.width + smooth) / (width + smooth));
  double cost = std::min(kTermCap, dw * dw / widthVariance);
  // Without a known shape top and bottom cannot be compared; a flat 1 takes their place, so an
  // unknown character does not look better than a known one that fits fairly well.
  if (!known) return cost + 1.0;
  const double dt = f.top - top, db = f.bottom - bottom;
  cost += std::min(kTermCap, dt * dt / (topVariance + noise)) + std::min(kTermCap, db * db / (bottomVariance + noise));
  return cost;
}

double AlignmentModel::hintCost(int i, int g, int j, int c) const {
  if (options_.symbols.empty()) return 0;
  std::vector<int> symbols;
  for (int k = i; k < i + g; ++k)
    symbols.insert(symbols.end(), symbolsOf_[std::size_t(k)].begin(), symbolsOf_[std::size_t(k)].end());
  if (symbols.empty()) return 0;
  double mean = 0;
  for (int s : symbols) mean += std::clamp(options_.symbols[std::size_t(s)].confidence, 0.0, 1.0);
  mean /= double(symbols.size());
  // With unequal counts the pairing is unclear, so only the difference is charged: two hints of
  // mean confidence 0.8 for one character cost 1.2.
  if (int(symbols.size()) != c) return 0.5 * kHintWeight * mean * std::abs(int(symbols.size()) - c);
  double cost = 0;
  for (int k = 0; k < c; ++k) {
    const TReadHint& s = options_.symbols[std::size_t(symbols[std::size_t(k)])];
    const double conf = std::clamp(s.confidence, 0.0, 1.0);
    const std::string& ch = chars_[std::size_t(j + k)].character;
    if (s.character == ch) cost -= kHintWeight * conf;
    else if (SameIgnoringCase(s.character, ch)) cost -= 0.5 * kHintWeight * conf;
    else cost += 0.5 * kHintWeight * conf;
  }
  return cost;
}

// Prices the place before glyph i and character j, where a wide gap should meet a blank in the
// text and a narrow one should not. At the start of either there is no gap to judge.
double AlignmentModel::gapCost(int i, int j) const {
  if (i == 0 || j == 0) return 0;
  const TSegmentedGlyph& a = glyphs_[std::size_t(i - 1)];
  const TSegmentedGlyph& b = glyphs_[std::size_t(i)];
  const bool blank = chars_[std::size_t(j)].spaceBefore;
  if (a.line != b.line) return blank ? 0 : 0.5;  // a word broken at the line's end, or a blank lost
  const double xh = std::max(1.0, lines_[std::size_t(a.line)].xHeight * xHeightFix_[std::size_t(a.line)]);
  const double gap = inkGap_[std::size_t(i)] / xh;
  const double theta = wordGap_[std::size_t(a.line)];
  constexpr double kWeight = 2.5;
  // The cost rises evenly and is full at half the threshold away: with theta 0.4, a blank in the
  // text costs 1.25 at a gap of 0.3 and 2.5 at 0.2 or less.
  if (blank && gap < theta) return kWeight * std::min(1.0, (theta - gap) / (0.5 * theta));
  if (!blank && gap > theta) return kWeight * std::min(1.0, (gap - theta) / (0.5 * theta));
  return 0;
}

// These widths leave out widthScale_, which keeps the results cached by cuts valid after a refit.
std::vector<double> AlignmentModel::expectedWidths(int j, int c) const {
  std::vector<double> w;
  for (int k = j; k < j + c; ++k) {
    const TCharShape* s = chars_[std::size_t(k)].shape;
    w.push_back(s ? std::max(0.1, s->width) : 0.9);
  }
  return w;
}

AlignmentModel::CutCost AlignmentModel::cuts(int glyph, int j, int c) const {
  // The character count has the lowest three bits and must stay below 8, or it would run into j; j
  // has the next 32 bits and the glyph those above.
  const std::uint64_t key = (std::uint64_t(std::uint32_t(glyph)) << 35) | (std::uint64_t(std::uint32_t(j)) << 3) |
                            std::uint64_t(c);
  auto it = cutCache_.find(key);
  if (it != cutCache_.end()) return it->second;
  // Columns depend on the glyph alone, so they are measured once and shared by all starts and
  // counts tried on it.
  auto columns = columnCache_.find(glyph);
  if (columns == columnCache_.end())
    columns = columnCache_.emplace(glyph, MeasureGlyphColumns(glyphs_[std::size_t(glyph)])).first;
  const std::vector<double> w = expectedWidths(j, c);
  const TGlyphCuts cut = FindGlyphCuts(columns->second, c, w);
  const CutCost out{cut.possible, cut.cost};
  cutCache_.emplace(key, out);
  return out;
}

// Prices matching g glyphs from i with c characters from j; both counts must be at least 1.
// Infinity means the step is ruled out or, for several characters, already dearer than bound, so
// such a result holds for that bound only.
double AlignmentModel::stepCost(int i, int g, int j, int c, double bound) const {
  const int line = glyphs_[std::size_t(i)].line;
  TRect box = glyphs_[std::size_t(i)].box;
  double joins = 0;
  for (int k = i + 1; k < i + g; ++k) {
    const TSegmentedGlyph& next = glyphs_[std::size_t(k)];
    // Pieces of one character cannot lie on different lines.
    if (next.line != line) return kInfinity;
    const double xh = std::max(1.0, lines_[std::size_t(line)].xHeight * xHeightFix_[std::size_t(line)]);
    const double gap = (next.box.Left - box.Right) / xh;
    // Pieces of one character overlap or nearly touch.
    joins += 1.0 + 10.0 * std::max(0.0, gap - 0.05);
    box = Union(box, next.box);
  }
  double cost = shapeCost(features(box, line), line, j, c) + joins + hintCost(i, g, j, c) + gapCost(i, j);
  if (c > 1) {
    cost += 1.5 * (c - 1);
    // Stops before the column measurement, the costly part, when the cost so far already exceeds
    // the bound.
    if (cost > bound) return kInfinity;  // cut costs are never negative
    const CutCost cut = cuts(i, j, c);
    if (!cut.possible) return kInfinity;
    cost += 0.5 * cut.cost;
  }
  return cost;
}

// Learns the typeface's proportions from an alignment of the same glyphs and characters. The
// x-height comes first because features divides by it, and the ratios for ascenders, descenders
// and widths below must use the corrected value.
void AlignmentModel::refit(const std::vector<TAlignStep>& steps) {
  auto single = [&](const TAlignStep& s) {
    // The shape must exist, as both loops below dereference it after this test.
    return s.glyphs == 1 && s.characters == 1 && chars_[std::size_t(s.character)].shape;
  };
  // The x-height of each line from the letters without ascender or descender.
  std::vector<std::vector<double>> ratios(lines_.size());
  for (const TAlignStep& s : steps) {
    if (!single(s)) continue;
    const TCharShape& shape = *chars_[std::size_t(s.character)].shape;
    // Also leaves out marks less than 0.9 high, such as dots and hyphens, whose height says little
    // about the x-height.
    if (shape.top > 1.1 || shape.bottom < -0.1 || shape.top - shape.bottom < 0.9) continue;
    const int line = glyphs_[std::size_t(s.glyph)].line;
    const Features f = features(glyphs_[std::size_t(s.glyph)].box, line);
    ratios[std::size_t(line)].push_back((f.top - f.bottom) / (shape.top - shape.bottom));
  }
  // The ratios were measured with the present correction, so the new one multiplies it: a median
  // of 1.2 turns 1 into 1.2, and a median of 1 then changes nothing. Lines with fewer than three
  // such letters keep theirs.
  for (std::size_t l = 0; l < lines_.size(); ++l)
    if (ratios[l].size() >= 3) xHeightFix_[l] *= std::clamp(Median(ratios[l]), 0.6, 1.7);

  std::vector<double> up, down, all;
  std::vector<std::vector<double>> widths(lines_.size());
  for (const TAlignStep& s : steps) {
    if (!single(s)) continue;
    const TCharShape& shape = *chars_[std::size_t(s.character)].shape;
    const int line = glyphs_[std::size_t(s.glyph)].line;
    const Features f = features(glyphs_[std::size_t(s.glyph)].box, line);
    // Measured against the plain shape, so ascender_ is replaced, not multiplied: a top of 1.5
    // where 1.4 is usual gives 0.5 / 0.4 = 1.25. The limit of 1.3 keeps the divisor well away from
    // zero.
    if (shape.top >= 1.3 && shape.bottom > -0.1) up.push_back((f.top - 1) / (shape.top - 1));
    if (shape.bottom <= -0.3) down.push_back(f.bottom / shape.bottom);
    if (shape.width >= 0.5) {
      widths[std::size_t(line)].push_back(f.width / shape.width);
      all.push_back(f.width / shape.width);
    }
  }
  if (up.size() >= 3) ascender_ = std::clamp(Median(up), 0.6, 1.8);
  if (down.size() >= 3) descender_ = std::clamp(Median(down), 0.6, 1.8);
  // A line with fewer than five usable widths takes the page's median; when the page has fewer
  // than three, the first line's present scale serves.
  const double page = all.size() >= 3 ? std::clamp(Median(all), 0.5, 2.0) : widthScale_.empty() ? 1.0 : widthScale_[0];
  for (std::size_t l = 0; l < lines_.size(); ++l)
    widthScale_[l] = widths[l].size() >= 5 ? std::clamp(Median(widths[l]), 0.5, 2.0) : page;
  // The expected tops and bottoms still hold the old ascender_ and descender_ until this runs.
  prepareChars();
}

}  // namespace zor

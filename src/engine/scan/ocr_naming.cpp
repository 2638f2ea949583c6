#include "engine/scan/ocr_naming.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <limits>
#include <map>
#include <thread>

#include "engine/core/char_index.h"
#include "engine/core/errors.h"

namespace zor {
namespace {

// Alignment costs. A pairing costs 1 - (overlap / union) of the two spans
// along the line; leaving a glyph or a symbol over costs more than a poor
// pairing, so that rough symbol boxes still pair in order; one symbol over
// several glyphs (or the reverse) pays extra, so that a word read with as
// many symbols as it has glyphs pairs them one by one.
constexpr double kLeaveOver = 0.75;
constexpr double kUneven = 0.3;
constexpr int kMostPerSide = 3;
constexpr double kNoPair = std::numeric_limits<double>::infinity();
// A symbol names its glyph only when their spans along the line overlap by
// at least this share of their union.
constexpr double kMinOverlap = 0.5;
// ... and when the glyph is at least this share of the symbol's height: no
// letter or digit is smaller beside the ascenders and descenders of its
// word, while specks of a noisy page, which the reader reads as letters of
// their own, and pieces of letters broken apart are.
constexpr double kMinHeightShare = 0.45;

struct Span {
  int x1 = 0;
  int x2 = 0;
};

double PairCost(Span a, Span b) {
  const int inter = std::min(a.x2, b.x2) - std::max(a.x1, b.x1);
  if (inter <= 0) return kNoPair;
  const int uni = std::max(a.x2, b.x2) - std::min(a.x1, b.x1);
  return 1.0 - double(inter) / double(uni);
}

Span Join(const std::vector<Span>& spans, int from, int count) {
  Span s = spans[from];
  for (int k = from + 1; k < from + count; ++k) {
    s.x1 = std::min(s.x1, spans[k].x1);
    s.x2 = std::max(s.x2, spans[k].x2);
  }
  return s;
}

// One step of the alignment: glyphs [g, g + glyphs) with symbols [s, s + symbols).
struct Step {
  int glyphs = 0;
  int symbols = 0;
};

// The cheapest alignment of glyph spans with symbol spans, both in order
// along the line, as steps from the start.
std::vector<Step> Align(const std::vector<Span>& g, const std::vector<Span>& s) {
  const int n = int(g.size()), m = int(s.size());
  std::vector<double> cost(std::size_t(n + 1) * (m + 1), kNoPair);
  std::vector<Step> from(cost.size());
  auto at = [m](int i, int j) { return std::size_t(i) * (m + 1) + j; };
  cost[at(0, 0)] = 0;
  auto relax = [&](int i, int j, int di, int dj, double c) {
    if (i + di > n || j + dj > m || c == kNoPair) return;
    const double total = cost[at(i, j)] + c;
    if (total < cost[at(i + di, j + dj)]) {
      cost[at(i + di, j + dj)] = total;
      from[at(i + di, j + dj)] = {di, dj};
    }
  };
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= m; ++j) {
      if (cost[at(i, j)] == kNoPair) continue;
      relax(i, j, 1, 0, kLeaveOver);
      relax(i, j, 0, 1, kLeaveOver);
      if (i < n && j < m) relax(i, j, 1, 1, PairCost(g[i], s[j]));
      for (int k = 2; k <= kMostPerSide; ++k) {
        if (i + k <= n && j < m) relax(i, j, k, 1, PairCost(Join(g, i, k), s[j]) + kUneven);
        if (i < n && j + k <= m) relax(i, j, 1, k, PairCost(g[i], Join(s, j, k)) + kUneven);
      }
    }
  std::vector<Step> steps;
  for (int i = n, j = m; i > 0 || j > 0;) {
    const Step st = from[at(i, j)];
    steps.push_back(st);
    i -= st.glyphs;
    j -= st.symbols;
  }
  std::reverse(steps.begin(), steps.end());
  return steps;
}

int CentreX(const TRect& r) { return (r.Left + r.Right) / 2; }
int CentreY(const TRect& r) { return (r.Top + r.Bottom) / 2; }

TRect Union(const TRect& a, const TRect& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

long long OverlapArea(const TRect& a, const TRect& b) {
  const long long w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
  const long long h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
  return w > 0 && h > 0 ? w * h : 0;
}

// The name a reading gives its glyph, or 0.
char NameOf(const TGlyphReading& r, float minConfidence) {
  if (r.fit != TOcrFit::Single || r.confidence < minConfidence || r.text.size() != 1) return 0;
  return CharIndex(r.text[0]) >= 0 ? r.text[0] : 0;
}

}  // namespace

std::vector<TGlyphReading> MatchOcrSymbols(const std::vector<TSegmentedGlyph>& glyphs,
                                           const std::vector<int>& indices,
                                           const std::vector<TOcrSymbol>& symbols,
                                           float minConfidence) {
  std::vector<TGlyphReading> out(indices.size());
  for (std::size_t k = 0; k < indices.size(); ++k) {
    out[k].glyph = indices[k];
    out[k].box = glyphs[std::size_t(indices[k])].box;
  }
  // The words: runs of symbols with one word number, and their boxes.
  struct Word {
    int first = 0;
    int count = 0;
    TRect box;
    std::vector<int> members;  // positions in out
  };
  std::vector<Word> words;
  for (int k = 0; k < int(symbols.size()); ++k) {
    if (words.empty() || symbols[std::size_t(k)].word != symbols[std::size_t(k - 1)].word)
      words.push_back({k, 0, symbols[std::size_t(k)].box, {}});
    Word& w = words.back();
    ++w.count;
    w.box = Union(w.box, symbols[std::size_t(k)].box);
  }
  // Each glyph joins the word whose box holds its centre and overlaps it most.
  for (int k = 0; k < int(out.size()); ++k) {
    const TRect& b = out[std::size_t(k)].box;
    int best = -1;
    long long bestArea = 0;
    for (int w = 0; w < int(words.size()); ++w) {
      const TRect& wb = words[std::size_t(w)].box;
      if (CentreX(b) < wb.Left || CentreX(b) >= wb.Right || CentreY(b) < wb.Top || CentreY(b) >= wb.Bottom)
        continue;
      const long long area = OverlapArea(b, wb);
      if (area > bestArea) best = w, bestArea = area;
    }
    if (best >= 0) words[std::size_t(best)].members.push_back(k);
  }
  for (Word& w : words) {
    if (w.members.empty()) continue;
    std::stable_sort(w.members.begin(), w.members.end(), [&](int a, int b) {
      return CentreX(out[std::size_t(a)].box) < CentreX(out[std::size_t(b)].box);
    });
    std::vector<Span> g, s;
    for (int m : w.members) g.push_back({out[std::size_t(m)].box.Left, out[std::size_t(m)].box.Right});
    for (int k = w.first; k < w.first + w.count; ++k)
      s.push_back({symbols[std::size_t(k)].box.Left, symbols[std::size_t(k)].box.Right});
    // The reader places its symbols on its own ink pieces in order; where it
    // has fewer pieces than characters (a ligature, touching letters) it
    // gives the later characters the boxes of their neighbours. So only a
    // word with as many glyphs as symbols is named, one by one in order,
    // and only where symbol and glyph also cover the same span.
    const bool even = g.size() == s.size();
    const std::vector<Step> steps = even ? std::vector<Step>(g.size(), Step{1, 1}) : Align(g, s);
    int gi = 0, si = w.first;
    for (const Step& st : steps) {
      if (st.glyphs > 0 && st.symbols > 0) {
        std::string text;
        float conf = 100;
        for (int k = si; k < si + st.symbols; ++k) {
          text += symbols[std::size_t(k)].text;
          conf = std::min(conf, symbols[std::size_t(k)].confidence);
        }
        const TOcrFit fit = st.glyphs > 1 ? TOcrFit::Broken
                            : st.symbols > 1 ? TOcrFit::Merged
                                             : TOcrFit::Single;
        for (int k = gi; k < gi + st.glyphs; ++k) {
          TGlyphReading& r = out[std::size_t(w.members[std::size_t(k)])];
          r.text = text;
          r.confidence = conf;
          r.fit = fit;
          const TRect& sb = symbols[std::size_t(si)].box;
          const bool same = PairCost(g[std::size_t(k)], s[std::size_t(si - w.first)]) <= 1 - kMinOverlap &&
                            r.box.Bottom - r.box.Top >= kMinHeightShare * (sb.Bottom - sb.Top);
          r.name = even && same ? NameOf(r, minConfidence) : 0;
        }
      }
      gi += st.glyphs;
      si += st.symbols;
    }
  }
  return out;
}

namespace {

// A few text lines handed to the reader at once, and their glyphs.
struct Band {
  TRect rect;
  std::vector<int> glyphs;
};

// A line whose middle glyph is lower than this share of the middle line's
// (weighed by ink) is a "line" of specks, as noise on a poor scan gives: no
// text to read.
constexpr double kSpeckLine = 0.4;
// A glyph names nothing when lower than this share of its line's middle
// glyph, or than kLeastHeight pixels: the reader reads specks as letters.
constexpr double kSmallShare = 0.4;
constexpr int kLeastHeight = 5;
// ... or when higher than this many times that glyph: ink of two lines (a
// descender touching the ascender below), whatever the reader read there.
constexpr double kLargeShare = 2.2;

int Median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The bands of the page's glyphs (those inside the area), from the top,
// and for every glyph the height of its line's middle glyph (0 for glyphs
// not read).
std::vector<Band> Bands(TOcrPage page, const std::vector<TSegmentedGlyph>& glyphs,
                        const TOcrNamingOptions& options, int& lineCount, std::vector<int>& lineHeight) {
  TRect limit{0, 0, page.width(), page.height()};
  if (options.area) {
    const TRect& a = *options.area;
    limit = {std::max(limit.Left, a.Left), std::max(limit.Top, a.Top), std::min(limit.Right, a.Right),
             std::min(limit.Bottom, a.Bottom)};
  }
  std::map<int, std::vector<int>> byLine;
  for (int k = 0; k < int(glyphs.size()); ++k) {
    const TRect& b = glyphs[std::size_t(k)].box;
    if (CentreX(b) < limit.Left || CentreX(b) >= limit.Right || CentreY(b) < limit.Top ||
        CentreY(b) >= limit.Bottom)
      continue;
    byLine[glyphs[std::size_t(k)].line].push_back(k);
  }
  std::map<int, int> middle;  // line -> height of its middle glyph
  for (const auto& [number, members] : byLine) {
    std::vector<int> h;
    for (int g : members) h.push_back(glyphs[std::size_t(g)].box.Bottom - glyphs[std::size_t(g)].box.Top);
    middle[number] = Median(std::move(h));
  }
  // The middle line by area of ink boxes: on a noisy page lines of specks
  // can outnumber the lines of text many times, but not outweigh them.
  std::vector<std::pair<int, long long>> weighted;  // (middle height, area of the line's boxes)
  long long total = 0;
  for (const auto& [number, members] : byLine) {
    long long area = 0;
    for (int g : members) {
      const TRect& b = glyphs[std::size_t(g)].box;
      area += (long long)(b.Right - b.Left) * (b.Bottom - b.Top);
    }
    weighted.push_back({middle[number], area});
    total += area;
  }
  std::sort(weighted.begin(), weighted.end());
  int middleLine = 0;
  for (long long sum = 0; const auto& [h, area] : weighted) {
    middleLine = h;
    if ((sum += area) * 2 >= total) break;
  }
  lineHeight.assign(glyphs.size(), 0);
  std::vector<Band> lines;
  for (auto& [number, members] : byLine) {
    if (middle[number] < kSpeckLine * middleLine) continue;
    for (int g : members) lineHeight[std::size_t(g)] = middle[number];
    Band l{glyphs[std::size_t(members[0])].box, std::move(members)};
    for (int g : l.glyphs) l.rect = Union(l.rect, glyphs[std::size_t(g)].box);
    lines.push_back(std::move(l));
  }
  lineCount = int(lines.size());
  const int perRead = std::max(1, options.linesPerRead);
  std::vector<Band> bands;
  for (int first = 0; first < int(lines.size()); first += perRead) {
    const int last = std::min(int(lines.size()), first + perRead) - 1;
    Band band = lines[std::size_t(first)];
    for (int l = first + 1; l <= last; ++l) {
      band.rect = Union(band.rect, lines[std::size_t(l)].rect);
      band.glyphs.insert(band.glyphs.end(), lines[std::size_t(l)].glyphs.begin(),
                         lines[std::size_t(l)].glyphs.end());
    }
    // A margin of paper around the lines, as the reader expects, but not
    // into the neighbouring lines, whose ascenders and descenders it would
    // read as characters of their own.
    const TRect box = band.rect;
    const int pad = std::max(4, (lines[std::size_t(first)].rect.Bottom - lines[std::size_t(first)].rect.Top) / 2);
    TRect r{box.Left - pad, box.Top - pad, box.Right + pad, box.Bottom + pad};
    if (first > 0) r.Top = std::max(r.Top, std::min(box.Top, lines[std::size_t(first - 1)].rect.Bottom));
    if (last + 1 < int(lines.size()))
      r.Bottom = std::min(r.Bottom, std::max(box.Bottom, lines[std::size_t(last + 1)].rect.Top));
    band.rect = {std::max(r.Left, limit.Left), std::max(r.Top, limit.Top), std::min(r.Right, limit.Right),
                 std::min(r.Bottom, limit.Bottom)};
    bands.push_back(std::move(band));
  }
  return bands;
}

// Reads bands [first, first + count) at once, band first + k with reader k
// on a thread of its own (reader 0 on this one). A reader gets the page
// before its first read, on its thread, as the copy costs time too.
void ReadBands(const std::vector<IOcrReader*>& readers, std::vector<bool>& hasPage, TOcrPage page,
               int dpi, const std::vector<Band>& bands, std::size_t first, std::size_t count,
               std::vector<std::vector<TOcrSymbol>>& symbols) {
  std::vector<std::exception_ptr> errors(count);
  auto read = [&](std::size_t k) {
    try {
      if (!hasPage[k]) {
        readers[k]->SetPage(page, dpi);
        hasPage[k] = true;
      }
      symbols[first + k] = readers[k]->Read(&bands[first + k].rect, TOcrLayout::Block);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < count; ++k) threads.emplace_back(read, k);
  read(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors)
    if (e) std::rethrow_exception(e);
}

// Of the readings of one character, the one to name it by: the most
// typical in size (nearest the middle height and width of them all), so
// that a heading's, a bold word's or a damaged glyph gives way to one of
// the body text; then the most confident; then the first.
int Typical(const std::vector<TGlyphReading>& readings, const std::vector<int>& of) {
  std::vector<int> heights, widths;
  for (int k : of) {
    heights.push_back(readings[std::size_t(k)].box.Bottom - readings[std::size_t(k)].box.Top);
    widths.push_back(readings[std::size_t(k)].box.Right - readings[std::size_t(k)].box.Left);
  }
  const int h = Median(heights), w = Median(widths);
  int best = of[0];
  auto offBy = [&](int k) {
    const TRect& b = readings[std::size_t(k)].box;
    return std::abs(b.Bottom - b.Top - h) + std::abs(b.Right - b.Left - w);
  };
  for (int k : of) {
    const int d = offBy(k), db = offBy(best);
    if (d < db || (d == db && readings[std::size_t(k)].confidence > readings[std::size_t(best)].confidence))
      best = k;
  }
  return best;
}

}  // namespace

TOcrNaming NameGlyphsByOcr(const std::vector<IOcrReader*>& readers, TOcrPage page,
                           const std::vector<TSegmentedGlyph>& glyphs, const TOcrNamingOptions& options) {
  if (readers.empty() || !readers[0]) throw ZorError("no text reader");
  if (!readers[0]->Available()) throw ZorError(readers[0]->UnavailableMessage());
  TOcrNaming out;
  std::vector<int> lineHeight;
  const std::vector<Band> bands = Bands(page, glyphs, options, out.lines, lineHeight);
  std::vector<std::vector<TOcrSymbol>> symbols(bands.size());
  std::vector<bool> hasPage(readers.size(), false);
  const int linesPerBand = std::max(1, options.linesPerRead);
  std::map<char, std::vector<int>> namedAs;  // character -> its named readings (positions)
  int stale = 0;
  bool stop = false;
  // The bands are judged one by one from the top exactly as if read one
  // after the other; the readers beyond the first only read ahead, so the
  // outcome does not depend on how many there are.
  for (std::size_t first = 0; first < bands.size() && !stop; first += readers.size()) {
    const std::size_t count = std::min(readers.size(), bands.size() - first);
    ReadBands(readers, hasPage, page, options.dpi, bands, first, count, symbols);
    for (std::size_t b = first; b < first + count && !stop; ++b) {
      out.linesRead = std::min(out.lines, int(b + 1) * linesPerBand);
      bool named = false;
      for (TGlyphReading& r : MatchOcrSymbols(glyphs, bands[b].glyphs, symbols[b], options.minConfidence)) {
        const int height = r.box.Bottom - r.box.Top, usual = lineHeight[std::size_t(r.glyph)];
        if (height < kLeastHeight || height < kSmallShare * usual || height > kLargeShare * usual) r.name = 0;
        if (r.name) {
          auto& list = namedAs[r.name];
          named = named || list.empty();
          list.push_back(int(out.readings.size()));
        }
        out.readings.push_back(std::move(r));
      }
      stale = named ? 0 : stale + 1;
      stop = int(namedAs.size()) >= options.enoughNames || stale >= options.staleReads;
    }
  }
  // Glyph order, which the bands' order already is unless the glyphs came
  // in another order; the picks follow the readings.
  std::vector<int> order(out.readings.size());
  for (int k = 0; k < int(order.size()); ++k) order[std::size_t(k)] = k;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return out.readings[std::size_t(a)].glyph < out.readings[std::size_t(b)].glyph;
  });
  std::vector<int> position(order.size());
  std::vector<TGlyphReading> sorted;
  sorted.reserve(order.size());
  for (int k = 0; k < int(order.size()); ++k) {
    position[std::size_t(order[std::size_t(k)])] = k;
    sorted.push_back(std::move(out.readings[std::size_t(order[std::size_t(k)])]));
  }
  out.readings = std::move(sorted);
  for (const auto& [c, list] : namedAs) out.picked.push_back(position[std::size_t(Typical(out.readings, list))]);
  std::sort(out.picked.begin(), out.picked.end());
  return out;
}

TOcrNaming NameGlyphsByOcr(IOcrReader& reader, TOcrPage page, const std::vector<TSegmentedGlyph>& glyphs,
                           const TOcrNamingOptions& options) {
  return NameGlyphsByOcr(std::vector<IOcrReader*>{&reader}, page, glyphs, options);
}

}  // namespace zor

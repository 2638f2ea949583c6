// Sets a line of text in an installed font as a scan would show it: for the
// sample page, the end-to-end tests and the accuracy benchmark.
//
//   zorbalin-render --font NAME [--style S] [--cell PX] [--blur R]
//                   [--noise P] [--rotate DEG] [--seed N] [--grey [--aa]] TEXT OUT
//   zorbalin-render --file PATH [--index N] ... TEXT OUT
//   zorbalin-render --list-faces LIST
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/mono_bitmap.h"
#include "engine/generator/font_list.h"
#include "engine/generator/rasteriser.h"
#include "platform/fonts/font_catalog.h"
#include "platform/fonts/ft_rasteriser.h"
#include "page_effects.h"

namespace {

using zor::MonoBitmap;

int Usage() {
  std::fputs(
      "usage: zorbalin-render --font NAME [--style ' '|1|2|3] [--cell PX] [--blur R]\n"
      "                       [--noise P] [--rotate DEG] [--seed N] [--grey [--aa]] TEXT OUT\n"
      "OUT is a PBM; with --grey a PGM as a grey scan gives it: the blur is left\n"
      "grey (ink 25, paper 235) and --noise is the spread of grey noise. --aa sets\n"
      "the text anti-aliased instead: drawn 8 times larger, turned, each pixel the\n"
      "share of ink in its 8 x 8 block, then blurred by --blur (0: not at all).\n"
      "--file sets the text in face N (default 0) of a font file instead of a\n"
      "font found by name. --list-faces prints, for the font files named in LIST\n"
      "(one a line), each catalogue name and style with the file and face that\n"
      "build-database draws it from (tab-separated), for fonts not installed.\n",
      stderr);
  return 2;
}

// Box blur of radius r on the ink, then a threshold at half: rounds corners
// and thins or thickens strokes the way a scanner's optics do.
MonoBitmap BlurThreshold(const MonoBitmap& in, int r, double threshold) {
  // Radius 0 hands the page back as it came, so without --blur the letter shapes stay exactly as
  // drawn.
  if (r <= 0) return in;
  const int w = in.width(), h = in.height();
  // Summed-area table with an extra zero row and column: entry (y, x) holds the ink count of all
  // pixels above y and left of x. The count in any window then takes four lookups whatever the
  // radius, and the zero border spares the first row and column a special case.
  std::vector<int> sum(std::size_t(w + 1) * (h + 1), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      sum[std::size_t(y + 1) * (w + 1) + x + 1] = (in.isBlack(x, y) ? 1 : 0) +
                                                 sum[std::size_t(y) * (w + 1) + x + 1] +
                                                 sum[std::size_t(y + 1) * (w + 1) + x] -
                                                 sum[std::size_t(y) * (w + 1) + x];
  MonoBitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The window is cut at the page edge with exclusive ends, and n below counts only the pixels
      // left in it, so edge pixels are judged by the share of ink that is really on the page.
      const int x0 = std::max(0, x - r), x1 = std::min(w, x + r + 1);
      const int y0 = std::max(0, y - r), y1 = std::min(h, y + r + 1);
      const int s = sum[std::size_t(y1) * (w + 1) + x1] - sum[std::size_t(y0) * (w + 1) + x1] -
                    sum[std::size_t(y1) * (w + 1) + x0] + sum[std::size_t(y0) * (w + 1) + x0];
      const int n = (x1 - x0) * (y1 - y0);
      // The comparison is strict, so an exact half stays white. With r = 1 and threshold 0.5 an
      // inner pixel needs 5 of its 9 neighbours black (5 > 4.5), while a corner pixel, with a
      // window of 4, needs 3.
      out.setPixel(x, y, s > threshold * n);
    }
  return out;
}

// Grey levels of a scan: the share of ink within radius r (at least 1) from
// paper 235 down to ink 25, with normal noise of spread sigma.
std::vector<unsigned char> GreyScan(const MonoBitmap& in, int r, double sigma, unsigned seed) {
  // Even with --blur 0 the grey comes from a 3 x 3 window, which gives strokes soft edges.
  r = std::max(r, 1);
  const int w = in.width(), h = in.height();
  std::mt19937 rng(seed);
  // A normal distribution needs a positive spread, so 1.0 stands in when sigma is 0; no noise is
  // drawn in that case.
  std::normal_distribution<double> noise(0.0, sigma > 0 ? sigma : 1.0);
  std::vector<unsigned char> out(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int s = 0, n = 0;
      // The window is not cut at the edge here: isBlack is asked for positions up to r outside the
      // page, and n always ends as (2r + 1) squared.
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx, ++n) s += in.isBlack(x + dx, y + dy);
      // With r = 1 and 3 of 9 pixels black this gives 235 - 70 = 165.
      double v = 235.0 - 210.0 * s / n;
      if (sigma > 0) v += noise(rng);
      // Noise can push a level past either end, so it is clamped before the narrowing cast. The
      // limits are long because lround returns long and clamp needs a single type.
      out[std::size_t(y) * w + x] = static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
    }
  return out;
}

// The share of ink in each k x k block, then a box blur of radius r (none
// for 0), as grey levels from paper 235 down to ink 25 with normal noise.
std::vector<unsigned char> AntiAliased(const MonoBitmap& in, int k, int r, double sigma, unsigned seed) {
  const int w = in.width() / k, h = in.height() / k;
  // Each black pixel adds 1 / (k * k) to its block, so a full block sums to 1. With k = 8, 16
  // black pixels give 0.25.
  std::vector<double> cover(std::size_t(w) * h, 0.0);
  for (int y = 0; y < h * k; ++y)
    for (int x = 0; x < w * k; ++x)
      if (in.isBlack(x, y)) cover[std::size_t(y / k) * w + x / k] += 1.0 / (k * k);
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, sigma > 0 ? sigma : 1.0);
  std::vector<unsigned char> out(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      int n = 0;
      // n is stepped for positions off the page too, so they count as white paper. With r = 0 the
      // loop runs once and the block's own share is used unblurred.
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx, ++n)
          if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h) s += cover[std::size_t(y + dy) * w + x + dx];
      // A share of 0.25 gives 182.5, which lround takes to 183 when there is no noise.
      double v = 235.0 - 210.0 * s / n;
      if (sigma > 0) v += noise(rng);
      out[std::size_t(y) * w + x] = static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
    }
  return out;
}

// Flips each pixel with probability p, in either direction, so it leaves black specks on paper and
// white holes in ink. The same seed and page size flip the same pixels.
void Speckle(MonoBitmap& bm, double p, unsigned seed) {
  if (p <= 0) return;
  std::mt19937 rng(seed);
  std::bernoulli_distribution flip(p);
  for (int y = 0; y < bm.height(); ++y)
    for (int x = 0; x < bm.width(); ++x)
      if (flip(rng)) bm.setPixel(x, y, !bm.isBlack(x, y));
}

bool WritePbm(const MonoBitmap& bm, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  std::fprintf(f, "P4\n%d %d\n", bm.width(), bm.height());
  // Each PBM row is padded to whole bytes with the leftmost pixel in the highest bit: for a width
  // of 10 a row takes 2 bytes, and pixel 9 is bit 0x40 of the second.
  std::vector<unsigned char> row((bm.width() + 7) / 8);
  for (int y = 0; y < bm.height(); ++y) {
    // The buffer is shared by all rows and bits are only ever set, so it must be cleared before
    // each one.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < bm.width(); ++x)
      if (bm.isBlack(x, y)) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

bool WritePgm(const std::vector<unsigned char>& levels, int w, int h, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  std::fprintf(f, "P5\n%d %d\n255\n", w, h);
  std::fwrite(levels.data(), 1, levels.size(), f);
  return std::fclose(f) == 0;
}

}  // namespace

// What build-database --files-from LIST catalogues, and from which face.
int ListFaces(const char* listFile) {
  std::ifstream in(listFile);
  std::vector<std::string> files;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') files.push_back(line);
  const std::vector<zor::InstalledFace> faces = zor::DescribeFontFiles(files);
  std::set<std::pair<std::string, char>> seen;
  const zor::TInstalledFaceIndex index(faces);
  for (const zor::InstalledFace& f : faces) {
    const char style = zor::FaceStyleCharacter(f.weight, f.italic);
    // The raster test comes first so that a bitmap face does not claim its family and style in the
    // set; an outline face of the same pair can still be listed later.
    if (f.raster || !seen.insert({f.family, style}).second) continue;
    // The face found may differ from f, so file and index are printed from d, while name and style
    // come from f.
    const int drawn = index.Find(f.family, style);
    if (drawn < 0) continue;
    const zor::InstalledFace& d = faces[static_cast<std::size_t>(drawn)];
    std::printf("%s\t%c\t%s\t%d\n", zor::CatalogueName(f.family).c_str(), style, d.file.c_str(), d.index);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--list-faces") == 0) return ListFaces(argv[2]);
  std::string font, file, text, out;
  int index = 0;
  char style = ' ';
  int cell = 160, blur = 0;
  double noise = 0, rotate = 0;
  unsigned seed = 1;
  bool grey = false, aa = false;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Steps past the option's value, or gives null when none is left. The option's branch then
    // fails and the "--" test further down ends in the usage text.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--font" && (v = next())) font = v;
    else if (a == "--file" && (v = next())) file = v;
    else if (a == "--index" && (v = next())) index = std::atoi(v);
    else if (a == "--style" && (v = next())) style = v[0] ? v[0] : ' ';
    else if (a == "--cell" && (v = next())) cell = std::atoi(v);
    else if (a == "--blur" && (v = next())) blur = std::atoi(v);
    else if (a == "--noise" && (v = next())) noise = std::atof(v);
    else if (a == "--rotate" && (v = next())) rotate = std::atof(v);
    else if (a == "--seed" && (v = next())) seed = static_cast<unsigned>(std::atol(v));
    else if (a == "--grey") grey = true;
    else if (a == "--aa") aa = true;
    else if (a.rfind("--", 0) == 0) return Usage();
    else rest.push_back(a);
  }
  // The two empty() results are equal when both or neither of --font and --file are given, so
  // exactly one is required.
  if (font.empty() == file.empty() || rest.size() != 2 || cell < 8 || (aa && !grey)) return Usage();
  text = rest[0];
  out = rest[1];

  const int k = aa ? 8 : 1;
  const zor::FontSize size{zor::FontSize::Kind::CellHeight, cell * k};
  std::unique_ptr<zor::IGlyphRasteriser> r;
  if (!file.empty()) {
    // Kept as the concrete type until the face is selected, then moved into the interface pointer
    // that both branches share.
    auto own = std::make_unique<zor::FreeTypeRasteriser>(std::vector<zor::InstalledFace>{});
    if (!own->SelectFontFile(file, index, size)) {
      std::fprintf(stderr, "zorbalin-render: cannot read face %d of %s\n", index, file.c_str());
      return 1;
    }
    r = std::move(own);
  } else {
    r = zor::MakeFreeTypeRasteriser();
    if (!r->SelectFont(font, style, size)) {
      std::fprintf(stderr, "zorbalin-render: font not found: %s (style '%c')\n", font.c_str(), style);
      return 1;
    }
  }
  // Halving before multiplying keeps the margin a multiple of k: cell 161 with k = 8 gives 80 * 8
  // = 640.
  const int margin = cell / 2 * k;
  // Width is rounded up to a multiple of k so that no block is cut off: a text width of 3001 with
  // margins of 640 makes 4281, rounded to 4288. The height is a multiple already.
  MonoBitmap page((r->TextWidth(text) + 2 * margin + k - 1) / k * k, cell * k + 2 * margin);
  r->DrawText(page, margin, margin, text);
  // Turning comes before blur and noise, so both follow the output's pixel grid. Sizes are read
  // from the page again afterwards.
  page = zor::tools::Rotate(page, rotate);
  if (aa) {
    if (!WritePgm(AntiAliased(page, k, blur, noise, seed), page.width() / k, page.height() / k, out.c_str())) {
      std::fprintf(stderr, "zorbalin-render: cannot write %s\n", out.c_str());
      return 1;
    }
    return 0;
  }
  if (grey) {
    if (!WritePgm(GreyScan(page, blur, noise, seed), page.width(), page.height(), out.c_str())) {
      std::fprintf(stderr, "zorbalin-render: cannot write %s\n", out.c_str());
      return 1;
    }
    return 0;
  }
  // Blur must come before the specks: at radius 1 a lone black pixel is 1 of 9 and would vanish.
  // Here --noise is a flip probability, not a grey spread.
  page = BlurThreshold(page, blur, 0.5);
  Speckle(page, noise, seed);
  if (!WritePbm(page, out.c_str())) {
    std::fprintf(stderr, "zorbalin-render: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

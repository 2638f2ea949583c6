// Reads a page as the automatic naming does (black and white, straightened,
// glyphs found, OCR band by band) and prints what it found and how long
// each step took, for bench/ocr_pages.py.
//
//   zorbalin-ocr-bench [--dpi N] [--all] [--raw] [--lines N] [--enough N]
//                      [--stale N] [--confidence C] [--glyphs-from FILE]
//                      [--readers N] [--noise SIGMA] [--rotate DEG]
//                      [--read-ink] [--no-deskew] [--segment] PAGE
//
// --all reads every line (no early stop); --raw instead reads the whole page
// in one go with the reader's own layout analysis and prints its symbols.
// --glyphs-from takes the characters' boxes ("left top right bottom line"
// per line, from the PDF) and joins the ink pieces inside each box into its
// glyph, in place of the glyph finder: what a finder that joins every
// character's pieces would give. --segment finds glyphs as single
// 4-connected components instead.
// --readers: readers on threads of their own (default: 4, at most the cores).
// --noise: a poorer scan of a grey page first: contrast down to ink 40 and
// paper 218, and normal grey noise of that spread (fixed seed). --rotate
// turns a grey page first (degrees, the turn's convention).
// --read-ink: the reader reads the page made black and white, not the grey.
// --no-deskew: the page is not straightened.
// Output, tab-separated:
//   page W H  glyphs N  lines L  read R  binarise MS  turn DEG  straighten MS
//     segment MS  ocr MS
//   R left top right bottom fit confidence picked name text  (one per glyph read;
//     name - when none)
//   S left top right bottom confidence line word text    (--raw: one per symbol)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/picture.h"
#include "engine/core/worker_pool.h"
#include "engine/scan/deskew.h"
#include "engine/scan/glyph_finder.h"
#include "engine/scan/grey_turn.h"
#include "engine/scan/ocr_naming.h"
#include "engine/scan/text_segmentation.h"
#include "engine/scan/threshold.h"
#include "engine/scan/turn.h"
#include "platform/ocr/ocr_reader_factory.h"
#include "platform/qt/image_io.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

const char* FitName(zor::TOcrFit fit) {
  switch (fit) {
    case zor::TOcrFit::Single: return "single";
    case zor::TOcrFit::Broken: return "broken";
    case zor::TOcrFit::Merged: return "merged";
    case zor::TOcrFit::Unread: break;
  }
  return "unread";
}

// The ink pieces of the page joined by the character box that holds each
// piece's centre; pieces in no box are dust.
std::vector<zor::TSegmentedGlyph> GlyphsFromBoxes(const zor::MonoBitmap& page, const std::string& path) {
  struct Box {
    zor::TRect rect;
    int line = 0;
  };
  std::vector<Box> boxes;
  std::ifstream in(path);
  for (Box b; in >> b.rect.Left >> b.rect.Top >> b.rect.Right >> b.rect.Bottom >> b.line;) boxes.push_back(b);
  std::map<std::pair<int, int>, zor::TSegmentedGlyph> byBox;  // (line, box) -> glyph
  for (zor::TSegmentedGlyph& c : zor::InkComponents(page)) {
    const int cx = (c.box.Left + c.box.Right) / 2, cy = (c.box.Top + c.box.Bottom) / 2;
    int best = -1, dist = 0;
    for (int k = 0; k < int(boxes.size()); ++k) {
      const zor::TRect& r = boxes[std::size_t(k)].rect;
      if (cx < r.Left || cx >= r.Right || cy < r.Top || cy >= r.Bottom) continue;
      const int d = std::abs((r.Left + r.Right) / 2 - cx) + std::abs((r.Top + r.Bottom) / 2 - cy);
      if (best < 0 || d < dist) best = k, dist = d;
    }
    if (best < 0) continue;
    auto [it, fresh] = byBox.try_emplace({boxes[std::size_t(best)].line, best}, c);
    zor::TSegmentedGlyph& g = it->second;
    g.line = boxes[std::size_t(best)].line;
    if (fresh) continue;
    g.box = {std::min(g.box.Left, c.box.Left), std::min(g.box.Top, c.box.Top),
             std::max(g.box.Right, c.box.Right), std::max(g.box.Bottom, c.box.Bottom)};
    g.seeds.insert(g.seeds.end(), c.seeds.begin(), c.seeds.end());
    g.spans.insert(g.spans.end(), c.spans.begin(), c.spans.end());
    g.pixels += c.pixels;
  }
  std::vector<zor::TSegmentedGlyph> out;
  for (auto& [key, g] : byBox) out.push_back(std::move(g));
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.line != b.line ? a.line < b.line : a.box.Left < b.box.Left;
  });
  return out;
}

void Degrade(zor::ColourBitmap& page, double sigma) {
  std::mt19937 rng(7);
  std::normal_distribution<double> spread(0.0, sigma);
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const double level = 40 + zor::Luminance(page.pixel(x, y)) * (178.0 / 255.0) + spread(rng);
      const int v = std::clamp(int(std::lround(level)), 0, 255);
      page.setPixel(x, y, zor::MakeRgb(v, v, v));
    }
}

int Usage() {
  std::fputs(
      "usage: zorbalin-ocr-bench [--dpi N] [--all] [--raw] [--lines N] [--enough N]\n"
      "                          [--stale N] [--confidence C] [--glyphs-from FILE]\n"
      "                          [--readers N] [--noise SIGMA] [--rotate DEG]\n"
      "                          [--read-ink] [--no-deskew] [--segment] PAGE\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zor::TOcrNamingOptions options;
  bool raw = false;
  std::string path, boxes;
  int readerCount = std::min(4, zor::UsableCores());
  double noise = 0;
  bool readInk = false, turn = true, oldSegmentation = false;
  double rotate = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--dpi" && (v = next())) options.dpi = std::atoi(v);
    else if (a == "--lines" && (v = next())) options.linesPerRead = std::atoi(v);
    else if (a == "--enough" && (v = next())) options.enoughNames = std::atoi(v);
    else if (a == "--stale" && (v = next())) options.staleReads = std::atoi(v);
    else if (a == "--confidence" && (v = next())) options.minConfidence = float(std::atof(v));
    else if (a == "--all") options.enoughNames = options.staleReads = 1 << 30;
    else if (a == "--raw") raw = true;
    else if (a == "--glyphs-from" && (v = next())) boxes = v;
    else if (a == "--readers" && (v = next())) readerCount = std::max(1, std::atoi(v));
    else if (a == "--noise" && (v = next())) noise = std::atof(v);
    else if (a == "--read-ink") readInk = true;
    else if (a == "--no-deskew") turn = false;
    else if (a == "--segment") oldSegmentation = true;
    else if (a == "--rotate" && (v = next())) rotate = std::atof(v);
    else if (a.rfind("--", 0) == 0 || !path.empty()) return Usage();
    else path = a;
  }
  if (path.empty()) return Usage();
  try {
    zor::Picture page = zor::LoadPicture(path);
    if (rotate != 0 && !page.isMonochrome()) page = zor::TurnGreyBy(page.colour(), rotate * 3.14159265358979 / 180);
    if (noise > 0 && !page.isMonochrome()) Degrade(page.colour(), noise);
    auto reader = zor::MakeOcrReader();
    if (!reader->Available()) {
      std::fprintf(stderr, "%s\n", reader->UnavailableMessage().c_str());
      return 1;
    }
    if (raw) {
      auto t = Clock::now();
      reader->SetPage(page, options.dpi);
      const auto symbols = reader->Read(nullptr, zor::TOcrLayout::Page);
      std::printf("page\t%d\t%d\tocr\t%.1f\n", page.width(), page.height(), Ms(t));
      for (const auto& s : symbols)
        std::printf("S\t%d\t%d\t%d\t%d\t%.2f\t%d\t%d\t%s\n", s.box.Left, s.box.Top, s.box.Right,
                    s.box.Bottom, s.confidence, s.line, s.word, s.text.c_str());
      return 0;
    }
    // The road of an identification without marks: ink, straightened page
    // and ink, glyphs; then the naming.
    auto t = Clock::now();
    zor::MonoBitmap mono = page.isMonochrome() ? page.mono() : zor::MakeInk(page.colour(), {});
    const double binarise = Ms(t);
    t = Clock::now();
    double degrees = 0;
    if (turn) {
      if (const auto angle = zor::StraighteningAngle(mono)) {
        degrees = *angle * 180 / 3.14159265358979;
        zor::TurnPictureBy(mono, *angle, true, nullptr);
        page = page.isMonochrome() ? zor::Picture(mono) : zor::Picture(zor::TurnGreyBy(page.colour(), *angle));
      }
    }
    const double straighten = Ms(t);
    t = Clock::now();
    const auto glyphs = !boxes.empty() ? GlyphsFromBoxes(mono, boxes)
                        : oldSegmentation ? zor::SegmentCharacters(mono)
                                          : zor::FindGlyphs(mono).glyphs;
    const double segment = Ms(t);
    t = Clock::now();
    const auto more = zor::MakeOcrReaders(readerCount - 1);
    std::vector<zor::IOcrReader*> readers{reader.get()};
    for (int k = 1; k < readerCount; ++k) readers.push_back(more[std::size_t(k - 1)].get());
    const zor::TOcrNaming naming =
        zor::NameGlyphsByOcr(readers, readInk ? zor::TOcrPage(mono) : zor::TOcrPage(page), glyphs, options);
    const double ocr = Ms(t);
    std::printf("page\t%d\t%d\tglyphs\t%zu\tlines\t%d\tread\t%d\tbinarise\t%.1f\tturn\t%.2f\t"
                "straighten\t%.1f\tsegment\t%.1f\tocr\t%.1f\n",
                page.width(), page.height(), glyphs.size(), naming.lines, naming.linesRead, binarise, degrees,
                straighten, segment, ocr);
    std::vector<bool> picked(naming.readings.size(), false);
    for (int p : naming.picked) picked[std::size_t(p)] = true;
    for (std::size_t k = 0; k < naming.readings.size(); ++k) {
      const auto& r = naming.readings[k];
      std::printf("R\t%d\t%d\t%d\t%d\t%s\t%.2f\t%d\t%c\t%s\n", r.box.Left, r.box.Top, r.box.Right,
                  r.box.Bottom, FitName(r.fit), r.confidence, picked[k] ? 1 : 0, r.name ? r.name : '-',
                  r.text.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zorbalin-ocr-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}

#pragma once
// A real typeset page for the benchmarks: prose set by groff (-ms, Times),
// printed to PDF and rendered grey by poppler's pdftoppm, as a scanner gives
// a printed page. Needs groff and poppler-utils; stops the program with a
// message when they are missing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "engine/core/colour_bitmap.h"

namespace bench {

// A binary PGM (P5, maxval 255) as a grey ColourBitmap.
inline zor::ColourBitmap ReadPgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  if (magic != "P5" || w <= 0 || h <= 0 || maxval != 255) throw std::runtime_error("not an 8-bit PGM: " + path);
  std::string data(std::size_t(w) * std::size_t(h), '\0');
  in.read(data.data(), std::streamsize(data.size()));
  if (!in) throw std::runtime_error("short PGM: " + path);
  zor::ColourBitmap page(w, h);
  for (int y = 0; y < h; ++y) {
    zor::Rgb* row = page.row(y);
    for (int x = 0; x < w; ++x) {
      const int v = static_cast<unsigned char>(data[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
      row[x] = zor::MakeRgb(v, v, v);
    }
  }
  return page;
}

// Page 1 of a few paragraphs of prose at dpi, A4.
inline zor::ColourBitmap TypesetPage(int dpi, unsigned seed = 3) {
  static const char* const kWords[] = {
      "the",    "quick",   "brown",  "fox",     "jumps", "over",   "lazy",   "dog",
      "of",     "and",     "typeface", "pattern", "scanner", "page", "light",  "shadow",
      "paper",  "ink",     "glyph",  "letter",  "line",  "column", "window", "threshold",
      "a",      "gradient", "straight", "skew",  "angle", "printed", "when",  "which"};
  std::mt19937 rng(seed);
  std::string text;
  for (int p = 0; p < 12; ++p) {
    text += ".PP\n";
    for (int i = 0; i < 95; ++i) {
      text += kWords[rng() % std::size(kWords)];
      text += i % 12 == 11 ? '\n' : ' ';
    }
    text += "\n";
  }
  char dirTemplate[] = "/tmp/zorbalin-page-XXXXXX";
  if (!::mkdtemp(dirTemplate)) throw std::runtime_error("mkdtemp failed");
  const std::filesystem::path dir(dirTemplate);
  std::ofstream(dir / "page.ms") << text;
  const std::string command = "cd '" + dir.string() +
                              "' && groff -ms -Tpdf page.ms > page.pdf 2>/dev/null && "
                              "pdftoppm -gray -r " + std::to_string(dpi) +
                              " -f 1 -l 1 page.pdf page 2>/dev/null";
  const int status = std::system(command.c_str());
  std::string pgm;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".pgm") pgm = entry.path().string();
  if (status != 0 || pgm.empty()) {
    std::filesystem::remove_all(dir);
    std::fprintf(stderr, "cannot typeset a page: groff and pdftoppm (poppler-utils) are needed\n");
    std::exit(1);
  }
  zor::ColourBitmap page = ReadPgm(pgm);
  std::filesystem::remove_all(dir);
  return page;
}

}  // namespace bench

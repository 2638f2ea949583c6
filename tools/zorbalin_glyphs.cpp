// Finds the glyphs of a page and prints them as JSON: for the segmentation
// benchmark (bench/segmentation_lines.py) and for looking at a page.
//
//   zorbalin-glyphs [--old] [--text TEXT] PAGE.pnm
//   zorbalin-glyphs [--old] --jobs PAGE.pnm < JOBS
//
// A grey or colour page is made black and white by Otsu's threshold. With
// --old the glyphs come from SegmentCharacters and a text is named glyph by
// glyph when the counts agree, as identify --text did; otherwise from
// FindGlyphs and AlignText. --jobs reads lines "LEFT TOP RIGHT BOTTOM<TAB>TEXT":
// each crops that box of the page (right and bottom exclusive), makes the
// crop black and white by its own threshold and aligns the text, printing
// one JSON object per line with every box in page coordinates.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/colour_bitmap.h"
#include "engine/core/mono_bitmap.h"
#include "engine/scan/glyph_finder.h"
#include "engine/scan/text_alignment.h"
#include "engine/scan/text_segmentation.h"
#include "engine/scan/threshold.h"

namespace {

using namespace zor;

struct Page {
  bool mono = false;
  MonoBitmap bits;
  ColourBitmap colour;
};

int ReadNumber(std::FILE* f) {
  int c = std::fgetc(f);
  while (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '#') {
    if (c == '#')
      while (c != '\n' && c != EOF) c = std::fgetc(f);
    c = std::fgetc(f);
  }
  int v = 0;
  while (c >= '0' && c <= '9') {
    v = v * 10 + (c - '0');
    c = std::fgetc(f);
  }
  return v;
}

// Binary PBM, PGM and PPM, 8 or 16 bits a sample.
bool ReadPnm(const char* path, Page& page) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char magic[2] = {};
  if (std::fread(magic, 1, 2, f) != 2 || magic[0] != 'P' || magic[1] < '4' || magic[1] > '6') {
    std::fclose(f);
    return false;
  }
  const int w = ReadNumber(f), h = ReadNumber(f);
  const int max = magic[1] == '4' ? 1 : ReadNumber(f);
  if (w <= 0 || h <= 0 || max <= 0 || max > 65535) {
    std::fclose(f);
    return false;
  }
  bool ok = true;
  if (magic[1] == '4') {
    page.mono = true;
    page.bits = MonoBitmap(w, h);
    std::vector<unsigned char> row(std::size_t(w + 7) / 8);
    for (int y = 0; y < h && ok; ++y) {
      ok = std::fread(row.data(), 1, row.size(), f) == row.size();
      for (int x = 0; x < w; ++x)
        if (row[std::size_t(x / 8)] & (0x80 >> (x % 8))) page.bits.setPixel(x, y, true);
    }
  } else {
    const int channels = magic[1] == '5' ? 1 : 3;
    const int bytes = max > 255 ? 2 : 1;
    page.colour = ColourBitmap(w, h);
    std::vector<unsigned char> row(std::size_t(w) * channels * bytes);
    auto sample = [&](std::size_t k) {
      const int v = bytes == 2 ? row[2 * k] * 256 + row[2 * k + 1] : row[k];
      return v * 255 / max;
    };
    for (int y = 0; y < h && ok; ++y) {
      ok = std::fread(row.data(), 1, row.size(), f) == row.size();
      for (int x = 0; x < w; ++x) {
        const std::size_t k = std::size_t(x) * channels;
        page.colour.setPixel(x, y, channels == 1 ? MakeRgb(sample(k), sample(k), sample(k))
                                                 : MakeRgb(sample(k), sample(k + 1), sample(k + 2)));
      }
    }
  }
  std::fclose(f);
  return ok;
}

MonoBitmap Ink(const Page& page, const TRect& crop) {
  if (page.mono) return page.bits.crop(crop.Left, crop.Top, crop.Right, crop.Bottom);
  ColourBitmap part(crop.Right - crop.Left, crop.Bottom - crop.Top);
  for (int y = crop.Top; y < crop.Bottom; ++y)
    for (int x = crop.Left; x < crop.Right; ++x) part.setPixel(x - crop.Left, y - crop.Top, page.colour.pixel(x, y));
  return Binarise(part, OtsuThreshold(part));
}

std::string Box(const TRect& r, int dx, int dy) {
  std::ostringstream s;
  s << '[' << r.Left + dx << ',' << r.Top + dy << ',' << r.Right + dx << ',' << r.Bottom + dy << ']';
  return s.str();
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

// Characters of the text without blanks, as identify --text counts them.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    len = std::min(len, text.size() - i);
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

// One page or crop: its glyphs and, with a text, the box each character names.
std::string Run(const MonoBitmap& ink, bool old, const std::string* text, int dx, int dy) {
  std::ostringstream json;
  json << "{\"glyphs\":[";
  std::vector<std::string> named;  // per character: a box, or null
  std::string error;
  if (old) {
    const auto glyphs = SegmentCharacters(ink);
    for (std::size_t k = 0; k < glyphs.size(); ++k)
      json << (k ? "," : "") << "{\"box\":" << Box(glyphs[k].box, dx, dy) << ",\"line\":" << glyphs[k].line << "}";
    if (text) {
      const auto chars = Characters(*text);
      if (chars.size() != glyphs.size())
        error = "the picture holds " + std::to_string(glyphs.size()) + " characters but the text names " +
                std::to_string(chars.size());
      else
        for (const auto& g : glyphs) named.push_back(Box(g.box, dx, dy));
    }
  } else {
    const TFoundGlyphs found = FindGlyphs(ink);
    for (std::size_t k = 0; k < found.glyphs.size(); ++k)
      json << (k ? "," : "") << "{\"box\":" << Box(found.glyphs[k].box, dx, dy)
           << ",\"line\":" << found.glyphs[k].line << ",\"pieces\":" << found.glyphs[k].seeds.size() << "}";
    json << "],\"lines\":[";
    for (std::size_t k = 0; k < found.lines.size(); ++k) {
      const TTextLine& l = found.lines[k];
      json << (k ? "," : "") << "{\"box\":" << Box(l.box, dx, dy) << ",\"baseline\":" << l.baseline + dy - l.slope * dx
           << ",\"slope\":" << l.slope << ",\"xHeight\":" << l.xHeight << "}";
    }
    if (text) {
      const TTextAlignment a = AlignText(found, *text);
      for (const TAlignedChar& c : a.chars)
        named.push_back(c.glyph < 0 ? "null" : Box(a.glyphs[std::size_t(c.glyph)].box, dx, dy));
      if (a.matched == 0) error = "nothing aligns";
    }
  }
  json << "]";
  if (text) {
    json << ",\"chars\":[";
    for (std::size_t k = 0; k < named.size(); ++k) json << (k ? "," : "") << named[k];
    json << "]";
  }
  if (!error.empty()) json << ",\"error\":" << Quote(error);
  json << "}";
  return json.str();
}

int Usage() {
  std::fputs("usage: zorbalin-glyphs [--old] [--text TEXT] PAGE.pnm\n"
             "       zorbalin-glyphs [--old] --jobs PAGE.pnm < JOBS\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool old = false, jobs = false, haveText = false;
  std::string text, path;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--old") old = true;
    else if (a == "--jobs") jobs = true;
    else if (a == "--text" && i + 1 < argc) {
      text = argv[++i];
      haveText = true;
    } else if (a.rfind("--", 0) == 0 || !path.empty()) return Usage();
    else path = a;
  }
  if (path.empty()) return Usage();
  Page page;
  if (!ReadPnm(path.c_str(), page)) {
    std::fprintf(stderr, "zorbalin-glyphs: cannot read %s (binary PBM, PGM or PPM)\n", path.c_str());
    return 1;
  }
  const int w = page.mono ? page.bits.width() : page.colour.width();
  const int h = page.mono ? page.bits.height() : page.colour.height();
  if (!jobs) {
    std::cout << Run(Ink(page, {0, 0, w, h}), old, haveText ? &text : nullptr, 0, 0) << "\n";
    return 0;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) return Usage();
    std::istringstream box(line.substr(0, tab));
    TRect r;
    box >> r.Left >> r.Top >> r.Right >> r.Bottom;
    r = {std::max(0, r.Left), std::max(0, r.Top), std::min(w, r.Right), std::min(h, r.Bottom)};
    const std::string jobText = line.substr(tab + 1);
    if (r.isEmptyBox()) {
      std::cout << "{\"glyphs\":[],\"chars\":[],\"error\":\"empty box\"}\n";
      continue;
    }
    std::cout << Run(Ink(page, r), old, &jobText, r.Left, r.Top) << "\n";
  }
  return 0;
}

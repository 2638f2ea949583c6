// Prints the table of usual character shapes of src/engine/scan/char_shapes.cpp:
// for each character, the median over a set of common text faces of its
// ink width, the top and the bottom of its ink above the base line, all in
// x-heights (the height of "x" in the same face), and how much they vary
// between the faces: the standard deviation of the logarithm of the width,
// of the top and of the bottom.
//
//   zorbalin-char-shapes FONTFILE...
//
// The table in the source was made from the roman and italic faces of the
// URW base fonts and DejaVu that the tests use:
//   zorbalin-char-shapes /usr/share/fonts/opentype/urw-base35/{NimbusRoman-Regular,
//     NimbusRoman-Italic,NimbusSans-Regular,P052-Roman,P052-Italic,C059-Roman,
//     URWBookman-Light,URWGothic-Book}.otf
//     /usr/share/fonts/truetype/dejavu/{DejaVuSerif,DejaVuSans}.ttf
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The characters of the table: printable ASCII, then common typographic
// marks and Latin letters with accents.
const char32_t kExtra[] = {U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2013', U'\u2014', U'\u2026',
                           U'\u2022', U'\u00AB', U'\u00BB', U'\u00E9', U'\u00E8', U'\u00EA', U'\u00E0',
                           U'\u00E2', U'\u00E7', U'\u00F4', U'\u00FB', U'\u00FC', U'\u00F6', U'\u00E4',
                           U'\u00DF', U'\u00F1', U'\u00ED', U'\u00E1', U'\u00F3', U'\u00FA', U'\u00C9',
                           U'\u00A9', U'\u00B0', U'\u00A7'};

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += char(c);
  } else if (c < 0x800) {
    s += char(0xC0 | (c >> 6));
    s += char(0x80 | (c & 0x3F));
  } else {
    s += char(0xE0 | (c >> 12));
    s += char(0x80 | ((c >> 6) & 0x3F));
    s += char(0x80 | (c & 0x3F));
  }
  return s;
}

struct Box {
  bool ok = false;
  double width = 0, top = 0, bottom = 0;  // font units
};

Box InkBox(FT_Face face, char32_t c) {
  Box b;
  if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return b;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0) return b;
  if (FT_Get_Char_Index(face, c) == 0) return b;
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  b.ok = true;
  b.width = double(box.xMax - box.xMin);
  b.top = double(box.yMax);
  b.bottom = double(box.yMin);
  return b;
}

double Spread(const std::vector<double>& v) {
  double mean = 0, square = 0;
  for (double x : v) mean += x;
  mean /= double(v.size());
  for (double x : v) square += (x - mean) * (x - mean);
  return std::sqrt(square / double(v.size()));
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: zorbalin-char-shapes FONTFILE...\n", stderr);
    return 2;
  }
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return 1;
  std::vector<FT_Face> faces;
  for (int i = 1; i < argc; ++i) {
    FT_Face f;
    if (FT_New_Face(library, argv[i], 0, &f) != 0) {
      std::fprintf(stderr, "zorbalin-char-shapes: cannot open %s\n", argv[i]);
      return 1;
    }
    faces.push_back(f);
  }
  std::vector<char32_t> chars;
  for (char32_t c = 33; c < 127; ++c) chars.push_back(c);
  chars.insert(chars.end(), std::begin(kExtra), std::end(kExtra));
  for (char32_t c : chars) {
    std::vector<double> w, t, b, logw;
    for (FT_Face f : faces) {
      const Box x = InkBox(f, U'x'), g = InkBox(f, c);
      if (!x.ok || !g.ok || x.top <= 0) continue;
      w.push_back(g.width / x.top);
      logw.push_back(std::log(std::max(1.0, g.width) / x.top));
      t.push_back(g.top / x.top);
      b.push_back(g.bottom / x.top);
    }
    if (w.empty()) continue;
    std::string name = Utf8(c);
    std::string literal;
    for (unsigned char ch : name) {
      char buf[8];
      if (ch == '"' || ch == '\\') std::snprintf(buf, sizeof buf, "\\%c", ch);
      else if (ch >= 0x80) std::snprintf(buf, sizeof buf, "\\x%02X", ch);
      else std::snprintf(buf, sizeof buf, "%c", ch);
      literal += buf;
    }
    // A hex escape runs on into following hex digits; the closing quote ends it.
    std::printf("    {\"%s\", {%.2f, %.2f, %.2f, %.2f, %.2f, %.2f}},\n", literal.c_str(), Median(w), Median(t),
                Median(b), Spread(logw), Spread(t), Spread(b));
  }
  for (FT_Face f : faces) FT_Done_Face(f);
  FT_Done_FreeType(library);
  return 0;
}

/*
 * Turns text of mixed encoding into UTF-8 and makes control characters visible. SequenceLength is
 * the single judge of what is well formed: IsUtf8 fails at its first 0, while EightBitToUtf8 takes
 * a 0 as the sign to convert one byte and try again at the next. DisplayText chains the conversion
 * and the escaping.
 */
#include "engine/core/text_encoding.h"

#include <cstdint>
#include <cstdio>

namespace zor {
namespace {

// Windows-1252 from 0x80 to 0x9F; the undefined bytes keep their own number.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// Each branch puts the top bits in the lead byte and six bits in each following one: 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The length of the well-formed UTF-8 sequence at text[i], or 0 when the
// bytes there form none.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = b(i);
  if (lead < 0x80) return 1;
  std::size_t n;
  unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end on a sequence cut
  // short.
  if (i + n > text.size()) return 0;
  // Only the second byte has narrowed bounds; they reject E0 80 80 as overlong and ED A0 80 as a
  // surrogate.
  if (b(i + 1) < low || b(i + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = SequenceLength(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string EightBitToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = SequenceLength(text, i)) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(text[i++]);
    // The byte is at least 0x80 here, since SequenceLength accepts all lower ones, so the table
    // index cannot be negative. From 0xA0 on, Windows-1252 and Unicode numbers agree: 0xE9 becomes
    // C3 A9.
    AppendUtf8(out, byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t(byte));
  }
  return out;
}

std::string EscapeControls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned code = 0x100;  // none
    if (c < 0x20 || c == 0x7F) {
      code = c;
    } else if (c == 0xC2 && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        code = next;
        // U+0080 to U+009F take two bytes in UTF-8, so the second is consumed too: C2 9B gives one
        // "\x9B".
        ++i;
      }
    }
    if (code == 0x100) {
      out += char(c);
      continue;
    }
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", code);
    out += buf;
  }
  return out;
}

// The order matters: a lone byte 0x9D first becomes C2 9D, which EscapeControls then recognises.
std::string DisplayText(std::string_view text) { return EscapeControls(EightBitToUtf8(text)); }

}  // namespace zor

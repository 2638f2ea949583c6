// A family name longer than a catalogue name holds, whose 49-byte cut falls
// inside a UTF-8 character: build-database catalogues and draws the font
// instead of skipping it as not installed. The font is DejaVu Sans with its
// name table replaced, read through --files-from.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/generator/font_list.h"
#include "support/child_process.h"
#include "support/sandbox.h"

namespace zor {
namespace {

std::uint32_t Be32At(const std::string& s, std::size_t at) {
  return std::uint32_t(std::uint8_t(s[at])) << 24 | std::uint32_t(std::uint8_t(s[at + 1])) << 16 |
         std::uint32_t(std::uint8_t(s[at + 2])) << 8 | std::uint32_t(std::uint8_t(s[at + 3]));
}
void PutBe32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) s[at + std::size_t(k)] = char(v >> (24 - 8 * k));
}
std::string Be16(unsigned v) { return {char(v >> 8), char(v & 0xFF)}; }

// UTF-16BE of UTF-8 text within the Basic Multilingual Plane.
std::string Utf16Be(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = std::uint8_t(utf8[i]);
    unsigned c = b;
    int n = 1;
    if (b >= 0xE0) c = b & 0x0F, n = 3;
    else if (b >= 0xC0) c = b & 0x1F, n = 2;
    for (int k = 1; k < n; ++k) c = c << 6 | (std::uint8_t(utf8[i + std::size_t(k)]) & 0x3F);
    out += Be16(c);
    i += std::size_t(n);
  }
  return out;
}

// The font with a new name table (Windows, US English: family, style, full
// and PostScript name) appended and the table directory pointed at it.
std::string Renamed(std::string font, const std::string& family) {
  const std::vector<std::pair<unsigned, std::string>> names = {
      {1, Utf16Be(family)}, {2, Utf16Be("Book")}, {4, Utf16Be(family + " Book")}, {6, Utf16Be("LongFamily-Book")}};
  std::string records, strings;
  for (const auto& [id, text] : names) {
    records += Be16(3) + Be16(1) + Be16(0x409) + Be16(id) + Be16(unsigned(text.size())) +
               Be16(unsigned(strings.size()));
    strings += text;
  }
  const std::string table = Be16(0) + Be16(unsigned(names.size())) + Be16(6 + unsigned(records.size())) +
                            records + strings;
  while (font.size() % 4) font += '\0';
  const unsigned tables = std::uint8_t(font[4]) << 8 | std::uint8_t(font[5]);
  for (unsigned t = 0; t < tables; ++t) {
    const std::size_t entry = 12 + 16 * std::size_t(t);
    if (font.compare(entry, 4, "name") != 0) continue;
    PutBe32(font, entry + 8, std::uint32_t(font.size()));
    PutBe32(font, entry + 12, std::uint32_t(table.size()));
    EXPECT_GT(Be32At(font, entry + 8), 0u);
    return font + table;
  }
  ADD_FAILURE() << "no name table";
  return font;
}

TEST(LongFamilyName, ACutInsideACharacterIsNotSkipped) {
  const std::string source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is not installed";
  test::Sandbox box;
  // 48 bytes, then a two-byte character across the 49-byte limit.
  const std::string family = "A Long Family Name To Test The Cut At Forty-Nine\xC3\xA9 Sans";
  box.writeFile("long.ttf", Renamed(box.readFile(source)  /* an absolute path stands as it is */, family));
  box.writeFile("list.txt", box.str() + "long.ttf\n");
  box.writeFile("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + box.str() + "none</dir><cachedir>" +
                                  box.str() + "fc-cache</cachedir></fontconfig>\n");
  test::ChildOptions options;
  options.configDir = box.str() + "config";
  options.deadlineSeconds = 300;
  options.environment = {{"FONTCONFIG_FILE", box.str() + "fonts.conf"}};
  const test::ChildOutcome run = test::RunChild(
      ZORBALIN_CLI_PATH, {"build-database", box.str() + "db/", "--files-from", box.str() + "list.txt"}, options);
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_EQ(run.out.rfind("added 1 fonts", 0), 0u) << run.out << run.err;
  const TDatabase db(box.str() + "db/");
  ASSERT_EQ(db.FontCount(), 1);
  EXPECT_EQ(db.ReadFontEntry(0).Name, "A Long Family Name To Test The Cut At Forty-Nine");
  EXPECT_EQ(db.ReadFontEntry(0).Name, CatalogueName(family));
}

}  // namespace
}  // namespace zor

// The pieces of the command-line tool that need no process of their own:
// argument and mark parsing, JSON output, locating the data directory and
// reading pictures.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/cli_args.h"
#include "cli/mark_spec.h"
#include "engine/identify/identification_session.h"
#include "cli/json.h"
#include "engine/app/data_directory.h"
#include "engine/app/profile.h"
#include "engine/core/errors.h"
#include "json_value.h"
#include "platform/qt/image_io.h"
#include "support/sandbox.h"

namespace zor {
namespace {

using cli::UsageError;

TEST(CliArgs, OptionsPositionalsAndErrors) {
  const std::vector<cli::OptionRule> rules = {{"--data", true, false}, {"--mark", true, true},
                                             {"--json", false, false}};
  const auto a = cli::ParseArgs("identify", {"p.bmp", "--mark", "1,2=a", "--data=/x", "--json",
                                             "--mark=3,4=b", "--", "--json"},
                                rules);
  EXPECT_EQ(a.positional, (std::vector<std::string>{"p.bmp", "--json"}));
  EXPECT_EQ(a.values("--mark"), (std::vector<std::string>{"1,2=a", "3,4=b"}));
  EXPECT_EQ(a.value("--data"), "/x");
  EXPECT_TRUE(a.flag("--json"));
  EXPECT_FALSE(a.flag("--help"));

  const std::vector<std::vector<std::string>> bad = {
      {"--nope"}, {"--data"}, {"--data", "a", "--data", "b"}, {"--json=1"}};
  for (const auto& args : bad) EXPECT_THROW(cli::ParseArgs("identify", args, rules), UsageError);
}

TEST(CliArgs, WholeNumbersWithinRange) {
  EXPECT_EQ(cli::ParseIntOption("--hits", "40", 1, 40), 40);
  EXPECT_EQ(cli::ParseIntOption("--hits", "1", 1, 40), 1);
  for (const char* text : {"0", "41", "", "3x", "1.5", "99999999999999999999", "- 3"})
    EXPECT_THROW(cli::ParseIntOption("--hits", text, 1, 40), UsageError) << text;
}

TEST(MarkSpec, ClicksAndTheNamingCharacter) {
  const auto m = cli::ParseMarkSpec("10,20+30,-4+0,0=Q");
  EXPECT_EQ(m.character, 'Q');
  EXPECT_EQ(m.clicks, (std::vector<TPoint>{{10, 20}, {30, -4}, {0, 0}}));
  EXPECT_EQ(cli::ParseMarkSpec("5,6=7").character, '7');
  for (const char* bad : {"10,20", "10,20=", "10,20=ab", "10,20=-", "10=a", "x,1=a", "1,2+=a",
                          "=a", "1,2=\xC3\xA4"})
    EXPECT_THROW(cli::ParseMarkSpec(bad), UsageError) << bad;
}

TEST(TextCharacters, SplitsUtf8AndDropsBlanks) {
  EXPECT_EQ(TextCharacters(" Ha\tm\nb \xC3\xA4r!\xC2\xA0" "x"),
            (std::vector<std::string>{"H", "a", "m", "b", "\xC3\xA4", "r", "!", "x"}));
  // A byte that starts no valid sequence is a character of its own.
  EXPECT_EQ(TextCharacters("a\xC3" "b\xFF"), (std::vector<std::string>{"a", "\xC3", "b", "\xFF"}));
}

TEST(Json, StringsAndNumbersReadBack) {
  const struct {
    std::string in, out;
  } strings[] = {{"plain", "\"plain\""},
                 {"quote\" back\\slash", "\"quote\\\" back\\\\slash\""},
                 {"tab\tnl\n\x01\x1f\x7f", "\"tab\\tnl\\n\\u0001\\u001F\\u007F\""},
                 {"Gr\xC3\xBC\xC3\x9F" "e", "\"Gr\xC3\xBC\xC3\x9F" "e\""}};
  for (const auto& s : strings) {
    EXPECT_EQ(cli::JsonString(s.in), s.out);
    EXPECT_EQ(test::JsonParser::Parse(cli::JsonString(s.in)).text, s.in);
  }
  for (double d : {0.0, 0.1, 1.0 / 3.0, 0.028447265625, 2.0, -1e-300, 123456789.123456789}) {
    const std::string t = cli::JsonNumber(d);
    EXPECT_EQ(std::strtod(t.c_str(), nullptr), d) << t;
    EXPECT_EQ(test::JsonParser::Parse(t).number, d);
  }
  EXPECT_EQ(cli::JsonNumber(std::nan("")), "null");
}

TEST(Json, WriterNestsAndSeparates) {
  cli::JsonWriter j;
  j.beginObject().key("a").value(1).key("b").beginArray().value("x").beginArray().endArray();
  j.beginObject().endObject().value(true).null().endArray().key("c").value(0.5).endObject();
  EXPECT_EQ(j.str(), R"({"a":1,"b":["x",[],{},true,null],"c":0.5})");
  const auto v = test::JsonParser::Parse(j.str());
  EXPECT_EQ(v["b"].items.size(), 5u);
}

// A program directory and a settings file in a sandbox.
class DataDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile_.SetFileName((box_ / "WIN.INI").string());
    profile_.SetSection("Zorbalin");
    std::filesystem::create_directories(box_ / "prog");
    options_.profile = &profile_;
    options_.programDirectory = (box_ / "prog").string();
  }
  std::string makeDatabase(const std::string& rel, const std::string& catalogueName = "FONTLIST.IDX") {
    box_.writeFile(rel + "/" + catalogueName, "");
    return box_.str() + rel + "/";
  }
  std::string storedDataDir() {
    profile_.SetDefaultText("<none>");
    profile_.SetEntry("DataDir");
    return profile_.Text();
  }
  void storeDataDir(const std::string& v) {
    profile_.SetEntry("DataDir");
    profile_.SetText(v);
  }

  test::Sandbox box_;
  TProfile profile_;
  TDataDirectoryOptions options_;
};

TEST_F(DataDirectoryTest, SettingComesFirstAndIsNotRewritten) {
  const std::string db = makeDatabase("elsewhere");
  makeDatabase("prog/ZORDATA");
  storeDataDir(db.substr(0, db.size() - 1));  // without the trailing "/"
  const auto where = LocateDataDirectory(options_);
  EXPECT_TRUE(where.found);
  EXPECT_EQ(where.directory, db);
  EXPECT_EQ(where.tried, (std::vector<std::string>{db}));
  EXPECT_EQ(storedDataDir(), db.substr(0, db.size() - 1));
}

TEST_F(DataDirectoryTest, BesideTheProgramIsFoundAndRememberedWhenUnset) {
  for (const char* setting : {"", "/no/such/dir", "relative/nothing"}) {
    storeDataDir(setting);
    const std::string db = makeDatabase("prog/ZORDATA", "fontlist.idx");
    bool switched = false;
    options_.beforeSwitch = [&] { switched = true; };
    const auto where = LocateDataDirectory(options_);
    EXPECT_TRUE(where.found) << setting;
    EXPECT_TRUE(switched);
    EXPECT_EQ(where.directory, db);
    // Only an empty setting is filled in; the user's own is kept.
    EXPECT_EQ(storedDataDir(), std::string(setting).empty() ? db : std::string(setting));
    EXPECT_EQ(where.tried.size(), std::string(setting).empty() ? 1u : 2u);
  }
}

TEST_F(DataDirectoryTest, AsksUntilTheDatabaseAppearsWithoutRemembering) {
  // A directory named like the catalogue is no catalogue.
  std::filesystem::create_directories(box_ / "prog/ZORDATA/FONTLIST.IDX");
  int asked = 0;
  options_.askForMedium = [&] {
    if (++asked == 3) {
      std::filesystem::remove(box_ / "prog/ZORDATA/FONTLIST.IDX");
      makeDatabase("prog/ZORDATA");
    }
    return true;
  };
  const auto where = LocateDataDirectory(options_);
  EXPECT_TRUE(where.found);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(storedDataDir(), "<none>");
}

TEST_F(DataDirectoryTest, GivingUpReportsWhereItLooked) {
  storeDataDir(box_.str() + "empty");
  std::filesystem::create_directories(box_ / "empty");
  int asked = 0;
  options_.askForMedium = [&] { return ++asked < 2; };
  const auto where = LocateDataDirectory(options_);
  EXPECT_FALSE(where.found);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(where.tried, (std::vector<std::string>{box_.str() + "empty/", box_.str() + "prog/ZORDATA/"}));
  // Nobody to ask: one look and done.
  options_.askForMedium = nullptr;
  EXPECT_FALSE(LocateDataDirectory(options_).found);
}

TEST(DataDirectory, ExecutableDirectoryIsThisProgramsFolder) {
  const std::string dir = ExecutableDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(dir + "test_cli"));
}

// ---------------------------------------------------------------- pictures

MonoBitmap Pattern(int w, int h) {
  MonoBitmap m(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x * 7 + y * 3) % 5 == 0 || x == w - 1) m.setPixel(x, y, true);
  return m;
}

TEST(Pictures, MonochromeSurvivesEveryBilevelFormat) {
  test::Sandbox box;
  for (int w : {1, 7, 63, 64, 65, 130}) {
    const MonoBitmap m = Pattern(w, 5);
    const std::string bmp = (box / ("m" + std::to_string(w) + ".bmp")).string();
    SavePictureBmp(Picture(m), bmp);
    const Picture back = LoadPicture(bmp);
    ASSERT_TRUE(back.isMonochrome()) << w;
    EXPECT_EQ(back.mono(), m) << w;
    for (const char* format : {"png", "pbm"}) {
      const std::string path = (box / ("m" + std::to_string(w) + "." + format)).string();
      ASSERT_TRUE(PictureToQImage(Picture(m)).save(QString::fromStdString(path), format));
      const Picture p = LoadPicture(path);
      ASSERT_TRUE(p.isMonochrome()) << format << w;
      EXPECT_EQ(p.mono(), m) << format << w;
    }
  }
}

// A file name is taken by its bytes: one in Latin-1 (no UTF-8) is written
// and read back like any other.
TEST(Pictures, FileNamesThatAreNoUtf8) {
  test::Sandbox box;
  MonoBitmap m(13, 7);
  m.fillRect(2, 1, 9, 6, true);
  const std::string path = box.str() + "caf\xE9.bmp";
  SavePictureBmp(Picture(m), path);
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(path)));
  EXPECT_EQ(LoadPicture(path), Picture(m));
}

TEST(Pictures, PaletteDecidesBetweenMonochromeAndColour) {
  const MonoBitmap m = Pattern(9, 4);
  QImage inverted = PictureToQImage(Picture(m));
  inverted.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});  // index 0 is black now
  const Picture p = QImageToPicture(inverted);
  ASSERT_TRUE(p.isMonochrome());
  MonoBitmap expected = m;
  expected.invert();
  EXPECT_EQ(p.mono(), expected);

  QImage grey = PictureToQImage(Picture(m));
  grey.setColorTable({qRgb(255, 255, 255), qRgb(1, 1, 1)});  // nearly black is not black
  EXPECT_FALSE(QImageToPicture(grey).isMonochrome());
}

TEST(Pictures, ColourKeepsPixelsAndComposesAlphaOntoWhite) {
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(10, 20, 30, 255));
  image.setPixel(1, 0, qRgba(0, 0, 0, 0));
  image.setPixel(2, 0, qRgba(0, 100, 200, 128));
  const Picture p = QImageToPicture(image);
  ASSERT_FALSE(p.isMonochrome());
  EXPECT_EQ(p.pixel(0, 0), MakeRgb(10, 20, 30));
  EXPECT_EQ(p.pixel(1, 0), kWhite);
  EXPECT_EQ(p.pixel(2, 0), MakeRgb(127, 177, 227));
  // And back out as a 24-bit file.
  test::Sandbox box;
  SavePictureBmp(p, (box / "c.bmp").string());
  EXPECT_EQ(LoadPicture((box / "c.bmp").string()), p);
}

TEST(Pictures, JpegAndGifOpenWithoutAnApplicationObject) {
  test::Sandbox box;
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(qRgb(200, 10, 10));
  const std::string jpg = (box / "c.jpg").string();
  ASSERT_TRUE(image.save(QString::fromStdString(jpg), "jpeg"));
  const Picture p = LoadPicture(jpg);
  EXPECT_FALSE(p.isMonochrome());
  EXPECT_EQ(p.width(), 8);
  // The smallest GIF: 1 x 1, black, two-entry palette.
  const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0x80, 0, 0,
                               0, 0, 0, 255, 255, 255, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                               2, 2, 0x44, 0x01, 0, 0x3B};
  box.writeFile("b.gif", std::string(reinterpret_cast<const char*>(gif), sizeof gif));
  const Picture g = LoadPicture((box / "b.gif").string());
  ASSERT_EQ(g.width(), 1);
  EXPECT_EQ(g.pixel(0, 0), kBlack);
}

TEST(Pictures, AnA4PageAt600DpiOpens) {
  test::Sandbox box;
  MonoBitmap page(4960, 7016);
  page.fillRect(100, 200, 4900, 201, true);
  const std::string path = (box / "a4.bmp").string();
  SavePictureBmp(Picture(page), path);
  const Picture p = LoadPicture(path);
  ASSERT_TRUE(p.isMonochrome());
  EXPECT_EQ(p.mono(), page);
}

// A BMP header claiming the given size, followed by a few bytes only.
std::string BmpHeader(std::int32_t w, std::int32_t h) {
  std::string s(62, '\0');
  auto put32 = [&s](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) s[at + k] = char((v >> (8 * k)) & 0xFF);
  };
  s[0] = 'B';
  s[1] = 'M';
  put32(2, 62 + 16);
  put32(10, 62);
  put32(14, 40);
  put32(18, std::uint32_t(w));
  put32(22, std::uint32_t(h));
  s[26] = 1;
  s[28] = 1;  // 1 bit per pixel
  put32(46, 2);
  put32(58, 0x00FFFFFF);
  return s + std::string(16, '\0');
}

TEST(Pictures, FailuresNameTheFile) {
  test::Sandbox box;
  box.writeFile("text.bmp", "this is no picture at all\n");
  box.writeFile("huge.bmp", BmpHeader(40000, 10));
  box.writeFile("tall.bmp", BmpHeader(10, 30001));
  {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    const std::string whole = (box / "whole.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(whole), "png"));
    const std::string bytes = box.readFile("whole.png");
    box.writeFile("short.png", bytes.substr(0, bytes.size() / 2));
  }
  std::filesystem::create_directories(box / "dir.bmp");
  const struct {
    std::string file, words;
  } cases[] = {{"missing.bmp", "No such file"}, {"dir.bmp", "directory"},
               {"text.bmp", "not a BMP"},      {"huge.bmp", "too large"},
               {"tall.bmp", "too large"},      {"short.png", "damaged"}};
  for (const auto& c : cases) {
    const std::string path = (box / c.file).string();
    try {
      LoadPicture(path);
      ADD_FAILURE() << c.file << " opened";
    } catch (const ZorError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path), std::string::npos) << what;
      EXPECT_NE(what.find(c.words), std::string::npos) << what;
    }
  }
  EXPECT_THROW(SavePictureBmp(Picture(Pattern(3, 3)), (box / "no/such/dir/x.bmp").string()), ZorError);
}

}  // namespace
}  // namespace zor

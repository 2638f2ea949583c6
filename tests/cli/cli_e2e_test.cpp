// zorbalin-cli end to end: a small database built from installed DejaVu
// fonts, pages drawn with the same fonts, and the program run as a process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/char_index.h"
#include "engine/core/colour_bitmap.h"
#include "engine/core/mono_bitmap.h"
#include "engine/database/database.h"
#include "engine/database/font_entry.h"
#include "engine/scan/text_segmentation.h"
#include "engine/scan/turn.h"
#include "json_value.h"
#include "platform/fonts/ft_rasteriser.h"
#include "platform/install/install_layout.h"
#include "platform/qt/image_io.h"
#include "support/child_process.h"
#include "support/sandbox.h"

namespace zor {
namespace {

using Outcome = test::ChildOutcome;

// Runs the tool with the arguments; settings go to configDir.
Outcome RunCli(const std::vector<std::string>& args, const std::string& configDir,
               const char* program = ZORBALIN_CLI_PATH) {
  test::ChildOptions options;
  options.configDir = configDir;
  return test::RunChild(program, args, options);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

struct PageLayout {
  const char* name;   // file name
  const char* font;   // family
  char style;
  std::vector<std::string> lines;
};

// The text drawn on a page, in the font, at a cell height of 120 pixels.
MonoBitmap DrawPage(const PageLayout& layout) {
  FreeTypeRasteriser r;
  EXPECT_TRUE(r.SelectFont(layout.font, layout.style, {FontSize::Kind::CellHeight, 120})) << layout.font;
  int width = 0;
  for (const auto& l : layout.lines) width = std::max(width, r.TextWidth(l));
  MonoBitmap page(width + 60, 120 * static_cast<int>(layout.lines.size()) + 60);
  for (std::size_t k = 0; k < layout.lines.size(); ++k)
    r.DrawText(page, 30, 30 + 120 * static_cast<int>(k), layout.lines[k]);
  return page;
}

// The page as a soft grey scan: each pixel paper less step for every ink
// pixel of its 3 x 3 neighbourhood, with grey noise of the given spread.
ColourBitmap SoftGrey(const MonoBitmap& page, int paper, int step, double spread) {
  std::mt19937 rng(8);
  std::normal_distribution<double> noise(0, spread > 0 ? spread : 1);
  ColourBitmap grey(page.width(), page.height());
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      int inked = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) inked += page.isBlack(x + dx, y + dy);
      const double n = spread > 0 ? noise(rng) : 0;
      const int v = std::clamp(int(std::lround(paper - inked * step + n)), 1, 255);
      grey.setPixel(x, y, MakeRgb(v, v, v));
    }
  return grey;
}

class CliEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    box_ = new test::Sandbox();
    db_ = box_->str() + "db/";
    const Outcome built = RunCli({"build-database", db_, "--family", "DejaVu Sans*", "--family",
                                  "DejaVu Serif*"}, config());
    ASSERT_EQ(built.code, 0) << built.err;
    for (const PageLayout& p : Pages()) {
      const MonoBitmap page = DrawPage(p);
      SavePictureBmp(Picture(page), box_->str() + p.name);
    }
  }
  static void TearDownTestSuite() {
    delete box_;
    box_ = nullptr;
  }

  static const std::vector<PageLayout>& Pages() {
    static const std::vector<PageLayout> pages = {
        {"serif.bmp", "DejaVu Serif", ' ', {"Hamburgefonts"}},
        {"sansbold.bmp", "DejaVu Sans", '1', {"Quixotic 42"}},
        {"condita.bmp", "DejaVu Sans Condensed", '2', {"Whisky", "jumps 7"}},
    };
    return pages;
  }
  static std::string config() { return box_->str() + "config"; }
  static std::string path(const std::string& rel) { return box_->str() + rel; }
  static Outcome Run(const std::vector<std::string>& args) { return RunCli(args, config()); }

  static std::string TextOf(const PageLayout& p) {
    std::string t;
    for (const auto& l : p.lines) t += (t.empty() ? "" : " ") + l;
    return t;
  }

  static test::Sandbox* box_;
  static std::string db_;
};
test::Sandbox* CliEndToEnd::box_ = nullptr;
std::string CliEndToEnd::db_;

TEST_F(CliEndToEnd, TheDrawnFontComesFirst) {
  for (const PageLayout& p : Pages()) {
    const Outcome o = Run({"identify", path(p.name), "--data", db_, "--text", TextOf(p)});
    ASSERT_EQ(o.code, 0) << p.name << ": " << o.err;
    const auto lines = SplitLines(o.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], path(p.name));
    EXPECT_EQ(lines[1], "");
    const auto heading = std::find(lines.begin(), lines.end(), "Conclusion");
    ASSERT_NE(heading, lines.end()) << o.out;
    ASSERT_NE(heading + 1, lines.end()) << o.out;
    const std::string title = EntryTitle(TFontEntry{p.font, "---", 0, p.style});
    // The best font is found in every character: " all " stands in the count field.
    EXPECT_EQ((heading + 1)->rfind(" all   ", 0), 0u) << *(heading + 1);
    EXPECT_NE((heading + 1)->find("%  " + title + " ("), std::string::npos) << *(heading + 1);
    // Six conclusion lines by default.
    EXPECT_EQ(lines.end() - heading - 1, 6) << o.out;
  }
}

// A grey scan holds next to no pixel of exactly black: its ink is taken by
// brightness, for --text always and for --mark with --threshold.
TEST_F(CliEndToEnd, AGreyScanIsMadeBlackAndWhiteByBrightness) {
  const PageLayout& p = Pages()[0];
  const MonoBitmap page = DrawPage(p);
  const ColourBitmap grey = SoftGrey(page, 220, 19, 6);
  SavePictureBmp(Picture(grey), path("grey.bmp"));
  const std::string title = EntryTitle(TFontEntry{p.font, "---", 0, p.style});
  const auto bestLine = [](const std::string& out) {
    const auto lines = SplitLines(out);
    const auto heading = std::find(lines.begin(), lines.end(), "Conclusion");
    return heading != lines.end() && heading + 1 != lines.end() ? *(heading + 1) : std::string();
  };

  const Outcome text = Run({"identify", path("grey.bmp"), "--data", db_, "--text", TextOf(p)});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_NE(bestLine(text.out).find("%  " + title + " ("), std::string::npos) << text.out;

  // The first glyph's ink, clicked inside a stroke.
  int cx = -1, cy = -1;
  for (int x = 1; x < page.width() && cx < 0; ++x)
    for (int y = 1; y < page.height(); ++y) {
      int inked = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) inked += page.isBlack(x + dx, y + dy);
      if (inked == 9) {
        cx = x;
        cy = y;
        break;
      }
    }
  ASSERT_GE(cx, 0);
  const std::string mark = std::to_string(cx) + "," + std::to_string(cy) + "=H";
  const Outcome clicked = Run({"identify", path("grey.bmp"), "--data", db_, "--mark", mark, "--threshold", "auto",
                               "--json"});
  ASSERT_EQ(clicked.code, 0) << clicked.err;
  EXPECT_NE(clicked.out.find("\"char\":\"H\""), std::string::npos) << clicked.out;

  for (const char* bad : {"256", "-1", "dark"}) {
    const Outcome o = Run({"identify", path("grey.bmp"), "--data", db_, "--text", "x", "--threshold", bad});
    EXPECT_EQ(o.code, 2) << bad;
    EXPECT_NE(o.err.find("--threshold"), std::string::npos) << o.err;
  }
}

// A grey page turned by 4 degrees under a light that falls off across it:
// automatic marking straightens it and takes its ink by the local paper,
// and the JSON says so; without straightening the glyphs do not line up.
TEST_F(CliEndToEnd, ATurnedGreyPageUnderUnevenLightIsStraightenedFirst) {
  const PageLayout& p = Pages()[0];
  MonoBitmap page = DrawPage(p);
  MonoBitmap turned = page;
  ASSERT_EQ(TurnPictureBy(turned, -4.0 * 3.14159265358979 / 180, true, nullptr), TurnOutcome::Turned);
  ColourBitmap grey(turned.width(), turned.height());
  for (int y = 0; y < turned.height(); ++y)
    for (int x = 0; x < turned.width(); ++x) {
      const int paper = 240 - 110 * x / turned.width();  // from 240 down to 130
      const int v = turned.isBlack(x, y) ? paper / 5 : paper;
      grey.setPixel(x, y, MakeRgb(v, v, v));
    }
  SavePictureBmp(Picture(grey), path("turned-grey.bmp"));
  const std::string title = EntryTitle(TFontEntry{p.font, "---", 0, p.style});

  const Outcome o = Run({"identify", path("turned-grey.bmp"), "--data", db_, "--text", TextOf(p), "--json"});
  ASSERT_EQ(o.code, 0) << o.err;
  const test::JsonValue json = test::JsonParser::Parse(o.out);
  const test::JsonValue& prepared = json["page"];
  EXPECT_EQ(prepared["threshold"]["asked"].text, "auto");
  EXPECT_EQ(prepared["threshold"]["method"].text, "sauvola");
  EXPECT_TRUE(prepared["deskew"]["found"].boolean);
  EXPECT_TRUE(prepared["deskew"]["turned"].boolean);
  EXPECT_NEAR(prepared["deskew"]["degrees"].number, -4.0, 0.2);  // rising to the right
  EXPECT_EQ(json["conclusion"]["entries"][0]["title"].text, title) << o.out;

  const Outcome off = Run({"identify", path("turned-grey.bmp"), "--data", db_, "--text", TextOf(p),
                           "--deskew", "off", "--json"});
  if (off.code == 0) {
    const test::JsonValue j = test::JsonParser::Parse(off.out);
    EXPECT_EQ(j["page"]["deskew"].kind, test::JsonValue::Kind::Null);
  }
  // Clicks are positions on the page as it is: no turning under them.
  const Outcome clash = Run({"identify", path("turned-grey.bmp"), "--data", db_, "--mark", "1,1=a",
                             "--deskew", "auto"});
  EXPECT_EQ(clash.code, 2) << clash.err;
}

// A damaged copy of the sorted catalogue lists as the catalogue does; a
// character without its pattern file is named in a warning; a database
// without fonts is an error, not an empty answer.
TEST_F(CliEndToEnd, DamagedOrEmptyDatabasesAreToldNotAnsweredEmpty) {
  namespace fs = std::filesystem;
  const std::string copy = path("damaged/");
  fs::copy(db_, copy, fs::copy_options::recursive);
  const Outcome before = Run({"catalogue", "--data", copy});
  ASSERT_EQ(before.code, 0) << before.err;
  {
    std::FILE* f = std::fopen((copy + "FONTLIST.ALL").c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 60 + 52, SEEK_SET);
    std::fputs("\x01\x02junk", f);
    std::fclose(f);
  }
  const Outcome damaged = Run({"catalogue", "--data", copy});
  EXPECT_EQ(damaged.code, 0) << damaged.err;
  EXPECT_EQ(damaged.out, before.out);
  EXPECT_NE(damaged.err.find("FONTLIST.ALL"), std::string::npos) << damaged.err;

  fs::remove(copy + "DTA/c" + std::to_string(CharIndex('H')));
  const PageLayout& p = Pages()[0];
  const Outcome missing = Run({"identify", path(p.name), "--data", copy, "--text", TextOf(p)});
  EXPECT_EQ(missing.code, 0) << missing.err;
  EXPECT_NE(missing.err.find("no patterns for 'H' in this database"), std::string::npos) << missing.err;

  std::FILE* f = std::fopen((copy + "FONTLIST.IDX").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"identify", path(p.name), "--data", copy, "--text", TextOf(p)},
        std::vector<std::string>{"catalogue", "--data", copy}}) {
    const Outcome empty = Run(args);
    EXPECT_EQ(empty.code, 1) << args[0];
    EXPECT_NE(empty.err.find("holds no fonts"), std::string::npos) << empty.err;
    EXPECT_TRUE(empty.out.empty()) << empty.out;
  }
}

// Without --mark and --text the page's characters are read (OCR) and
// named; a page without characters is an error with nothing printed.
TEST_F(CliEndToEnd, WithoutTextTheCharactersAreReadOnThePage) {
  const PageLayout& p = Pages()[1];
  const Outcome o = Run({"identify", path(p.name), "--data", db_, "--json"});
  ASSERT_EQ(o.code, 0) << o.err;
  const test::JsonValue json = test::JsonParser::Parse(o.out);
  const test::JsonValue& chars = json["characters"];
  ASSERT_GE(chars.items.size(), 6u);
  for (const auto& c : chars.items) {
    EXPECT_EQ(c["source"].text, "ocr");
    EXPECT_GE(c["confidence"].number, 90);
    // Each is a character of the page's text.
    EXPECT_NE(TextOf(p).find(c["char"].text), std::string::npos) << c["char"].text;
  }
  EXPECT_EQ(json["conclusion"]["entries"][0]["title"].text, EntryTitle(TFontEntry{p.font, "---", 0, p.style}));

  SavePictureBmp(Picture(MonoBitmap(300, 120)), path("nothing.bmp"));
  const Outcome blank = Run({"identify", path("nothing.bmp"), "--data", db_});
  EXPECT_EQ(blank.code, 1);
  EXPECT_NE(blank.err.find("no characters"), std::string::npos) << blank.err;
  EXPECT_TRUE(blank.out.empty());
}

// The twin groups beside the catalogue name a conclusion entry's designs
// that are the same, in identify's and catalogue's JSON; without the file
// there are none.
TEST_F(CliEndToEnd, TwinGroupsAreShownInTheJson) {
  namespace fs = std::filesystem;
  const std::string copy = path("twins/");
  fs::copy(db_, copy, fs::copy_options::recursive);
  fs::remove(copy + "TWINS.TXT");
  const PageLayout& p = Pages()[0];
  const auto bestOf = [&](const std::string& dir) {
    const Outcome o = Run({"identify", path(p.name), "--data", dir, "--text", TextOf(p), "--json"});
    EXPECT_EQ(o.code, 0) << o.err;
    return test::JsonParser::Parse(o.out)["conclusion"]["entries"][0];
  };
  const test::JsonValue alone = bestOf(copy);
  EXPECT_EQ(alone["twin_group"].kind, test::JsonValue::Kind::Null);
  EXPECT_TRUE(alone["same_design_as"].items.empty());

  // The best font and font 0 (or 1) made one design by hand.
  const int best = static_cast<int>(alone["font"].number);
  const int other = best == 0 ? 1 : 0;
  box_->writeFile("twins/TWINS.TXT", "fonts " + std::to_string(TDatabase(copy).FontCount()) +
                                         "\nthreshold 0.01\ntwins " + std::to_string(std::min(best, other)) +
                                         " " + std::to_string(std::max(best, other)) + "\n");
  const test::JsonValue paired = bestOf(copy);
  EXPECT_EQ(paired["twin_group"].number, 0);
  ASSERT_EQ(paired["same_design_as"].items.size(), 1u);
  EXPECT_EQ(paired["same_design_as"][0].text, EntryTitle(TDatabase(copy).ReadFontEntry(other)));

  const Outcome listed = Run({"catalogue", "--data", copy, "--json"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  int withTwin = 0;
  const test::JsonValue rows = test::JsonParser::Parse(listed.out)["rows"];
  for (const auto& row : rows.items) withTwin += !row["same_design_as"].items.empty();
  EXPECT_EQ(withTwin, 2);
}

// On a grey page whose ink is taken by brightness the characters are
// measured on the grey levels unless binary is asked for; the JSON says
// which, and a black-and-white page is counted as always.
TEST_F(CliEndToEnd, GreyPagesAreMeasuredInGrey) {
  const PageLayout& p = Pages()[0];
  const MonoBitmap page = DrawPage(p);
  const ColourBitmap grey = SoftGrey(page, 225, 21, 0);
  SavePictureBmp(Picture(grey), path("soft.bmp"));
  const std::string title = EntryTitle(TFontEntry{p.font, "---", 0, p.style});
  const auto run = [&](const std::string& image, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"identify", image, "--data", db_, "--text", TextOf(p), "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    const Outcome o = Run(args);
    EXPECT_EQ(o.code, 0) << o.err;
    return test::JsonParser::Parse(o.out);
  };
  struct Case {
    std::string image;
    std::vector<std::string> extra;
    const char* features;
  } cases[] = {{path("soft.bmp"), {}, "grey"},
               {path("soft.bmp"), {"--features", "binary"}, "binary"},
               {path(p.name), {"--features", "grey"}, "binary"}};
  for (const Case& c : cases) {
    const test::JsonValue json = run(c.image, c.extra);
    ASSERT_FALSE(json["characters"].items.empty());
    for (const auto& ch : json["characters"].items) EXPECT_EQ(ch["features"].text, c.features) << c.image;
    EXPECT_EQ(json["conclusion"]["entries"][0]["title"].text, title) << c.image << " " << c.features;
  }
  EXPECT_EQ(Run({"identify", path("soft.bmp"), "--data", db_, "--features", "colour"}).code, 2);
}

// --refine reorders near ties only: the same entries, the drawn font still
// first; a database without proportions says so and keeps the order.
TEST_F(CliEndToEnd, RefineReordersTheConclusionOnlyWithProportions) {
  namespace fs = std::filesystem;
  ASSERT_TRUE(fs::exists(db_ + "PROPORT.DAT")) << "a build records the fonts' proportions";
  const PageLayout& p = Pages()[2];
  const auto entries = [&](const std::string& dir, bool refine, std::string* err) {
    std::vector<std::string> args = {"identify", path(p.name), "--data", dir, "--text", TextOf(p), "--json"};
    if (refine) args.push_back("--refine");
    const Outcome o = Run(args);
    EXPECT_EQ(o.code, 0) << o.err;
    if (err) *err = o.err;
    std::vector<std::string> titles;
    const test::JsonValue json = test::JsonParser::Parse(o.out);
    for (const auto& e : json["conclusion"]["entries"].items) titles.push_back(e["title"].text);
    return titles;
  };
  std::vector<std::string> plain = entries(db_, false, nullptr), refined = entries(db_, true, nullptr);
  ASSERT_FALSE(refined.empty());
  EXPECT_EQ(refined[0], EntryTitle(TFontEntry{p.font, "---", 0, p.style}));
  std::sort(plain.begin(), plain.end());
  std::sort(refined.begin(), refined.end());
  EXPECT_EQ(plain, refined);

  const std::string copy = path("noprop/");
  fs::copy(db_, copy, fs::copy_options::recursive);
  fs::remove(copy + "PROPORT.DAT");
  std::string err;
  const std::vector<std::string> unrefined = entries(copy, true, &err);
  EXPECT_EQ(unrefined, entries(copy, false, nullptr));
  EXPECT_NE(err.find("PROPORT.DAT"), std::string::npos) << err;
}

TEST_F(CliEndToEnd, JsonCarriesTheSameResult) {
  const PageLayout& p = Pages()[0];
  const Outcome o = Run({"identify", path(p.name), "--data", db_, "--text", TextOf(p), "--json",
                         "--hits", "3"});
  ASSERT_EQ(o.code, 0) << o.err;
  const test::JsonValue v = test::JsonParser::Parse(o.out);
  EXPECT_EQ(v["image"].text, path(p.name));
  EXPECT_EQ(v["data_dir"].text, db_);
  EXPECT_EQ(v["font_count"].number, TDatabase(db_).FontCount());
  const auto& chars = v["characters"].items;
  // Each character is named once.
  std::string distinct;
  for (char c : std::string("Hamburgefonts"))
    if (distinct.find(c) == std::string::npos) distinct += c;
  ASSERT_EQ(chars.size(), distinct.size());
  for (std::size_t k = 0; k < chars.size(); ++k) {
    const auto& c = chars[k];
    if (k > 0) {
      EXPECT_LT(chars[k - 1]["index"].number, c["index"].number);  // index order
    }
    EXPECT_EQ(c["state"].text, "searched");
    EXPECT_EQ(c["counts"].items.size(), 64u);
    for (const auto& cell : c["counts"].items) EXPECT_EQ(cell[0].number + cell[1].number, 4096);
    EXPECT_EQ(c["marked_rect"].items.size(), 4u);
    // Every used position is listed, best first, whatever --hits says.
    const auto& hits = c["hits"].items;
    EXPECT_GT(hits.size(), 3u);
    for (std::size_t k = 1; k < hits.size(); ++k)
      EXPECT_LE(hits[k - 1]["distance"].number, hits[k]["distance"].number);
    EXPECT_EQ(c["char"].text.size(), 1u);
  }
  const auto& entries = v["conclusion"]["entries"].items;
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0]["title"].text, p.font);
  EXPECT_EQ(entries[0]["style"].text, " ");
  EXPECT_EQ(entries[0]["char_count"].number, v["conclusion"]["chars_with_hits"].number);
  for (const auto& e : entries) {
    EXPECT_EQ(e["similarity"].number, (1.0 - e["distance"].number) * 100.0);
    EXPECT_TRUE(e.has("foundry") && e.has("name") && e.has("match_class") && e.has("font"));
  }
  EXPECT_TRUE(v["warnings"].kind == test::JsonValue::Kind::Array);

  // The report prints the same best distance.
  const Outcome report = Run({"identify", path(p.name), "--data", db_, "--text", TextOf(p)});
  char buf[32];
  std::snprintf(buf, sizeof buf, "%6.2f", (1.0 - entries[0]["distance"].number) * 100.0);
  EXPECT_NE(report.out.find(std::string(" all   ") + buf + " %  " + p.font), std::string::npos);
}

TEST_F(CliEndToEnd, ClickedMarksEqualAutomaticMarks) {
  // The page "Whisky / jumps 7": mark "W" with one click and "i" and "j"
  // with a click on the stem and a Shift click on the dot.
  const PageLayout& p = Pages()[2];
  const Picture page = LoadPicture(path(p.name));
  const auto glyphs = SegmentCharacters(page.mono());
  ASSERT_EQ(glyphs.size(), 12u);
  auto mark = [](const TSegmentedGlyph& g, char c) {
    std::string m;
    for (const auto& s : g.seeds) m += (m.empty() ? "" : "+") + std::to_string(s.x) + "," + std::to_string(s.y);
    return m + "=" + c;
  };
  ASSERT_EQ(glyphs[2].seeds.size(), 2u);  // the "i" of "Whisky"
  ASSERT_EQ(glyphs[6].seeds.size(), 2u);  // the "j" of "jumps"
  const Outcome clicked = Run({"identify", path(p.name), "--data", db_, "--json", "--mark",
                               mark(glyphs[0], 'W'), "--mark", mark(glyphs[2], 'i'), "--mark",
                               mark(glyphs[6], 'j')});
  ASSERT_EQ(clicked.code, 0) << clicked.err;
  const Outcome automatic = Run({"identify", path(p.name), "--data", db_, "--json", "--text", TextOf(p)});
  ASSERT_EQ(automatic.code, 0) << automatic.err;
  const auto a = test::JsonParser::Parse(clicked.out)["characters"];
  const auto b = test::JsonParser::Parse(automatic.out)["characters"];
  ASSERT_EQ(a.items.size(), 3u);
  ASSERT_EQ(b.items.size(), 11u);  // the second "s" is named once
  for (std::size_t k = 0; k < 3; ++k) {
    const test::JsonValue* same = nullptr;
    for (const auto& c : b.items)
      if (c["char"].text == a[k]["char"].text) same = &c;
    ASSERT_NE(same, nullptr) << a[k]["char"].text;
    for (std::size_t cell = 0; cell < 64; ++cell)
      EXPECT_EQ(a[k]["counts"][cell][0].number, (*same)["counts"][cell][0].number) << k << "/" << cell;
  }
  // The dot is part of the "i": its selection reaches above the stem.
  const auto& box = a[1]["selection_box"];
  EXPECT_EQ(box[1].number, glyphs[2].box.Top);
  EXPECT_EQ(box[3].number, glyphs[2].box.Bottom);
}

TEST_F(CliEndToEnd, ExitCodesAndOneLineMessages) {
  box_->writeFile("notes.txt", "no picture\n");
  SavePictureBmp(Picture(MonoBitmap(200, 100)), path("blank.bmp"));
  std::filesystem::create_directories(path("empty"));
  const std::string serif = path("serif.bmp");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string says;
  } cases[] = {
      {{}, 2, "no command"},
      {{"frobnicate"}, 2, "frobnicate"},
      {{"identify"}, 2, "IMAGE"},
      {{"identify", serif, "--data", db_, "--text", "x", "--mark", "1,1=a"}, 2, "--mark or --text"},
      {{"identify", serif, "--data", db_, "--mark", "1,1=%"}, 2, "%"},
      {{"identify", serif, "--data", db_, "--text", "x", "--hits", "0"}, 2, "--hits"},
      {{"identify", serif, "--data", db_, "--text", "x", "--conclusion", "62"}, 2, "--conclusion"},
      {{"identify", serif, "--bogus"}, 2, "--bogus"},
      {{"catalogue", "--data"}, 2, "--data"},
      {{"build-database"}, 2, "DIR"},
      {{"build-database", path("x"), "--jobs", "none"}, 2, "--jobs"},
      {{"identify", path("missing.bmp"), "--data", db_, "--text", "x"}, 1, "missing.bmp"},
      {{"identify", path("notes.txt"), "--data", db_, "--text", "x"}, 1, "notes.txt"},
      {{"identify", serif, "--data", path("empty"), "--text", "x"}, 1, "FONTLIST.IDX"},
      {{"identify", path("blank.bmp"), "--data", db_, "--text", "Hamburg"}, 1, "lines up"},
      {{"identify", serif, "--data", db_, "--mark", "0,0=a"}, 1, "no character"},
      {{"catalogue", "--data", path("nowhere")}, 1, "nowhere"},
      {{"generate", "--data", path("gen"), "No Such Font Family"}, 1, "No Such Font Family"},
  };
  for (const auto& c : cases) {
    const Outcome o = Run(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(o.code, c.code) << shown << "\n" << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << shown << "\n" << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << shown << "\n" << o.err;
    EXPECT_TRUE(o.out.empty()) << shown << "\n" << o.out;
  }
  // A text that names more characters than the page shows: what lines up
  // is named, the rest told in one warning.
  const Outcome longer = Run({"identify", serif, "--data", db_, "--text", "Hamburgefonts and more"});
  EXPECT_EQ(longer.code, 0) << longer.err;
  // The characters too small for a good result are told in one line too.
  EXPECT_EQ(std::count(longer.err.begin(), longer.err.end(), '\n'), 2) << longer.err;
  EXPECT_NE(longer.err.find(" named characters: "), std::string::npos) << longer.err;
  EXPECT_NE(longer.err.find("found no glyph"), std::string::npos) << longer.err;
}

TEST_F(CliEndToEnd, HelpAndVersion) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"identify", "--help"}, {"catalogue", "-h"},
        {"fonts", "--help"}, {"generate", "--help"}, {"build-database", "--help"}, {"help", "identify"}}) {
    const Outcome o = Run(args);
    EXPECT_EQ(o.code, 0) << args[0];
    EXPECT_NE(o.out.find("usage: zorbalin-cli"), std::string::npos) << args[0];
    EXPECT_TRUE(o.err.empty());
  }
  const Outcome v = Run({"--version"});
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out.rfind("zorbalin-cli ", 0), 0u);
}

TEST_F(CliEndToEnd, CatalogueListsSortedRowsAndSearches) {
  const Outcome all = Run({"catalogue", "--data", db_});
  ASSERT_EQ(all.code, 0) << all.err;
  const auto rows = SplitLines(all.out);
  const TDatabase db(db_);
  ASSERT_EQ(static_cast<std::int32_t>(rows.size()), db.FontCount());
  ASSERT_GE(rows.size(), 8u);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const TFontEntry e = db.ReadSortedEntry(static_cast<std::int32_t>(r));
    EXPECT_EQ(rows[r], EntryDisplayText(e));
    if (r > 0) {
      EXPECT_LE(CompareSortKeys(SortKey(db.ReadSortedEntry(static_cast<std::int32_t>(r - 1))), SortKey(e)), 0);
    }
  }
  // Every style of the DejaVu families asked for is there, each once.
  for (const char* title : {"DejaVu Sans", "DejaVu Sans <bol>", "DejaVu Serif <ita>",
                            "DejaVu Serif <bol,ita>", "DejaVu Sans Condensed <ita>"})
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [&](const std::string& r) { return r.rfind(std::string(title) + "  (", 0) == 0; }),
              1)
        << title;

  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (const std::string target : {"serif <bol", "CONDENSED <ITA>", "fonts project", "zz no match"}) {
    const Outcome found = Run({"catalogue", "--data", db_, "--search", target});
    ASSERT_EQ(found.code, 0) << found.err;
    std::vector<std::string> expected;
    for (const auto& r : rows)
      if (upper(r).find(upper(target)) != std::string::npos) expected.push_back(r);
    EXPECT_EQ(SplitLines(found.out), expected) << target;
  }
  const Outcome json = Run({"catalogue", "--data", db_, "--search", "mono", "--json"});
  ASSERT_EQ(json.code, 0);
  const auto v = test::JsonParser::Parse(json.out);
  EXPECT_EQ(v["font_count"].number, db.FontCount());
  EXPECT_EQ(v["rows"].items.size(), 4u);
  for (const auto& r : v["rows"].items) EXPECT_NE(r["text"].text.find("Mono"), std::string::npos);
}

TEST_F(CliEndToEnd, DataDirectoryFromTheSettings) {
  const std::string cfg = path("cfg-datadir");
  box_->writeFile("cfg-datadir/WIN.INI", "[Zorbalin]\nDataDir=" + db_.substr(0, db_.size() - 1) + "\n");
  const Outcome o = RunCli({"catalogue"}, cfg);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(static_cast<std::int32_t>(SplitLines(o.out).size()), TDatabase(db_).FontCount());
  // Nothing configured and nothing beside the program (a copy of it in a
  // folder of its own, since the build folder may hold the default
  // database): the message says where it looked.
  const std::string program = path("bin") + "/zorbalin-cli";
  std::filesystem::create_directories(path("bin"));
  std::filesystem::copy_file(ZORBALIN_CLI_PATH, program,
                             std::filesystem::copy_options::overwrite_existing);
  // The user's own data folder is the sandbox's, never this machine's.
  test::ChildOptions options;
  options.configDir = path("cfg-none");
  options.environment = {{"XDG_DATA_HOME", path("no-data")}};
  const Outcome none = test::RunChild(program, {"catalogue"}, options);
  EXPECT_EQ(none.code, 1);
  const std::string beside = path("bin") + "/ZORDATA/";
  EXPECT_NE(none.err.find(beside), std::string::npos) << none.err;
}

// Without a setting and nothing beside the program, the user's database
// ($XDG_DATA_HOME/zorbalin/ZORDATA) comes before the installed one
// (share/zorbalin/ZORDATA beside the program's bin/).
TEST_F(CliEndToEnd, DataDirectoryFromTheUsersOrTheInstalledFolder) {
  namespace fs = std::filesystem;
  const std::string program = path("prefix/bin") + "/zorbalin-cli";
  fs::create_directories(path("prefix/bin"));
  fs::copy_file(ZORBALIN_CLI_PATH, program, fs::copy_options::overwrite_existing);
  const std::string user = path("xdg") + "/zorbalin/ZORDATA/";
  const std::string installed = InstalledDataDirectory(path("prefix/bin"));
  ASSERT_EQ(installed.rfind(path("prefix") + "/", 0), 0u) << installed;
  const std::int32_t fonts = TDatabase(db_).FontCount();
  const struct {
    bool user, installed;
    std::string expected;  // "" for none
  } cases[] = {
      {true, true, user}, {false, true, installed}, {true, false, user}, {false, false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    for (const auto& [holds, dir] : {std::pair{c.user, user}, std::pair{c.installed, installed}}) {
      fs::remove_all(dir);
      if (!holds) continue;
      fs::create_directories(dir);
      fs::copy(db_, dir, fs::copy_options::recursive);
    }
    test::ChildOptions options;
    options.configDir = path("cfg-lookup");
    options.environment = {{"XDG_DATA_HOME", path("xdg")}};
    fs::remove_all(options.configDir);
    const Outcome o = test::RunChild(program, {"catalogue", "--json"}, options);
    if (c.expected.empty()) {
      EXPECT_EQ(o.code, 1);
      EXPECT_NE(o.err.find(user), std::string::npos) << o.err;
      EXPECT_NE(o.err.find(installed), std::string::npos) << o.err;
      continue;
    }
    ASSERT_EQ(o.code, 0) << o.err;
    const auto v = test::JsonParser::Parse(o.out);
    EXPECT_EQ(v["data_dir"].text, c.expected);
    EXPECT_EQ(v["font_count"].number, fonts);
    // Only a database beside the program is remembered in DataDir.
    EXPECT_FALSE(fs::exists(options.configDir + "/WIN.INI") &&
                 box_->readFile("cfg-lookup/WIN.INI").find("DataDir=/") != std::string::npos);
  }
  // The usage names the installed folder of the program that prints it.
  const Outcome help = test::RunChild(program, {"help"}, {});
  EXPECT_NE(help.out.find(installed.substr(0, installed.size() - 1) + "."), std::string::npos) << help.out;
}

TEST_F(CliEndToEnd, RebuildingAddsNothingAndKeepsTheFiles) {
  const std::string before = box_->readFile("db/FONTLIST.IDX");
  const Outcome again = Run({"build-database", db_, "--family", "DejaVu Serif", "--jobs", "2"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out.rfind("added 0 fonts", 0), 0u) << again.out;
  EXPECT_EQ(box_->readFile("db/FONTLIST.IDX"), before);
}

// With --files-from the fonts come from the listed files alone: here
// fontconfig knows no font at all, and the listed one is still drawn.
TEST_F(CliEndToEnd, AFileListBuildsFromTheListedFilesAlone) {
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " is not installed";
  box_->writeFile("list.txt", font + "\n");
  box_->writeFile("empty-fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + path("no-fonts") +
                                          "</dir><cachedir>" + path("fc-cache") + "</cachedir></fontconfig>\n");
  test::ChildOptions options;
  options.configDir = config();
  options.environment = {{"FONTCONFIG_FILE", path("empty-fonts.conf")}};
  const Outcome o =
      test::RunChild(ZORBALIN_CLI_PATH, {"build-database", path("listed/"), "--files-from", path("list.txt")}, options);
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out.rfind("added 1 fonts", 0), 0u) << o.out << o.err;
  const TDatabase db(path("listed/"));
  ASSERT_EQ(db.FontCount(), 1);
  EXPECT_EQ(db.ReadFontEntry(0).Name, "DejaVu Sans");
}

TEST_F(CliEndToEnd, FontsListsTheGeneratorEntries) {
  const Outcome tt = Run({"fonts", "--truetype"});
  ASSERT_EQ(tt.code, 0) << tt.err;
  const auto lines = SplitLines(tt.out);
  for (const char* entry : {"DejaVu Sans", "DejaVu Sans <bol>", "DejaVu Serif <bol,ita>"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), entry), lines.end()) << entry;
  // Generating one entry into a fresh directory makes a database of one font.
  const Outcome gen = Run({"generate", "--data", path("one"), "DejaVu Sans <bol>"});
  ASSERT_EQ(gen.code, 0) << gen.err;
  const TDatabase one(path("one"));
  ASSERT_EQ(one.FontCount(), 1);
  EXPECT_EQ(one.ReadFontEntry(0), (TFontEntry{"DejaVu Sans", "PRI", 1, '1'}));
  // The family typed in other letter case is the same font, under its own spelling.
  const Outcome again = Run({"generate", "--data", path("one"), "dejavu sans <bol>"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(one.FontCount(), 1);
}

}  // namespace
}  // namespace zor

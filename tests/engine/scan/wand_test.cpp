#include "engine/scan/wand.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zor {
namespace {

// Plain pixel-by-pixel breadth-first search: the 4-connected black pixels
// around the seed, as a bitmap of the page's size.
MonoBitmap ReferenceComponent(const MonoBitmap& page, int sx, int sy) {
  MonoBitmap seen(page.width(), page.height());
  if (!page.isBlack(sx, sy)) return seen;
  std::deque<std::pair<int, int>> queue{{sx, sy}};
  seen.setPixel(sx, sy, true);
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop_front();
    const std::pair<int, int> next[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& [nx, ny] : next)
      if (page.isBlack(nx, ny) && !seen.isBlack(nx, ny)) {
        seen.setPixel(nx, ny, true);
        queue.emplace_back(nx, ny);
      }
  }
  return seen;
}

MonoBitmap Painted(const TRegion& region, int w, int h) {
  MonoBitmap bm(w, h);
  PaintRegion(bm, region, true);
  return bm;
}

// The wand on a monochrome page must give exactly the reference component,
// lie inside the page, and leave the page as it was.
void ExpectWandMatchesReference(const MonoBitmap& page, int x, int y) {
  Picture picture(page);
  bool converted = true;
  const std::optional<TRegion> region = WandRegion(picture, x, y, &converted);
  EXPECT_FALSE(converted);
  ASSERT_TRUE(picture.isMonochrome());
  EXPECT_TRUE(picture.mono() == page) << "the page changed";
  const MonoBitmap want = ReferenceComponent(page, x, y);
  if (!want.hasInk()) {
    EXPECT_FALSE(region.has_value());
    return;
  }
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(region->pixelCount(), want.countBlack());
  const TRect b = region->bounds();
  EXPECT_GE(b.Left, 0);
  EXPECT_GE(b.Top, 0);
  EXPECT_LE(b.Right, page.width());
  EXPECT_LE(b.Bottom, page.height());
  EXPECT_TRUE(Painted(*region, page.width(), page.height()) == want);
}

// Pictures drawn in text: '.' white, '#' black but not selected, 'X' black
// and selected, '@' the click on a selected black pixel, '*' a click on white.
struct Art {
  MonoBitmap page;
  MonoBitmap selected;
  int cx = -1, cy = -1;
};
Art Parse(const std::vector<std::string>& rows) {
  Art a;
  const int h = int(rows.size()), w = int(rows[0].size());
  a.page = MonoBitmap(w, h);
  a.selected = MonoBitmap(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const char c = rows[std::size_t(y)][std::size_t(x)];
      if (c == '#' || c == 'X' || c == '@') a.page.setPixel(x, y, true);
      if (c == 'X' || c == '@') a.selected.setPixel(x, y, true);
      if (c == '@' || c == '*') a.cx = x, a.cy = y;
    }
  return a;
}

TEST(Wand, SelectsTheFourConnectedInkOfDrawnShapes) {
  struct Case {
    const char* name;
    std::vector<std::string> art;
  };
  const std::vector<Case> cases = {
      {"strokes touching at a corner are separate",
       {"........",
        ".@X.....",
        ".XX.....",
        "...##...",
        "...##.#.",
        ".....#..",
        "........"}},
      {"a diagonal line is one pixel per stroke",
       {"@.......",
        ".#......",
        "..#.....",
        "...#...."}},
      {"a U joins its arms only through its base",
       {"X...X.#",
        "X...X.#",
        "X...@..",
        "XXXXX.."}},
      {"a spiral is followed to its centre",
       {"XXXXXXXX..",
        ".......X..",
        "XXXXXX.X..",
        "X....X.X..",
        "X.@X.X.X..",
        "X..X.X.X..",
        "X..XXX.X.#",
        "X......X.#",
        "XXXXXXXX.."}},
      {"the white inside of an o selects nothing",
       {"..###..",
        ".#...#.",
        ".#.*.#.",
        ".#...#.",
        "..###.."}},
      {"white paper selects nothing",
       {"*..#",
        "..##"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Art a = Parse(c.art);
    Picture picture(a.page);
    const std::optional<TRegion> region = WandRegion(picture, a.cx, a.cy);
    EXPECT_TRUE(picture.mono() == a.page);
    if (!a.selected.hasInk()) {
      EXPECT_FALSE(region.has_value());
      continue;
    }
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE(Painted(*region, a.page.width(), a.page.height()) == a.selected);
  }
}

TEST(Wand, ClicksOutsideThePictureSelectNothing) {
  MonoBitmap page(10, 10);
  page.fill(true);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {10, 5}, {5, 10}}) {
    Picture picture(page);
    EXPECT_FALSE(WandRegion(picture, x, y).has_value()) << x << "," << y;
    EXPECT_TRUE(picture.mono() == page);
  }
  Picture empty{MonoBitmap()};
  EXPECT_FALSE(WandRegion(empty, 0, 0).has_value());
}

TEST(Wand, RunsStopAtTheBitmapEdgesAndCrossWordBoundaries) {
  for (const int width : {1, 2, 63, 64, 65, 127, 128, 129, 300}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    MonoBitmap page(width, 6);
    page.fillSpan(0, 0, width, true);             // edge to edge
    page.fillSpan(1, 0, 1, true);                 // the left edge joins row 2
    page.fillSpan(2, 0, (width + 1) / 2, true);
    page.fillSpan(4, width / 3, width, true);     // a separate run up to the right edge
    page.fillSpan(5, width - 1, width, true);
    ExpectWandMatchesReference(page, 0, 0);
    ExpectWandMatchesReference(page, width - 1, 0);
    ExpectWandMatchesReference(page, width - 1, 5);
    if (width > 2) ExpectWandMatchesReference(page, width / 2, 4);
  }
}

// Random pages near the percolation threshold of 4-connected ink, where
// components are large, ragged and full of holes; every start of a run and
// a few other pixels are clicked.
TEST(Wand, MatchesAReferenceSearchOnRandomPages) {
  std::mt19937 rng(31337);
  for (const int width : {7, 64, 65, 150, 257}) {
    for (const double density : {0.45, 0.6, 0.75}) {
      const int height = 40;
      MonoBitmap page(width, height);
      std::bernoulli_distribution ink(density);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (ink(rng)) page.setPixel(x, y, true);
      SCOPED_TRACE(testing::Message() << "width " << width << " density " << density);
      std::uniform_int_distribution<int> px(0, width - 1), py(0, height - 1);
      for (int k = 0; k < 12; ++k) ExpectWandMatchesReference(page, px(rng), py(rng));
    }
  }
}

TEST(FloodSpans, ReportsEachMaximalRunOnceSeedFirst) {
  std::mt19937 rng(5);
  MonoBitmap page(140, 60);
  std::bernoulli_distribution ink(0.65);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 140; ++x)
      if (ink(rng)) page.setPixel(x, y, true);
  int sx = 70, sy = 30;
  page.setPixel(sx, sy, true);
  const MonoBitmap before = page;
  const std::vector<TSpan> spans = FloodSpans(page, sx, sy);
  EXPECT_TRUE(page == before);
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans.front().y, sy);
  EXPECT_LE(spans.front().x1, sx);
  EXPECT_GT(spans.front().x2, sx);
  std::set<std::pair<int, int>> pixels;
  for (const TSpan& s : spans) {
    EXPECT_FALSE(page.isBlack(s.x1 - 1, s.y)) << "run not maximal on the left";
    EXPECT_FALSE(page.isBlack(s.x2, s.y)) << "run not maximal on the right";
    for (int x = s.x1; x < s.x2; ++x) {
      EXPECT_TRUE(page.isBlack(x, s.y));
      EXPECT_TRUE(pixels.insert({x, s.y}).second) << "pixel twice " << x << "," << s.y;
    }
  }
  EXPECT_EQ(pixels.size(), ReferenceComponent(page, sx, sy).countBlack());
  EXPECT_TRUE(FloodSpans(page, 0, -1).empty());
}

TEST(SpansToRegion, IsTheUnionWhateverTheOrderOrOverlap) {
  const std::vector<TSpan> spans = {{5, 10, 20}, {-3, 0, 4}, {5, 0, 12}, {5, 30, 31},
                                    {2, 7, 9},   {5, 31, 40}, {-3, 100, 200}};
  TRegion want;
  for (const TSpan& s : spans) want = want | TRegion::FromRect(s.x1, s.y, s.x2, s.y + 1);
  EXPECT_EQ(SpansToRegion(spans), want);
  // Rows far apart take the other sorting path.
  const std::vector<TSpan> sparse = {{1000000, 0, 3}, {-1000000, 5, 6}, {1000000, 2, 9}};
  EXPECT_EQ(SpansToRegion(sparse), TRegion::FromRect(5, -1000000, 6, -999999) |
                                       TRegion::FromRect(0, 1000000, 9, 1000001));
  EXPECT_TRUE(SpansToRegion({}).isEmpty());
}

TEST(Wand, ColourPictureBecomesMonochromeKeyedOnTheClickedColour) {
  const Rgb key = MakeRgb(200, 30, 40);
  ColourBitmap colour(90, 12, kWhite);
  for (int x = 2; x < 80; ++x) colour.setPixel(x, 3, key);     // a long stroke in the key colour
  for (int y = 3; y < 10; ++y) colour.setPixel(70, y, key);    // joined to a vertical one
  colour.setPixel(71, 9, MakeRgb(200, 30, 41));                // one step off: white
  colour.setPixel(72, 9, key);                                 // separated by it
  colour.setPixel(10, 4, kBlack);                              // black is not the key: white
  colour.setPixel(10, 5, MakeRgb(0, 0, 1));
  Picture picture(colour);
  bool converted = false;
  const std::optional<TRegion> region = WandRegion(picture, 5, 3, &converted);
  EXPECT_TRUE(converted);
  ASSERT_TRUE(picture.isMonochrome());
  EXPECT_TRUE(picture.mono() == MakeMonochrome(colour, key));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 90; ++x)
      EXPECT_EQ(picture.mono().isBlack(x, y), SameColour(colour.pixel(x, y), key)) << x << "," << y;
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(*region, TRegion::FromRect(2, 3, 80, 4) | TRegion::FromRect(70, 3, 71, 10));

  // Now monochrome: a second click converts nothing.
  const MonoBitmap mono = picture.mono();
  EXPECT_TRUE(WandRegion(picture, 72, 9, &converted).has_value());
  EXPECT_FALSE(converted);
  EXPECT_TRUE(picture.mono() == mono);
}

TEST(Wand, ClickOnWhiteOfAColourPictureConvertsAndSelectsTheWhite) {
  // The clicked colour becomes black, whatever it is; the white paper is then ink.
  ColourBitmap colour(20, 5, kWhite);
  for (int x = 0; x < 20; ++x) colour.setPixel(x, 2, kBlack);
  Picture picture(colour);
  bool converted = false;
  const std::optional<TRegion> region = WandRegion(picture, 3, 0, &converted);
  EXPECT_TRUE(converted);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(*region, TRegion::FromRect(0, 0, 20, 2));
  EXPECT_FALSE(picture.mono().isBlack(3, 2));
}

// Large areas that a bounded seed stack would fill only in part.
TEST(WandLargeAreas, AnAllBlackPageIsSelectedWhole) {
  const int w = 4960, h = 7016;
  MonoBitmap page(w, h);
  page.fill(true);
  Picture picture(page);
  const std::optional<TRegion> region = WandRegion(picture, w / 2, h / 2);
  ASSERT_TRUE(region.has_value());
  EXPECT_EQ(*region, TRegion::FromRect(0, 0, w, h));
  EXPECT_TRUE(picture.mono() == page);
}

TEST(WandLargeAreas, AMazeAndASpiralAreFilledCompletely) {
  // A maze of one-pixel corridors carved by a random depth-first walk: one
  // component with tens of thousands of runs and dead ends.
  const int cells = 300, side = 2 * cells + 1;
  MonoBitmap maze(side, side);
  std::mt19937 rng(11);
  std::vector<char> visited(std::size_t(cells) * cells, 0);
  std::vector<std::pair<int, int>> stack{{0, 0}};
  visited[0] = 1;
  maze.setPixel(1, 1, true);
  while (!stack.empty()) {
    const auto [cx, cy] = stack.back();
    std::vector<std::pair<int, int>> options;
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
      const int nx = cx + dx, ny = cy + dy;
      if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !visited[std::size_t(ny) * cells + nx])
        options.emplace_back(nx, ny);
    }
    if (options.empty()) {
      stack.pop_back();
      continue;
    }
    const auto [nx, ny] = options[rng() % options.size()];
    visited[std::size_t(ny) * cells + nx] = 1;
    maze.setPixel(2 * cx + 1 + (nx - cx), 2 * cy + 1 + (ny - cy), true);
    maze.setPixel(2 * nx + 1, 2 * ny + 1, true);
    stack.emplace_back(nx, ny);
  }
  ExpectWandMatchesReference(maze, 1, 1);
  Picture mazePicture(maze);
  const std::optional<TRegion> corridors = WandRegion(mazePicture, 1, 1);
  ASSERT_TRUE(corridors.has_value());
  // A spanning tree over all cells: every cell and the links between them.
  EXPECT_EQ(corridors->pixelCount(), std::uint64_t(2 * cells * cells - 1));

  // A square spiral path, one pixel wide with one-pixel gaps between laps,
  // walked from the outside in: right, down, left, then shorter each turn.
  const int n = 1201;
  MonoBitmap spiral(n, n);
  std::vector<int> lengths{n - 1, n - 1, n - 1};
  for (int len = n - 3; len > 0; len -= 2) lengths.insert(lengths.end(), {len, len});
  const int dx[] = {1, 0, -1, 0}, dy[] = {0, 1, 0, -1};
  int x = 0, y = 0;
  std::uint64_t pathPixels = 1;
  spiral.setPixel(0, 0, true);
  for (std::size_t k = 0; k < lengths.size(); ++k)
    for (int step = 0; step < lengths[k]; ++step) {
      x += dx[k % 4];
      y += dy[k % 4];
      spiral.setPixel(x, y, true);
      ++pathPixels;
    }
  ASSERT_EQ(spiral.countBlack(), pathPixels);  // the walk never crosses itself
  ExpectWandMatchesReference(spiral, 0, 0);
  ExpectWandMatchesReference(spiral, x, y);  // from its centre end
  Picture spiralPicture(spiral);
  EXPECT_EQ(WandRegion(spiralPicture, x, y)->pixelCount(), pathPixels);
}

}  // namespace
}  // namespace zor

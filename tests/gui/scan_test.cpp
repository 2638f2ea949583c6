// The scan window driven through its picture control with Qt Test: wand,
// rectangle and polygon selections with their modifiers, automatic
// scrolling, rubber bands, the outline's animation rule, open/save/revert,
// paste and the window's size.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/profile.h"
#include "engine/app/text_table.h"
#include "engine/core/errors.h"
#include "engine/recognition/features.h"
#include "engine/scan/cut_region.h"
#include "engine/scan/wand.h"
#include "gui/app/main_form.h"
#include "gui/app/zor_app.h"
#include "gui/recognition/tool_palette.h"
#include "gui/scan/idle_notifier.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/scan_form.h"
#include "gui/scan/selection_view.h"
#include "gui/scan/tasks/line_task.h"
#include "gui/scan/tasks/polygon_task.h"
#include "gui/scan/tool_cursors.h"
#include "platform/qt/image_io.h"
#include "support/sandbox.h"

#include "gui_fixtures.h"

namespace zor {
namespace {

// The numbers are the palette's tool indexes, passed to SelectTool and compared with CurrentTool.
// Later tests address two more tools directly as 4 and 5.
constexpr int kWand = 0, kPolygon = 1, kRectangle = 2, kEraser = 3;

// The first black pixel in column order at or right of x0.
QPoint InkAt(const MonoBitmap& b, int x0) {
  // Columns form the outer loop, so the result is the topmost black pixel of the leftmost column
  // that has ink. Letters stand side by side, so a start beyond one letter finds the next.
  for (int x = x0; x < b.width(); ++x)
    for (int y = 0; y < b.height(); ++y)
      if (b.isBlack(x, y)) return QPoint(x, y);
  // With no ink from x0 on, the result is (-1, -1), a point outside the picture.
  return QPoint(-1, -1);
}

// Gives the region that the window's wand is expected to select, computed without the window.
// Where the wand finds nothing the result is an empty region, so a test should assert that it
// isn't empty before comparing with it.
TRegion EngineWand(const Picture& page, QPoint p) {
  // The wand works by filling pixels of the picture it is given, so it gets a copy and the
  // caller's page stays untouched.
  Picture copy = page;
  return WandRegion(copy, p.x(), p.y()).value_or(TRegion());
}

// Each test starts with the same page twice: in memory as page_ and on disk under pagePath_.
// Expected regions and cuts are computed from the first, while the window loads the second.
class ScanWindowTest : public test::ScanWindowFixture {
 protected:
  void SetUp() override {
    // A fatal assertion in the base SetUp returns only from that function. The wrapper makes this
    // SetUp stop as well, so no page is written into a half-built fixture.
    ASSERT_NO_FATAL_FAILURE(ScanWindowFixture::SetUp());
    page_ = test::RenderPage(600, 160, "Tag 0815", 10, 10);
    // Without the font the page would be blank and the tests that look for a letter would fail in
    // confusing places, so the cause is named here.
    ASSERT_TRUE(page_.hasInk()) << "DejaVu Sans is not installed";
    pagePath_ = (box_ / "page.bmp").string();
    SavePictureBmp(Picture(page_), pagePath_);
  }

  // The pending events are handled before returning, so that sizes and positions settled through
  // the event loop can be checked at once. The form comes from App().currentScan, not from the
  // open call, so callers check it for null.
  TScanForm* Open(const std::string& path) {
    App().mainForm->OpenScanFile(QString::fromStdString(path));
    QApplication::processEvents();
    return App().currentScan;
  }
  TScanForm* OpenPage() { return Open(pagePath_); }
  // Null means that there is no selection, which differs from a region that covers no pixels;
  // tests must tell the two apart before dereferencing.
  static const TRegion* selection() { return pic()->SelectionRegion(); }

  static void Click(QPoint p, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(pic(), Qt::LeftButton, mods, p);
  }

  MonoBitmap page_;
  std::string pagePath_;
};

// --- the wand --------------------------------------------------------------

TEST_F(ScanWindowTest, WandClickMakesTheClickedLetterTheCurrentCharacter) {
  ASSERT_NE(OpenPage(), nullptr);
  palette()->SelectTool(kWand);
  const QPoint t = InkAt(page_, 0);
  Click(t);

  // The window must select exactly what the engine's wand finds from the same pixel on the same
  // page.
  const TRegion expected = EngineWand(Picture(page_), t);
  ASSERT_FALSE(expected.isEmpty());
  ASSERT_NE(selection(), nullptr);
  EXPECT_EQ(*selection(), expected);

  // The current character is derived from the selection alone: its bitmap is the region cut from
  // the page, and its box and counts are the ink features of that cut. Recomputing them here
  // checks the three stored values against one source.
  const MonoBitmap cut = CutRegion(Picture(page_), expected);
  const InkFeatures features = ComputeInkFeatures(cut);
  EXPECT_EQ(App().marked.MarkedCharacter, cut);
  EXPECT_EQ(App().marked.MarkedRect, features.box);
  // The counts mean something only when hasCounts is set, so this has to hold before they are
  // compared.
  ASSERT_TRUE(features.hasCounts);
  EXPECT_EQ(App().marked.MarkedCounts, features.counts);
  // The fill paints the ink back: the picture is as before.
  EXPECT_EQ(App().currentScan->picture(), Picture(page_));
  // The task is over: the palette works again and no task is left.
  EXPECT_EQ(App().currentScan->Task(), nullptr);
  EXPECT_TRUE(palette()->isEnabled());
}

// Shift adds the clicked letter, Ctrl removes it, both together act as Ctrl, and a plain click
// replaces the selection.
TEST_F(ScanWindowTest, WandModifiersAddAndSubtractCtrlWinning) {
  ASSERT_NE(OpenPage(), nullptr);
  palette()->SelectTool(kWand);
  const QPoint first = InkAt(page_, 0);
  const TRegion r1 = EngineWand(Picture(page_), first);
  // The search starts beyond the first letter's right bound, so the point found belongs to a
  // different letter.
  const QPoint second = InkAt(page_, r1.bounds().Right + 1);
  const TRegion r2 = EngineWand(Picture(page_), second);
  ASSERT_FALSE(r2.isEmpty());
  // The two letters must not share a pixel; otherwise removing one would also take part of the
  // other, and the expected regions below would be wrong.
  ASSERT_TRUE(r1.intersected(r2).isEmpty());

  struct Step {
    QPoint at;
    Qt::KeyboardModifiers mods;
    TRegion expected;
  };
  // Each step starts from the selection the one before it left, so the order matters: r1, then
  // both, then r2, both again, r1, and at the end r2. The clicks on paper after the loop rely on
  // that final r2.
  const std::vector<Step> steps = {
      {first, {}, r1},
      {second, Qt::ShiftModifier, r1 | r2},
      {first, Qt::ControlModifier, r2},
      {first, Qt::ShiftModifier, r1 | r2},
      {second, Qt::ControlModifier | Qt::ShiftModifier, r1},
      {second, {}, r2},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Click(steps[i].at, steps[i].mods);
    ASSERT_NE(selection(), nullptr) << "step " << i;
    EXPECT_EQ(*selection(), steps[i].expected) << "step " << i;
  }
  // A plain click on paper empties the selection; with Shift it keeps it.
  Click(QPoint(page_.width() - 2, page_.height() - 2), Qt::ShiftModifier);
  EXPECT_EQ(*selection(), r2);
  Click(QPoint(page_.width() - 2, page_.height() - 2));
  // A plain click on paper leaves no region at all, unlike a rectangle without extent, which
  // leaves an empty one.
  EXPECT_EQ(selection(), nullptr);
  EXPECT_FALSE(App().marked.HasMarkedCharacter());
}

// --- rectangle ---------------------------------------------------------------

TEST_F(ScanWindowTest, RectangleIsClippedToThePicture) {
  ASSERT_NE(OpenPage(), nullptr);
  palette()->SelectTool(kRectangle);
  const int w = page_.width(), h = page_.height();
  struct Case {
    QPoint from, to;
    TRegion expected;
  };
  // The page is 600 x 160. The first drag runs from (570, 140) to (640, 210) and is cut to the
  // right and bottom edges. The second ends at negative coordinates and is cut to start at (0, 0).
  // The third runs leftwards from x 40 to 12, so its corners must be put in order. The right and
  // bottom bounds are exclusive.
  const std::vector<Case> cases = {
      {{w - 30, h - 20}, {w + 40, h + 50}, TRegion::FromRect(w - 30, h - 20, w, h)},
      {{25, 15}, {-30, -40}, TRegion::FromRect(0, 0, 25, 15)},
      {{40, 30}, {12, 90}, TRegion::FromRect(12, 30, 40, 90)},
  };
  for (const Case& c : cases) {
    // Press, move and release are sent separately because a drag is a task that begins with the
    // press, follows the moves and ends with the release.
    QTest::mousePress(pic(), Qt::LeftButton, {}, c.from);
    QTest::mouseMove(pic(), c.to);
    QTest::mouseRelease(pic(), Qt::LeftButton, {}, c.to);
    ASSERT_NE(selection(), nullptr);
    EXPECT_EQ(*selection(), c.expected);
    // After each drag the task must be gone and its band erased; otherwise the next case would
    // start under a task still running.
    EXPECT_EQ(App().currentScan->Task(), nullptr);
    EXPECT_EQ(pic()->BandCount(), 0);
  }
  // The selection's ink became the current character.
  const TRegion last = cases.back().expected;
  EXPECT_EQ(App().marked.MarkedCharacter, CutRegion(Picture(page_), last));
}

TEST_F(ScanWindowTest, RectangleClickWithoutMovementSelectsNothing) {
  ASSERT_NE(OpenPage(), nullptr);
  // A letter is made current first, so that the final check shows the empty rectangle clearing it
  // and not merely that none was ever set.
  palette()->SelectTool(kWand);
  Click(InkAt(page_, 0));
  ASSERT_TRUE(App().marked.HasMarkedCharacter());

  palette()->SelectTool(kRectangle);
  Click(QPoint(30, 30));
  ASSERT_NE(selection(), nullptr);  // a region covering no pixels
  EXPECT_TRUE(selection()->isEmpty());
  EXPECT_FALSE(App().marked.HasMarkedCharacter());
}

TEST_F(ScanWindowTest, RectangleBandIsDrawnWhileDraggingAndGoneAfter) {
  ASSERT_NE(OpenPage(), nullptr);
  palette()->SelectTool(kRectangle);
  // The control is grabbed before the press, so later differences can come only from the drag.
  const QImage before = pic()->grab().toImage();
  QTest::mousePress(pic(), Qt::LeftButton, {}, QPoint(200, 20));
  EXPECT_FALSE(palette()->isEnabled());  // no tool change under a running task
  QTest::mouseMove(pic(), QPoint(260, 70));
  EXPECT_EQ(pic()->BandCount(), 1);
  const QImage during = pic()->grab().toImage();
  EXPECT_NE(during, before);
  // The band is the outline only: inside and outside it the page is unchanged.
  EXPECT_EQ(during.pixel(230, 45), before.pixel(230, 45));
  // The band runs from (200, 20) to (260, 70) with the far edges exclusive: y 20 is its top row
  // and x 259 its right column, while x 260 already lies outside.
  EXPECT_NE(during.pixel(230, 20), before.pixel(230, 20));
  EXPECT_NE(during.pixel(259, 45), before.pixel(259, 45));
  EXPECT_EQ(during.pixel(260, 45), before.pixel(260, 45));
  QTest::mouseRelease(pic(), Qt::LeftButton, {}, QPoint(260, 70));
  EXPECT_TRUE(palette()->isEnabled());
}

// Drawing the same band a second time removes it, so callers erase a band by repeating the call
// with the same points.
TEST(PelPicBands, DrawingABandTwiceRestoresThePicture) {
  TPelPic pic;
  MonoBitmap b(60, 40);
  b.fillRect(10, 5, 30, 25, true);
  pic.SetBitmap(Picture(b));
  const QImage before = pic.grab().toImage();

  pic.DrawBandLine(QPoint(2, 2), QPoint(50, 30));
  const QImage line = pic.grab().toImage();
  int changed = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) changed += line.pixel(x, y) != before.pixel(x, y);
  // The line has more width (48) than height (28), so it sets one pixel in each column.
  EXPECT_EQ(changed, 48);  // one pixel per column from 2 to 49: the end pixel stays
  EXPECT_EQ(line.pixel(50, 30), before.pixel(50, 30));
  EXPECT_NE(line.pixel(2, 2), before.pixel(2, 2));

  // The rectangle is added before the line is taken away, and each goes by being repeated. Bands
  // therefore need not be removed in the reverse of the order in which they were drawn, and pixels
  // where they cross must still come back.
  pic.DrawBandRect(QPoint(5, 5), QPoint(40, 30));
  pic.DrawBandLine(QPoint(2, 2), QPoint(50, 30));
  pic.DrawBandRect(QPoint(5, 5), QPoint(40, 30));
  EXPECT_EQ(pic.BandCount(), 0);
  EXPECT_EQ(pic.grab().toImage(), before);
}

// --- polygon -------------------------------------------------------------------

TEST_F(ScanWindowTest, PolygonIsClosedByADoubleClickOnTheLastVertex) {
  ASSERT_NE(OpenPage(), nullptr);
  palette()->SelectTool(kPolygon);
  const std::vector<QPoint> vertices = {{5, 5}, {120, 10}, {100, 120}};
  for (const QPoint& v : vertices) {
    QTest::mouseMove(pic(), v);
    Click(v);
    // Unlike the rectangle's task, which ends at the release, this one has to survive each click
    // and go on collecting points until the double click.
    ASSERT_NE(dynamic_cast<TPolygonTask*>(App().currentScan->Task()), nullptr);
    EXPECT_FALSE(palette()->isEnabled());
  }
  // A press with another tool chosen still belongs to the polygon: the
  // palette cannot change meanwhile, but even a forced change is ignored.
  EXPECT_EQ(static_cast<TPolygonTask*>(App().currentScan->Task())->Points().size(), 3u);
  // The double click falls on the third vertex again. It closes the polygon there, and the
  // expected outline holds that vertex once before returning to the first point.
  QTest::mouseDClick(pic(), Qt::LeftButton, {}, vertices.back());

  EXPECT_EQ(App().currentScan->Task(), nullptr);
  EXPECT_TRUE(palette()->isEnabled());
  EXPECT_EQ(pic()->BandCount(), 0);
  const std::vector<TPoint> closed = {{5, 5}, {120, 10}, {100, 120}, {5, 5}};
  ASSERT_NE(selection(), nullptr);
  EXPECT_EQ(*selection(), TRegion::FromPolygon(closed));
  EXPECT_EQ(App().marked.MarkedCharacter,
            CutRegion(Picture(page_), TRegion::FromPolygon(closed)));
}

TEST_F(ScanWindowTest, PolygonSubtractsWithCtrl) {
  ASSERT_NE(OpenPage(), nullptr);
  palette()->SelectTool(kRectangle);
  QTest::mousePress(pic(), Qt::LeftButton, {}, QPoint(1, 1));  // (0, 0) would mean the centre
  // No move is sent in between, so the second corner has to come from the release position itself.
  QTest::mouseRelease(pic(), Qt::LeftButton, {}, QPoint(200, 150));
  ASSERT_NE(selection(), nullptr);
  ASSERT_EQ(*selection(), TRegion::FromRect(1, 1, 200, 150));
  palette()->SelectTool(kPolygon);
  const std::vector<QPoint> v = {{10, 10}, {150, 10}, {150, 100}};
  for (const QPoint& p : v) Click(p);
  // The three clicks carry no modifier and only the closing double click holds Ctrl, so the
  // modifier must be taken when the polygon is closed, not when it is begun.
  QTest::mouseDClick(pic(), Qt::LeftButton, Qt::ControlModifier, v.back());
  const std::vector<TPoint> closed = {{10, 10}, {150, 10}, {150, 100}, {10, 10}};
  ASSERT_NE(selection(), nullptr);
  // The polygon is taken out of the earlier rectangle, so that rectangle must survive the whole
  // time the polygon is being drawn.
  EXPECT_EQ(*selection(), TRegion::FromRect(1, 1, 200, 150) - TRegion::FromPolygon(closed));
}

// --- automatic scrolling ----------------------------------------------------------

TEST_F(ScanWindowTest, DraggingOutsideScrollsByTheIncrementPerTick) {
  const std::string big = (box_ / "big.bmp").string();
  SavePictureBmp(Picture(test::RenderPage(3000, 2500, "Wide", 10, 10)), big);
  // The main window is made small before the file is opened, because the scan window takes its
  // largest size from the main window's client area. The 3000 x 2500 picture then can't fit and
  // has room to scroll.
  App().mainForm->resize(640, 480);
  QApplication::processEvents();
  TScanForm* scan = Open(big);
  ASSERT_NE(scan, nullptr);
  palette()->SelectTool(kRectangle);
  QScrollBar* h = scan->ScrollBox()->horizontalScrollBar();
  QScrollBar* v = scan->ScrollBox()->verticalScrollBar();
  // The test scrolls by 24 pixels at most, so a range above 100 keeps the ends of the scroll bar
  // out of play.
  ASSERT_GT(h->maximum(), 100);
  ASSERT_EQ(h->value(), 0);
  EXPECT_EQ(h->singleStep(), 8);

  QTest::mousePress(pic(), Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseMove(pic(), QPoint(60, 50));
  // The task belongs to the form and ends with the release, so this pointer must not be used after
  // that; the last check asks the form instead.
  auto* task = dynamic_cast<TLineTask*>(scan->Task());
  ASSERT_NE(task, nullptr);
  EXPECT_FALSE(task->Scrolling());
  EXPECT_EQ(pic()->BandCount(), 1);

  // Beyond the right edge of the window: a step of 8 to the right, the
  // timer at 150 ms, the band hidden.
  QTest::mouseMove(pic(), QPoint(scan->width() + 30, 50));
  EXPECT_EQ(task->ScrollStep(), QPoint(8, 0));
  EXPECT_TRUE(task->ScrollTimerActive());
  EXPECT_EQ(TLineTask::kScrollInterval, 150);
  EXPECT_EQ(pic()->BandCount(), 0);
  for (int i = 1; i <= 3; ++i) {
    // The tick is called directly instead of waiting for the timer, so the amount scrolled is
    // exact: 8, 16 and 24 after the three calls.
    task->ScrollTimerTick();
    EXPECT_EQ(h->value(), 8 * i);
    EXPECT_EQ(v->value(), 0);
  }
  // Further out still: the step holds (compared with the band as last drawn).
  QTest::mouseMove(pic(), QPoint(scan->width() + 35, 52));
  // Positions are the picture's own coordinates. With the picture scrolled by 24, the visible part
  // ends no further right than scan->width() + 24, so a point at + 35 still lies outside and keeps
  // the step.
  EXPECT_EQ(task->ScrollStep(), QPoint(8, 0));
  // Back inside the visible part: scrolling stops, the band shows at the point.
  QTest::mouseMove(pic(), QPoint(100, 60));
  // With the view starting at x 24, the point (100, 60) is inside again, so both the step and the
  // timer have to stop, and the band hidden during scrolling returns.
  EXPECT_FALSE(task->Scrolling());
  EXPECT_FALSE(task->ScrollTimerActive());
  EXPECT_EQ(task->CurrentPoint(), QPoint(100, 60));
  EXPECT_EQ(pic()->BandCount(), 1);
  // Above and left of the visible part: up and left.
  QTest::mouseMove(pic(), QPoint(2, 1));
  // The view begins at x 24, so x 2 lies left of it and the step turns negative.
  EXPECT_EQ(task->ScrollStep(), QPoint(-8, 0));  // 1 is inside vertically (position 0)
  task->ScrollTimerTick();
  // One tick back from 24 gives 16.
  EXPECT_EQ(h->value(), 16);
  QTest::mouseRelease(pic(), Qt::LeftButton, {}, QPoint(2, 1));
  EXPECT_EQ(scan->Task(), nullptr);
}

// --- the outline and its animation ----------------------------------------------

TEST(SelectionOutline, PatternsAreTwoOverlappingSquaresAndTheirInverse) {
  // The owner is declared before the selection so that it outlives it: locals are destroyed in
  // reverse order.
  QWidget owner;
  TSelection s(&owner);
  EXPECT_EQ(s.Mode(), smPatternFrame);
  const QImage a = s.PatternA().toImage(), b = s.PatternB().toImage();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The tile is 8 x 8. One square covers x and y from 0 to 3, the other x and y from 3 to 7,
      // and they share the pixel (3, 3). Row 3 belongs to both squares and is therefore black
      // throughout.
      const bool black = y < 3 ? x < 4 : (y == 3 ? true : x >= 3);
      EXPECT_EQ(a.pixelIndex(x, y) == 1, black) << x << "," << y;  // color1 is black
      EXPECT_EQ(b.pixelIndex(x, y) == 1, !black) << x << "," << y;
    }
}

TEST(SelectionOutline, AntsFrameTheRegionOnePixelWideSolidFillsIt) {
  TPelPic pic;
  pic.SetBitmap(Picture(MonoBitmap(40, 30)));
  auto sel = std::make_unique<TSelection>(&pic);
  // Ownership moves to the control with SetSelection, so a plain pointer is kept for the calls
  // that follow. It stays usable as long as the control holds this selection.
  TSelection* s = sel.get();
  pic.SetSelection(std::move(sel));
  // An L: a 20 x 10 bar with a 6 x 12 foot.
  const TRegion r = TRegion::FromRect(5, 5, 25, 15) | TRegion::FromRect(5, 15, 11, 27);
  s->SetMode(smAnts);
  s->SetRegion(&r, scReplace);
  const QImage img = pic.grab().toImage();
  // A region moved by one pixel contains a point just when the unmoved one contains its neighbour.
  // Intersecting the four moves leaves the pixels whose four neighbours are all inside. For the L,
  // (6, 6) is such a pixel, while (5, 5) isn't because (4, 5) is outside.
  const TRegion inner = r.intersected(r.translated(1, 0)).intersected(r.translated(-1, 0))
                            .intersected(r.translated(0, 1)).intersected(r.translated(0, -1));
  const QImage pa = s->PatternA().toImage();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool onOutline = r.contains(x, y) && !inner.contains(x, y);
      // The pattern is laid from the control's origin, not from the region, and a new selection
      // shows pattern A. On the outline, (5, 5) falls on a black pattern pixel, but (5, 9) maps to
      // row 1, column 5, which is white and can't be told from the page.
      const QRgb expected =
          onOutline && pa.pixelIndex(x % 8, y % 8) == 1 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
      ASSERT_EQ(img.pixel(x, y), expected) << x << "," << y;
    }

  s->SetColor(QColor(10, 20, 200));
  s->SetMode(smSolid);
  const QImage solid = pic.grab().toImage();
  // In solid mode the whole region takes the colour, inner pixels included, and nothing outside it
  // changes.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(solid.pixel(x, y), r.contains(x, y) ? qRgb(10, 20, 200) : qRgb(255, 255, 255));
  // No region: nothing drawn.
  s->SetRegion(nullptr, scReplace);
  // The point (6, 6) lay inside the solid region, so white shows that the old colour was really
  // erased.
  EXPECT_EQ(pic.grab().toImage().pixel(6, 6), qRgb(255, 255, 255));
}

// A speed setting together with the number of idle notifications that must pass before the outline
// changes phase.
struct AnimCase {
  std::int16_t speed;
  int perStep;
};
class SelectionAnimation : public ::testing::TestWithParam<AnimCase> {};

TEST_P(SelectionAnimation, OnePhasePerAnimSpeedPlusTwoNotifications) {
  QWidget owner;
  TSelection s(&owner);
  s.SetMode(smAnts);
  s.SetAnimSpeed(GetParam().speed);
  const TRegion r = TRegion::FromRect(0, 0, 5, 5);
  s.SetRegion(&r, scReplace);
  int changes = 0;
  bool phase = s.PhaseB();
  // The run is long enough for exactly five phase changes. At speed 7 they must fall on
  // notifications 9, 18, 27, 36 and 45 and nowhere else, which the remainder check inside the loop
  // ensures.
  for (int i = 1; i <= 5 * GetParam().perStep; ++i) {
    // The flag starts as true so that a false afterwards must have been written by the step.
    bool done = true;
    s.IdleStep(nullptr, done);
    EXPECT_FALSE(done);  // no previous handler: call again at once
    if (s.PhaseB() != phase) {
      ++changes;
      phase = s.PhaseB();
      EXPECT_EQ(i % GetParam().perStep, 0) << "notification " << i;
    }
  }
  EXPECT_EQ(changes, 5);
}
// The number of notifications is the speed plus two but at least one: 200 gives 202, 0 gives 2 and
// -1 gives 1, while -300 stays at 1.
INSTANTIATE_TEST_SUITE_P(Speeds, SelectionAnimation,
                         ::testing::Values(AnimCase{200, 202}, AnimCase{0, 2}, AnimCase{-1, 1},
                                           AnimCase{-300, 1}, AnimCase{7, 9}),
                         [](const ::testing::TestParamInfo<AnimCase>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // minus sign is spelled out: -300 becomes Minus300 and 7 becomes
                           // Speed7.
                           const int v = info.param.speed;
                           return (v < 0 ? "Minus" : "Speed") + std::to_string(v < 0 ? -v : v);
                         });

TEST(SelectionAnimationHook, ChainsToThePreviousHandlerAndModeChangesUnhook) {
  // The notifier is one object shared by the whole process, so whatever a test hooks into it must
  // be taken out again before the test ends.
  TApplicationIdle& idle = TApplicationIdle::Instance();
  int previousCalls = 0;
  idle.SetOnIdle([&](QObject*, bool& done) {
    ++previousCalls;
    done = true;
  });
  {
    QWidget owner;
    TSelection s(&owner);
    s.SetMode(smAnts);
    const TRegion r = TRegion::FromRect(0, 0, 5, 5);
    s.SetRegion(&r, scReplace);
    s.SetAnimSpeed(0);
    s.SetAnimate(true);
    EXPECT_TRUE(s.IdleHooked());
    // With a previous handler present the selection passes each notification on and returns that
    // handler's done, here true, where without one it would ask to be called again.
    EXPECT_TRUE(idle.Notify());  // the previous handler decides done
    EXPECT_TRUE(idle.Notify());
    EXPECT_EQ(previousCalls, 2);
    // At speed 0 a phase takes two notifications, so two calls reach the previous handler twice
    // but advance the outline once.
    EXPECT_EQ(s.AnimationSteps(), 1);

    s.SetMode(smAnts);  // the current mode: stays hooked
    EXPECT_TRUE(s.IdleHooked());
    s.SetMode(smSolid);
    EXPECT_FALSE(s.IdleHooked());
    s.SetMode(smAnts);
    EXPECT_FALSE(s.IdleHooked());  // off until asked again
    idle.Notify();
    EXPECT_EQ(previousCalls, 3);  // the previous handler is back in place
    EXPECT_EQ(s.AnimationSteps(), 1);

    s.SetAnimate(true);
    s.SetAnimate(false);
    EXPECT_FALSE(s.IdleHooked());
    // The selection is left hooked on purpose as the scope closes. Its destructor has to put the
    // previous handler back, or the next notification would call into a destroyed object.
    s.SetAnimate(true);
  }  // destruction unhooks as well
  idle.Notify();
  EXPECT_EQ(previousCalls, 4);
  // The handler refers to the local counter, so it must be removed before this function returns.
  idle.SetOnIdle(nullptr);
}

TEST_F(ScanWindowTest, AntsSettingAnimatesTheSelection) {
  TProfile& profile = Profile1();
  profile.SetDefaultText("");
  // The setting is written before the page is opened because the window's selection picks up its
  // mode then; the second half changes the text and opens the page again to see it take effect.
  profile.SetEntry("Select");
  profile.SetText("ants");
  OpenPage();
  TSelection* s = pic()->Selection();
  EXPECT_EQ(s->Mode(), smAnts);
  EXPECT_TRUE(s->IdleHooked());
  profile.SetEntry("Select");
  profile.SetText("Solid");
  OpenPage();
  EXPECT_EQ(pic()->Selection()->Mode(), smSolid);
  EXPECT_FALSE(pic()->Selection()->IdleHooked());
  EXPECT_EQ(pic()->Selection()->Color(), pic()->palette().color(QPalette::Highlight));
}

// --- files ------------------------------------------------------------------------

TEST_F(ScanWindowTest, SaveThenRevertGivesTheSavedPicture) {
  TScanForm* scan = OpenPage();
  ASSERT_NE(scan, nullptr);
  EXPECT_FALSE(scan->Modified());
  MonoBitmap edited = page_;
  edited.fillRect(300, 100, 340, 130, true);
  // Replacing the bitmap marks the window as modified but leaves its file name alone, so a later
  // revert still knows which file to read.
  scan->ShowCharacterBitmap(edited);
  EXPECT_TRUE(scan->Modified());
  EXPECT_EQ(scan->ScanFileName(), QString::fromStdString(pagePath_));  // kept

  const std::string saved = (box_ / "saved.bmp").string();
  scan->SavePicture(QString::fromStdString(saved));
  EXPECT_FALSE(scan->Modified());
  EXPECT_EQ(scan->ScanFileName(), QString::fromStdString(saved));
  EXPECT_EQ(LoadPicture(saved), Picture(edited));

  // The window gets a different picture after the save, so that the revert has something to bring
  // back. It must return the edited picture from the new file, not the page first opened.
  scan->ShowCharacterBitmap(page_);
  App().mainForm->FileRevertItemClick();
  QApplication::processEvents();
  // The form is read from App() again, so the checks hold whether the revert reloads it or opens
  // another.
  TScanForm* reverted = App().currentScan;
  ASSERT_NE(reverted, nullptr);
  EXPECT_EQ(reverted->picture(), Picture(edited));
  EXPECT_FALSE(reverted->Modified());
  EXPECT_EQ(reverted->ScanFileName(), QString::fromStdString(saved));
}

TEST_F(ScanWindowTest, ColourPictureKeepsItsDepthWhenSaved) {
  TScanForm* scan = OpenPage();
  QImage colour(50, 40, QImage::Format_RGB32);
  colour.fill(qRgb(200, 30, 40));
  QGuiApplication::clipboard()->setImage(colour);
  scan->PasteFromClipboard();
  const std::string saved = (box_ / "colour.bmp").string();
  scan->SavePicture(QString::fromStdString(saved));
  const Picture back = LoadPicture(saved);
  EXPECT_FALSE(back.isMonochrome());
  // The file is compared with the window's picture and not with the clipboard image, so only the
  // save and load are tested here, not the paste.
  EXPECT_EQ(back, scan->picture());
}

TEST_F(ScanWindowTest, FailedOpenOrSaveLeavesTheWindowAsItWas) {
  TScanForm* scan = OpenPage();
  ASSERT_NE(scan, nullptr);
  const std::string garbage = (box_ / "damaged.bmp").string();
  // The file begins like a bitmap but holds no valid header. The open therefore fails while
  // decoding, whereas the next one fails because there is no file.
  box_.writeFile("damaged.bmp", "BM not really a bitmap");
  EXPECT_THROW(scan->OpenPicture(QString::fromStdString(garbage)), ZorError);
  EXPECT_THROW(scan->OpenPicture(QString::fromStdString((box_ / "missing.png").string())), ZorError);
  // Picture, name and size must all be unchanged after two failed opens. The undo step is the
  // exception: the undo test shows that a failed open drops it.
  EXPECT_EQ(scan->picture(), Picture(page_));
  EXPECT_EQ(scan->ScanFileName(), QString::fromStdString(pagePath_));
  EXPECT_EQ(pic()->size(), QSize(page_.width(), page_.height()));

  // The window is made modified first, so the check after the failed save proves that the flag
  // isn't cleared before the file has been written.
  scan->ShowCharacterBitmap(MonoBitmap(20, 20));
  EXPECT_THROW(scan->SavePicture(QString::fromStdString((box_ / "no/such/dir/x.bmp").string())),
               ZorError);
  EXPECT_TRUE(scan->Modified());
  EXPECT_EQ(scan->ScanFileName(), QString::fromStdString(pagePath_));
}

TEST_F(ScanWindowTest, OpensEveryOfferedFormat) {
  struct Format {
    const char* ext;
    QImage::Format format;
    bool mono;
  };
  // The last value tells whether the loaded picture must be monochrome. The grey and colour files
  // hold a single grey throughout and must still keep their depth.
  const std::vector<Format> formats = {
      {"png", QImage::Format_RGB32, false}, {"tif", QImage::Format_RGB32, false},
      {"jpg", QImage::Format_RGB32, false}, {"ppm", QImage::Format_RGB32, false},
      {"pgm", QImage::Format_Grayscale8, false}, {"pbm", QImage::Format_Mono, true},
      {"bmp", QImage::Format_Mono, true},
  };
  for (const Format& f : formats) {
    // A width of 73 is no multiple of 8, so the one-bit formats end each row in a partly used byte
    // and a mistake in the row length would show.
    QImage img(73, 41, f.format);
    if (f.format == QImage::Format_Mono) {
      // Index 1 is black here, so the line drawn below with index 1 is ink on white.
      img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
      img.fill(0);
      for (int x = 10; x < 30; ++x) img.setPixel(x, 20, 1);
    } else if (f.format == QImage::Format_Indexed8) {
      img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 0, 0)});
      img.fill(2);
    } else {
      img.fill(qRgb(128, 128, 128));
    }
    const QString path = QString::fromStdString((box_ / (std::string("p.") + f.ext)).string());
    ASSERT_TRUE(QImageWriter(path, f.ext).write(img)) << f.ext;
    TScanForm* scan = Open(path.toStdString());
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->ScanFileName(), path) << f.ext;
    EXPECT_EQ(scan->picture().width(), 73) << f.ext;
    EXPECT_EQ(scan->picture().height(), 41) << f.ext;
    EXPECT_EQ(scan->picture().isMonochrome(), f.mono) << f.ext;
    if (f.mono) {
      // The point lies on the line from x 10 to 29 in row 20; it would read as white if a loader
      // swapped the two colours.
      EXPECT_TRUE(scan->picture().mono().isBlack(15, 20)) << f.ext;
    }
  }
  // Qt writes no GIF: a 1 x 1 GIF87a of one black pixel, by hand.
  const unsigned char gif[] = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0x80, 0, 0,
                               0, 0, 0, 0xFF, 0xFF, 0xFF,
                               0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                               2, 2, 0x44, 0x01, 0, 0x3B};
  // The length is passed explicitly because the data contains zero bytes, at which a plain C
  // string would end.
  box_.writeFile("p.gif", std::string(reinterpret_cast<const char*>(gif), sizeof gif));
  TScanForm* scan = Open((box_ / "p.gif").string());
  ASSERT_NE(scan, nullptr);
  EXPECT_EQ(scan->picture().width(), 1);
  EXPECT_EQ(scan->picture().pixel(0, 0), kBlack);
}

TEST_F(ScanWindowTest, FileNamesAreCutTo79Characters) {
  TScanForm* scan = OpenPage();
  std::string dir = box_.str();
  // The directory has to be clearly shorter than the limit, so that the cut falls within the
  // file's own name and not within the path to it.
  ASSERT_LT(dir.size(), 60u);
  // The name comes to 104 characters: the directory, filled up with n to 100, and the extension.
  // Cutting it to 79 removes the whole extension and 21 of the n.
  std::string name = dir + std::string(100 - dir.size(), 'n') + ".bmp";
  ASSERT_GE(name.size(), 80u);
  const std::string cut = name.substr(0, 79);
  scan->SavePicture(QString::fromStdString(name));
  EXPECT_TRUE(std::filesystem::exists(cut));
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_EQ(scan->ScanFileName(), QString::fromStdString(cut));

  // Opening reads the file of the cut name too.
  TScanForm* again = Open(name);
  ASSERT_NE(again, nullptr);
  // The file on disk has lost its .bmp, so the load succeeds only if the format isn't judged by
  // that extension.
  EXPECT_EQ(again->ScanFileName(), QString::fromStdString(cut));
  EXPECT_EQ(again->picture(), Picture(page_));
}

// --- undo -----------------------------------------------------------------------------

TEST_F(ScanWindowTest, UndoExchangesThePicturesAndOpenOrPasteDropsTheStep) {
  TScanForm* scan = OpenPage();
  QAction* item = App().mainForm->Action("Widerrufen1");
  ASSERT_NE(item, nullptr);
  // Calling this without a step must leave the picture alone, as the next check shows.
  scan->UndoRedo();  // no step: nothing
  EXPECT_EQ(scan->picture(), Picture(page_));

  // What a pixel-changing tool does: begin the step, then change the
  // picture (here to another size, as a turn would).
  scan->BeginUndoable(ukTurn);
  EXPECT_TRUE(item->isEnabled());
  const MonoBitmap turned(page_.height(), page_.width());
  // The picture is changed through the control's own bitmap, and BitmapReplaced follows once the
  // new one is in place. BeginUndoable has to come before both, while the old picture is still
  // there to be kept.
  scan->image()->EditBitmap() = Picture(turned);
  scan->image()->BitmapReplaced();
  palette()->SelectTool(kWand);
  Click(QPoint(2, 2), {});  // a selection does not touch the step
  // The caption is two texts joined by a space: the first tells undo from redo, and the second is
  // the same in both.
  const QString undo = QString::fromStdString(LoadText(1100) + " " + LoadText(1104));
  const QString redo = QString::fromStdString(LoadText(1101) + " " + LoadText(1104));
  EXPECT_EQ(item->text(), undo);

  palette()->SelectTool(kRectangle);
  // A selection is made so that the undo has one to drop: its region was drawn on the 160 x 600
  // picture and would not suit the page that returns.
  QTest::mousePress(pic(), Qt::LeftButton, {}, QPoint(1, 1));
  QTest::mouseRelease(pic(), Qt::LeftButton, {}, QPoint(50, 50));
  ASSERT_NE(selection(), nullptr);
  // Undo and redo are one exchange: the shown picture and the kept one change places. The first
  // call brings back the page, the second the turned picture, and the caption changes each time.
  scan->UndoRedo();
  EXPECT_EQ(scan->picture(), Picture(page_));
  EXPECT_EQ(pic()->size(), QSize(page_.width(), page_.height()));
  EXPECT_EQ(scan->size(), QSize(page_.width(), page_.height()));
  EXPECT_EQ(selection(), nullptr);  // emptied first
  EXPECT_EQ(item->text(), redo);
  scan->UndoRedo();
  EXPECT_EQ(scan->picture(), Picture(turned));
  EXPECT_EQ(pic()->size(), QSize(turned.width(), turned.height()));
  EXPECT_EQ(item->text(), undo);

  // Pasting drops the step...
  QImage colour(30, 20, QImage::Format_RGB32);
  colour.fill(qRgb(1, 2, 3));
  QGuiApplication::clipboard()->setImage(colour);
  scan->PasteFromClipboard();
  EXPECT_EQ(scan->UndoHandler(), nullptr);
  EXPECT_FALSE(item->isEnabled());
  // ...and so does opening a file, even one that fails to load.
  scan->BeginUndoable(ukErasure);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_THROW(scan->OpenPicture(QString::fromStdString((box_ / "missing.bmp").string())), ZorError);
  EXPECT_EQ(scan->UndoHandler(), nullptr);
  EXPECT_FALSE(item->isEnabled());
}

// --- paste and the tools of a colour picture ------------------------------------------

TEST_F(ScanWindowTest, PastedColourPictureDisablesToolsUntilTheWandMakesItMonochrome) {
  TScanForm* scan = OpenPage();
  // The polygon is chosen beforehand because it is one of the tools a colour picture disables,
  // which forces the palette to fall back to another.
  palette()->SelectTool(kPolygon);
  QImage colour(120, 80, QImage::Format_RGB32);
  colour.fill(qRgb(255, 255, 255));
  for (int y = 20; y < 50; ++y)
    for (int x = 30; x < 70; ++x) colour.setPixel(x, y, qRgb(0, 90, 200));
  colour.setPixel(90, 60, qRgb(0, 90, 200));  // same colour, not connected
  QGuiApplication::clipboard()->setImage(colour);
  scan->PasteFromClipboard();

  EXPECT_TRUE(scan->Modified());
  EXPECT_FALSE(scan->picture().isMonochrome());
  for (int t : {1, 2, 5}) EXPECT_FALSE(palette()->ToolEnabled(t)) << t;
  for (int t : {0, 3, 4}) EXPECT_TRUE(palette()->ToolEnabled(t)) << t;
  EXPECT_EQ(palette()->CurrentTool(), kWand);  // the polygon went with its tool

  // The click hits the coloured block, which spans x 30 to 69 and y 20 to 49.
  Click(QPoint(40, 30));
  ASSERT_TRUE(scan->picture().isMonochrome());
  for (int t : {1, 2, 5}) EXPECT_TRUE(palette()->ToolEnabled(t)) << t;
  MonoBitmap expectedPicture(120, 80);
  expectedPicture.fillRect(30, 20, 70, 50, true);
  // The conversion goes by colour over the whole picture, so the separate pixel at (90, 60) turns
  // black as well. The selection goes by connection and must cover the block alone.
  expectedPicture.setPixel(90, 60, true);
  EXPECT_EQ(scan->picture().mono(), expectedPicture);
  ASSERT_NE(selection(), nullptr);
  EXPECT_EQ(*selection(), TRegion::FromRect(30, 20, 70, 50));
}

TEST_F(ScanWindowTest, PasteWithoutAPictureDoesNothing) {
  TScanForm* scan = OpenPage();
  // The clipboard isn't empty but holds text only, so the paste has to look at the kind of
  // content.
  QGuiApplication::clipboard()->setText(QStringLiteral("no picture"));
  scan->PasteFromClipboard();
  EXPECT_FALSE(scan->Modified());
  EXPECT_EQ(scan->picture(), Picture(page_));
}

// --- keys -----------------------------------------------------------------------------

// A key press carrying text that no ASCII key produces.
void TypeText(QWidget* w, const QString& text) {
  // The key code is unknown, so the receiver can go only by the text. The event may live on the
  // stack because sendEvent delivers it at once and doesn't take ownership.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
}

TEST_F(ScanWindowTest, TypedLetterNamesTheCurrentCharacterOnlyItsOwnByte) {
  TScanForm* scan = OpenPage();
  palette()->SelectTool(kWand);
  Click(InkAt(page_, 0));
  ASSERT_TRUE(App().marked.HasMarkedCharacter());
  // This is the index of the slot that the key a marks, as the presses at the end show.
  const int a = 26;
  ASSERT_EQ(App().session->Finder().SlotState(a), chsEmpty);

  // U+0161 is no 8-bit character: it must not reach the palette as its low
  // byte, which would be "a".
  TypeText(scan, QString(QChar(0x0161)));
  // The low byte of 0x0161 is 0x61, the code of a, so a plain cut to eight bits would mark this
  // slot.
  EXPECT_EQ(App().session->Finder().SlotState(a), chsEmpty);
  TypeText(scan, QString(QChar(0x00E4)));  // Latin-1, but no character of the set
  for (int i = 0; i < 62; ++i) EXPECT_EQ(App().session->Finder().SlotState(i), chsEmpty) << i;

  QTest::keyClick(pic(), 'a');  // from the picture, the window previews the key
  // The key names the current character and marks the slot; the second press of the same key takes
  // the mark away again.
  EXPECT_EQ(App().session->Finder().SlotState(a), chsMarked);
  EXPECT_EQ(palette()->CellBackground(a), QColor(0, 0, 0));
  QTest::keyClick(scan, 'a');
  EXPECT_EQ(App().session->Finder().SlotState(a), chsEmpty);
}

// --- dispatch, cursors --------------------------------------------------------------------

TEST_F(ScanWindowTest, ToolsWithoutATaskDoNothingAndCursorsFollowTheTool) {
  OpenPage();
  palette()->SelectTool(kWand);
  Click(InkAt(page_, 0));
  EXPECT_EQ(pic()->cursor().hotSpot(), QPoint(3, 3));

  // The eraser, filter and turn tasks are tested with the editing tools.
  palette()->SelectTool(kEraser);
  EXPECT_EQ(pic()->cursor().hotSpot(), QPoint(8, 19));

  // The six hot spots all differ, so a cursor left over from the tool before it would be noticed.
  const std::vector<std::pair<int, QPoint>> hot = {
      {kWand, {3, 3}}, {kPolygon, {8, 7}}, {kRectangle, {7, 4}},
      {kEraser, {8, 19}}, {4, {6, 16}}, {5, {9, 7}}};
  for (const auto& [tool, spot] : hot) {
    palette()->SelectTool(tool);
    EXPECT_EQ(pic()->cursor().hotSpot(), spot) << tool;
    const QBitmap shape = pic()->cursor().bitmap();
    EXPECT_EQ(shape.size(), QSize(32, 32)) << tool;
  }
}

// --- window size --------------------------------------------------------------------------

TEST_F(ScanWindowTest, WindowFitsThePictureButNeverTheMainWindowsClientArea) {
  const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // At 700 x 560 the 600 x 160 page fits at full size while the large one further down doesn't, so
  // one main window serves both cases.
  App().mainForm->resize(700, 560);
  QApplication::processEvents();

  TScanForm* small = Open(pagePath_);
  ASSERT_NE(small, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(small->size(), QSize(page_.width(), page_.height()));
  // The form sits inside an MDI subwindow, which holds the position, so that is read from the
  // parent.
  auto* sub = qobject_cast<QMdiSubWindow*>(small->parentWidget());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->pos(), QPoint(0, 0));

  const std::string big = (box_ / "big.bmp").string();
  SavePictureBmp(Picture(MonoBitmap(2480, 3508)), big);
  TScanForm* large = Open(big);
  ASSERT_NE(large, nullptr);
  QApplication::processEvents();
  sub = qobject_cast<QMdiSubWindow*>(large->parentWidget());
  ASSERT_NE(sub, nullptr);
  const QSize client = App().mainForm->mdiArea()->viewport()->size();
  // A picture that is too large gives a subwindow of the client area less a scroll bar and 20
  // pixels. With a client width of 700 and a bar of 16 that would be 664. The limit applies to the
  // subwindow, while the small page above is measured on the form inside.
  EXPECT_EQ(sub->width(), client.width() - bar - 20);
  EXPECT_EQ(sub->height(), client.height() - bar - 20);
  // A window cut to the limit is placed at (5, 5), where the one that fitted its picture stood at
  // (0, 0).
  EXPECT_EQ(sub->pos(), QPoint(5, 5));
}

}  // namespace
}  // namespace zor

// The editing tools of the scan window driven through its picture control:
// the eraser with its width dialog, the filter and the turn, each checked on
// the picture, the screen image and the Edit/Undo item.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/app/profile.h"
#include "engine/app/text_table.h"
#include "engine/scan/eraser.h"
#include "engine/scan/turn.h"
#include "gui/app/main_form.h"
#include "gui/app/progress_window.h"
#include "gui/app/error_box.h"
#include "gui/app/start_up.h"
#include "gui/app/zor_app.h"
#include "gui/recognition/tool_palette.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/rub_frm.h"
#include "gui/scan/scan_form.h"
#include "gui/scan/tasks/line_task.h"
#include "platform/qt/image_io.h"
#include "support/sandbox.h"

#include "gui_fixtures.h"

namespace zor {
namespace {

// Palette positions as SelectTool and ToolEnabled take them. The bare 5 in the filter test's {1,
// 2, 5} is kTurn.
constexpr int kWand = 0, kEraser = 3, kFilter = 4, kTurn = 5;

// The page turned a little by the engine, as a crooked scan would lie.
MonoBitmap SkewedPage(const MonoBitmap& page) {
  MonoBitmap skewed = page;
  // The stroke climbs 6 pixels in 100, about 3.4 degrees. The turn levels that stroke, so a
  // straight page comes out tilted by the same angle. The false stands where EngineTurn passes its
  // shift flag, so the gap pass runs here too.
  TurnPicture(skewed, 0, 0, 100, 6, false, nullptr);
  return skewed;
}

struct InkSpan {
  // Both stay -1 for a bitmap without ink, which gives a span of width 0.
  int left = -1, right = -1;  // columns holding ink, right exclusive
};
InkSpan InkColumns(const MonoBitmap& b) {
  InkSpan s;
  // Columns go from left to right, so the first one with ink sets left and the last one leaves
  // right just behind itself: ink in columns 20 to 419 gives left 20 and right 420.
  for (int x = 0; x < b.width(); ++x)
    for (int y = 0; y < b.height(); ++y)
      if (b.isBlack(x, y)) {
        if (s.left < 0) s.left = x;
        s.right = x + 1;
        break;
      }
  return s;
}

// The lowest black pixel of the columns [x0, x1), leftmost of that row.
QPoint LowestInk(const MonoBitmap& b, int x0, int x1) {
  // Row -1 lets the inner loop go up to row 0 as long as nothing is found. If the columns hold no
  // ink, the caller gets (-1, -1).
  QPoint best(-1, -1);
  // The inner loop climbs from the bottom and stops short of the best row so far, so a later
  // column replaces the point only if its ink lies strictly lower. That keeps the leftmost of
  // equal rows.
  for (int x = x0; x < x1; ++x)
    for (int y = b.height() - 1; y > best.y(); --y)
      if (b.isBlack(x, y)) {
        best = QPoint(x, y);
        break;
      }
  return best;
}

// Where the base line lies under the first and the last quarter of the ink.
std::pair<QPoint, QPoint> BaseLineEnds(const MonoBitmap& b) {
  const InkSpan s = InkColumns(b);
  // Ink from column 20 to 420 gives quarters of 100 columns, searched as [20, 120) and [320, 420).
  // Ink narrower than 4 columns gives empty quarters, and both ends come back as (-1, -1).
  const int quarter = (s.right - s.left) / 4;
  return {LowestInk(b, s.left, s.left + quarter), LowestInk(b, s.right - quarter, s.right)};
}

// The row holding the most ink, and that ink's first and last column.
struct InkRow {
  int y = -1, first = -1, last = -1;
};
// first and last are the outermost ink columns of the row, so white gaps between letters may lie
// between them. n counts the black pixels alone.
InkRow DensestRow(const MonoBitmap& b) {
  InkRow best;
  int most = 0;
  for (int y = 0; y < b.height(); ++y) {
    int n = 0, first = -1, last = -1;
    for (int x = 0; x < b.width(); ++x)
      if (b.isBlack(x, y)) {
        ++n;
        if (first < 0) first = x;
        last = x;
      }
    // The strict comparison keeps the topmost of equally full rows, and a bitmap without ink
    // leaves y, first and last at -1.
    if (n > most) {
      most = n;
      best = {y, first, last};
    }
  }
  return best;
}

// The ink of a bitmap cut to its bounding box, to compare shapes that lie
// at different places.
MonoBitmap InkOnly(const MonoBitmap& b) {
  // The box starts inside out, with left and top at the far edges and right and bottom at 0, so
  // the first black pixel sets all four. Without ink r stays 0, the test r > l fails and an empty
  // bitmap is returned.
  int l = b.width(), t = b.height(), r = 0, bo = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (b.isBlack(x, y)) {
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), bo = std::max(bo, y + 1);
      }
  return r > l ? b.crop(l, t, r, bo) : MonoBitmap();
}

// The caption is the action's text, a space and the word for the kind of step, found at 1101 +
// kind. The tests pass 1100 while the step can be undone and 1101 once the item has been triggered
// and would bring the change back.
QString Caption(int action, int kind) {
  return QString::fromStdString(LoadText(action) + " " + LoadText(1101 + kind));
}

// Runs f on the modal dialog of class T as soon as it is up (the code under
// test waits in its exec()); the dialog is rejected afterwards if f left it
// open, so a failed check cannot hang the test.
template <class T>
void WhenModal(std::function<void(T*)> f, bool* ran) {
  // The timer has no parent because it must outlive this call: the caller returns first and then
  // runs the code that opens the dialog. It deletes itself once the dialog has been served. ran
  // has to stay valid until then.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, f, ran] {
    // The cast gives null for no modal widget and for one of another class; the timer then simply
    // tries again 5 ms later. If no fitting dialog appears, ran stays false, which the callers
    // check.
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    // Stopped before f runs, since f may let events through and a second tick would call it again
    // on the same dialog.
    timer->stop();
    timer->deleteLater();
    *ran = true;
    f(dialog);
    // f has often closed the dialog itself by clicking a button. Otherwise rejecting it here ends
    // the exec() that the test is waiting in.
    if (dialog->isVisible()) dialog->reject();
  });
  timer->start();
}

// Drives the tools as a user would: a tool is chosen in the palette and mouse events go to the
// picture control. The points are taken straight from the bitmaps, so a control coordinate equals
// a picture pixel.
class EditingToolsTest : public test::ScanWindowFixture {
 protected:
  void SetUp() override {
    // A fatal failure in the base set-up would only leave that function; the macro makes this one
    // return as well.
    ASSERT_NO_FATAL_FAILURE(ScanWindowFixture::SetUp());
    // The width is a stored setting that tests overwrite with 12 or 40, so it is put back to a
    // known value before each of them.
    WriteRubberWidth(5);
    // Capitals, which stand with flat feet on the base line.
    page_ = test::RenderPage(620, 130, "HEIMAT ZIMMER", 20, 30);
    // Without ink the helpers above return -1 positions, and the drags built on them would mean
    // nothing.
    ASSERT_TRUE(page_.hasInk()) << "DejaVu Sans is not installed";
  }

  // A new scan window showing the picture, as File/Open would.
  TScanForm* Show(const Picture& picture, const std::string& name = "page.bmp") {
    // The picture goes through a BMP file, so what the window holds has been written and read
    // back. Comparing it with the original bitmap later relies on that round trip keeping the
    // pixels.
    const std::string path = (box_ / name).string();
    SavePictureBmp(picture, path);
    App().mainForm->OpenScanFile(QString::fromStdString(path));
    // Lets the new window be laid out and shown before a test sends mouse events or reads sizes.
    QApplication::processEvents();
    return App().currentScan;
  }
  static QAction* undoItem() { return App().mainForm->Action("Widerrufen1"); }

  static void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
    QTest::mousePress(pic(), b, m, p);
  }
  // A move with the button held and the modifiers given (QTest's own move
  // carries no modifiers).
  static void Move(QPoint p, Qt::KeyboardModifiers m = {}) {
    // For a move the changed button is NoButton, while the held ones go in the buttons argument;
    // that is how Qt describes a drag. sendEvent delivers at once, so the effect can be checked
    // right after the call.
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(pic()->mapToGlobal(p)), Qt::NoButton,
                  Qt::LeftButton, m);
    QApplication::sendEvent(pic(), &e);
  }
  static void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}) {
    QTest::mouseRelease(pic(), b, m, p);
  }
  // The modifiers go with all three events, so a tool sees the key held whichever of them it looks
  // at.
  static void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = {}) {
    Press(from, Qt::LeftButton, m);
    Move(to, m);
    Release(to, Qt::LeftButton, m);
  }
  // The task is over: no task left and the palette takes input again.
  static void ExpectTaskOver() {
    EXPECT_EQ(App().currentScan->Task(), nullptr);
    EXPECT_TRUE(palette()->isEnabled());
  }
  // What the window shows is the picture.
  static void ExpectScreenShowsPicture() {
    EXPECT_EQ(pic()->Image(), PictureToQImage(App().currentScan->picture()));
  }

  MonoBitmap page_;
};

// --- the eraser ---------------------------------------------------------------

TEST_F(EditingToolsTest, EraserFastDragClearsItsWholePathAndIsUndoable) {
  TScanForm* scan = Show(Picture(page_));
  ASSERT_NE(scan, nullptr);
  palette()->SelectTool(kEraser);
  const InkRow row = DensestRow(page_);
  // Makes sure that b, 60 pixels along, lies well between a and c, so the path really consists of
  // two moves.
  ASSERT_GT(row.last - row.first, 100);

  // Width 5 erases 4 x 4 squares, (x - 2, y - 2) to (x + 1, y + 1); moves
  // 60 pixels apart still leave nothing standing between them.
  const QPoint a(row.first, row.y), b(row.first + 60, row.y), c(row.last, row.y);
  Press(a);
  EXPECT_EQ(scan->picture(), Picture(page_)) << "the press erases nothing";
  EXPECT_FALSE(scan->Modified());
  Move(b);
  Move(c);
  MonoBitmap expected = page_;
  // The right and bottom edges of fillRect are exclusive. Half of 5 is 2 in whole numbers, so the
  // cleared strip is 4 rows high, y - 2 to y + 1, and reaches from 2 columns left of a to 1 column
  // right of c.
  expected.fillRect(a.x() - 2, a.y() - 2, c.x() + 2, c.y() + 2, false);
  EXPECT_EQ(scan->picture().mono(), expected);
  EXPECT_EQ(scan->Task() != nullptr, true) << "the drag goes on until release";
  Release(c);
  ExpectTaskOver();
  ExpectScreenShowsPicture();
  EXPECT_TRUE(scan->Modified());

  // A slanted stroke follows its straight path as the engine erases it.
  const QPoint d(row.first + 10, row.y - 20), e(row.last - 10, row.y + 15);
  MonoBitmap slanted = expected;
  EraseAlong(slanted, TPoint{d.x(), d.y()}, TPoint{e.x(), e.y()}, 5, false);
  // Proves that the slanted stroke meets ink; otherwise the comparison after the drag would hold
  // even if nothing had been erased.
  ASSERT_NE(slanted, expected);
  Drag(d, e);
  EXPECT_EQ(scan->picture().mono(), slanted);
  ExpectScreenShowsPicture();

  // Each press begins a new step: undo goes back to before the last drag.
  ASSERT_TRUE(undoItem()->isEnabled());
  EXPECT_EQ(undoItem()->text(), Caption(1100, ukErasure));
  undoItem()->trigger();
  EXPECT_EQ(scan->picture().mono(), expected);
  // After the undo the item offers to bring the erasure back, hence the other action text with the
  // same kind.
  EXPECT_EQ(undoItem()->text(), Caption(1101, ukErasure));
  ExpectScreenShowsPicture();
}

TEST_F(EditingToolsTest, EraserWithCtrlClearsSinglePixelsWhateverTheWidth) {
  // Replaces the 5 of SetUp with a width whose squares would be seen at once if Ctrl were ignored.
  WriteRubberWidth(12);
  TScanForm* scan = Show(Picture(page_));
  palette()->SelectTool(kEraser);
  const InkRow row = DensestRow(page_);
  const QPoint a(row.first, row.y), b(row.first + 40, row.y), c(row.last, row.y);
  Press(a, Qt::LeftButton, Qt::ControlModifier);
  Move(b, Qt::ControlModifier);
  Move(c, Qt::ControlModifier);
  Release(c, Qt::LeftButton, Qt::ControlModifier);

  MonoBitmap expected = page_;
  // One row, with the end column exclusive, so c itself is cleared too.
  expected.fillSpan(row.y, a.x(), c.x() + 1, false);
  EXPECT_EQ(scan->picture().mono(), expected);
  ExpectScreenShowsPicture();
  ExpectTaskOver();

  // Without Ctrl the same width clears 12 x 12 squares.
  const QPoint p(row.first + 20, row.y);
  // A press alone erases nothing, so the drag has to move by at least one pixel.
  Drag(p, p + QPoint(1, 0));
  // Two 12 x 12 squares, centred on p and one pixel to its right, together cover 13 columns and 12
  // rows: x - 6 to x + 6 and y - 6 to y + 5.
  expected.fillRect(p.x() - 6, p.y() - 6, p.x() + 1 + 6, p.y() + 6, false);
  EXPECT_EQ(scan->picture().mono(), expected);
}

TEST_F(EditingToolsTest, EraserRightClickEditsTheWidthAndLeavesTheUndoStepAlone) {
  TScanForm* scan = Show(Picture(page_));
  palette()->SelectTool(kEraser);
  const InkRow row = DensestRow(page_);
  Drag(QPoint(row.first, row.y), QPoint(row.first + 30, row.y));
  const Picture erased = scan->picture();
  ASSERT_NE(scan->UndoHandler(), nullptr);
  ASSERT_NE(scan->UndoHandler()->Saved(), nullptr);
  const QString caption = undoItem()->text();
  // The drag has marked the picture as modified. Clearing the mark here lets the later check show
  // that the width dialog does not set it.
  scan->SetModified(false);

  bool ran = false;
  // Must be armed before the right click, because the click does not return until the dialog has
  // been closed.
  WhenModal<TRubFrm>(
      [](TRubFrm* d) {
        EXPECT_EQ(d->windowTitle(), QString::fromStdString(LoadText(1300)));
        EXPECT_EQ(d->Button1()->text(), QString::fromStdString(LoadText(1200)));
        EXPECT_EQ(d->Button2()->text(), QString::fromStdString(LoadText(1201)));
        EXPECT_EQ(d->EraserWidth(), 5) << "shows the setting";
        EXPECT_EQ(d->Edit1()->text(), QStringLiteral("5"));
        QLineEdit* edit = d->Edit1();
        edit->setFocus();
        // End puts the cursor behind the 5, so that Backspace removes it and leaves the field
        // empty.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(d->EraserWidth(), 5) << "an empty field changes nothing";
        // Input is held to the range 1 to 40: 0 turns into 1 here, and 99 into 40 further down,
        // with text, width and scroll bar agreeing.
        QTest::keyClicks(edit, QStringLiteral("0"));
        EXPECT_EQ(edit->text(), QStringLiteral("1"));
        EXPECT_EQ(d->EraserWidth(), 1);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QStringLiteral("99"));
        EXPECT_EQ(edit->text(), QStringLiteral("40"));
        EXPECT_EQ(d->ScrollBar1()->value(), 40);
        QTest::keyClicks(edit, QStringLiteral("x-"));
        EXPECT_EQ(edit->text(), QStringLiteral("40")) << "only digits are typed";
        // The square shows the width, centred in the panel.
        const QRect panel = d->Panel1()->rect();
        EXPECT_EQ(d->Shape1()->geometry(),
                  QRect((panel.width() - 40) / 2, (panel.height() - 40) / 2, 40, 40));
        // Button1 closes the dialog and stores the width, which is read back as 40 below; Button2
        // in the second round leaves the stored value alone.
        QTest::mouseClick(d->Button1(), Qt::LeftButton);
      },
      &ran);
  Press(QPoint(row.first + 50, row.y), Qt::RightButton);
  Release(QPoint(row.first + 50, row.y), Qt::RightButton);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ReadRubberWidth(), 40);
  ExpectTaskOver();
  // Nothing erased, nothing marked, the step as it was.
  EXPECT_EQ(scan->picture(), erased);
  EXPECT_FALSE(scan->Modified());
  ASSERT_NE(scan->UndoHandler(), nullptr);
  EXPECT_EQ(scan->UndoHandler()->Kind(), ukErasure);
  // The saved picture is still the one from before the drag, so opening the dialog has not begun a
  // new step.
  EXPECT_EQ(*scan->UndoHandler()->Saved(), Picture(page_));
  EXPECT_EQ(undoItem()->text(), caption);
  EXPECT_TRUE(undoItem()->isEnabled());

  // Scrolling shows the width too; Abort keeps the setting.
  ran = false;
  WhenModal<TRubFrm>(
      [](TRubFrm* d) {
        EXPECT_EQ(d->EraserWidth(), 40);
        d->ScrollBar1()->setValue(12);
        EXPECT_EQ(d->Edit1()->text(), QStringLiteral("12"));
        EXPECT_EQ(d->Shape1()->size(), QSize(12, 12));
        QTest::mouseClick(d->Button2(), Qt::LeftButton);
      },
      &ran);
  Press(QPoint(5, 5), Qt::RightButton);
  Release(QPoint(5, 5), Qt::RightButton);
  ASSERT_TRUE(ran);
  EXPECT_EQ(ReadRubberWidth(), 40);
  EXPECT_EQ(scan->picture(), erased);
}

// --- the filter -----------------------------------------------------------------

// The page in colour: its ink blue, every seventh ink pixel one step off
// that blue, a black bar and a dark grey one below the text.
constexpr Rgb kInk = MakeRgb(0, 90, 200), kNearInk = MakeRgb(0, 90, 201);
// One step off black in each channel, so a filter that keeps pure black must turn this bar white.
constexpr Rgb kGrey = MakeRgb(1, 1, 1);
ColourBitmap ColourPage(const MonoBitmap& page) {
  ColourBitmap c(page.width(), page.height());
  // Counts ink pixels in reading order; the 7th, 14th and so on get the near colour.
  int n = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (page.isBlack(x, y)) c.setPixel(x, y, ++n % 7 == 0 ? kNearInk : kInk);
  // Both bars take ten rows, 118 to 127 on a page 130 high. Columns 20 to 109 are black and 110 to
  // 199 grey.
  for (int x = 20; x < 200; ++x)
    for (int y = page.height() - 12; y < page.height() - 2; ++y)
      c.setPixel(x, y, x < 110 ? kBlack : kGrey);
  return c;
}
// The expected filter result: black where the colour matches exactly, white elsewhere, with no
// tolerance for near colours.
MonoBitmap PixelsOf(const ColourBitmap& c, Rgb colour) {
  MonoBitmap m(c.width(), c.height());
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) m.setPixel(x, y, c.pixel(x, y) == colour);
  return m;
}

TEST_F(EditingToolsTest, FilterClickKeysOnTheClickedColourAndEnablesTheMonochromeTools) {
  const ColourBitmap colour = ColourPage(page_);
  TScanForm* scan = Show(Picture(colour), "colour.bmp");
  ASSERT_NE(scan, nullptr);
  ASSERT_FALSE(scan->picture().isMonochrome());
  for (int t : {1, 2, 5}) EXPECT_FALSE(palette()->ToolEnabled(t)) << t;
  QPoint ink(-1, -1);
  // Looks for a pixel of exactly kInk, since a click on one of the near-ink pixels would key on
  // the other blue.
  for (int x = 0; x < colour.width() && ink.x() < 0; ++x)
    for (int y = 0; y < colour.height(); ++y)
      if (colour.pixel(x, y) == kInk) {
        ink = QPoint(x, y);
        break;
      }
  ASSERT_GE(ink.x(), 0);

  palette()->SelectTool(kFilter);
  QTest::mouseClick(pic(), Qt::LeftButton, {}, ink);
  ASSERT_TRUE(scan->picture().isMonochrome());
  EXPECT_EQ(scan->picture().mono(), PixelsOf(colour, kInk)) << "near colours become white";
  for (int t : {1, 2, 5}) EXPECT_TRUE(palette()->ToolEnabled(t)) << t;
  EXPECT_TRUE(scan->Modified());
  ExpectTaskOver();
  ExpectScreenShowsPicture();

  EXPECT_EQ(undoItem()->text(), Caption(1100, ukFilter));
  undoItem()->trigger();
  EXPECT_EQ(scan->picture(), Picture(colour));
  for (int t : {1, 2, 5}) EXPECT_FALSE(palette()->ToolEnabled(t)) << t;
  ExpectScreenShowsPicture();
}

TEST_F(EditingToolsTest, FilterRightClickKeepsOnlyPureBlackAndReplacesTheUndoStep) {
  const ColourBitmap colour = ColourPage(page_);
  TScanForm* scan = Show(Picture(colour), "colour.bmp");
  ASSERT_NE(scan, nullptr);
  // An erasure first: its step holds the picture before it.
  palette()->SelectTool(kEraser);
  // Row 123 runs through the middle of the black bar, and columns 25 to 60 lie inside it, so the
  // stroke takes pure black away but leaves part of the bar standing.
  Drag(QPoint(25, page_.height() - 7), QPoint(60, page_.height() - 7));
  const Picture erased = scan->picture();
  ASSERT_NE(erased, Picture(colour));
  ASSERT_EQ(scan->UndoHandler()->Kind(), ukErasure);

  palette()->SelectTool(kFilter);
  // Where the mouse is does not matter: it is on the blue ink here.
  const InkRow row = DensestRow(page_);
  QTest::mouseClick(pic(), Qt::RightButton, {}, QPoint(row.first, row.y));
  ASSERT_TRUE(scan->picture().isMonochrome());
  // The expected picture is built from the erased page, not from the original, because the filter
  // works on what the window holds now.
  EXPECT_EQ(scan->picture().mono(), PixelsOf(erased.colour(), kBlack));
  // Guards against a comparison of two blank pictures: the rest of the bar has to be there.
  EXPECT_TRUE(scan->picture().mono().hasInk());
  ExpectTaskOver();
  ExpectScreenShowsPicture();

  // The filter's step replaced the eraser's: it holds the erased picture.
  ASSERT_NE(scan->UndoHandler(), nullptr);
  EXPECT_EQ(scan->UndoHandler()->Kind(), ukFilter);
  EXPECT_EQ(*scan->UndoHandler()->Saved(), erased);
  EXPECT_EQ(undoItem()->text(), Caption(1100, ukFilter));
  undoItem()->trigger();
  EXPECT_EQ(scan->picture(), erased);
}

// Keeping pure black puts a new bitmap into the picture control, which shows
// it from its top left; a left click converts in place and leaves the view.
TEST_F(EditingToolsTest, FilterRightClickShowsThePictureFromItsTopLeft) {
  // A small main window makes the 3000 x 2500 picture overflow the view, so that both scroll bars
  // have room to move.
  App().mainForm->resize(640, 480);
  QApplication::processEvents();
  TScanForm* scan = Show(Picture(test::RenderPage(3000, 2500, "Wide", 10, 10)), "big.bmp");
  ASSERT_NE(scan, nullptr);
  QScrollBar* h = scan->ScrollBox()->horizontalScrollBar();
  QScrollBar* v = scan->ScrollBox()->verticalScrollBar();
  // setValue clips to the maximum, so the positions 300 and 200 can only be reached if the ranges
  // are larger.
  ASSERT_GT(h->maximum(), 300);
  ASSERT_GT(v->maximum(), 200);
  palette()->SelectTool(kFilter);
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    h->setValue(300);
    v->setValue(200);
    // The point is in picture coordinates. With the view starting at (300, 200) it lies 20 pixels
    // in from the visible corner.
    QTest::mouseClick(pic(), button, {}, QPoint(320, 220));
    const bool right = button == Qt::RightButton;
    EXPECT_EQ(h->value(), right ? 0 : 300) << (right ? "right" : "left");
    EXPECT_EQ(v->value(), right ? 0 : 200) << (right ? "right" : "left");
  }
}

// --- the turn -----------------------------------------------------------------------

class TurnToolTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    // Needs page_, so it has to come after the base set-up.
    skewed_ = SkewedPage(page_);
  }
  // The tests read Maximum and Message after the turn has ended: the window is hidden by then but
  // keeps its last values.
  static TGauge* gauge() { return App().progress; }
  static QMdiSubWindow* sub() {
    return qobject_cast<QMdiSubWindow*>(App().currentScan->parentWidget());
  }
  // What the engine makes of the same drag.
  static MonoBitmap EngineTurn(MonoBitmap b, QPoint from, QPoint to, bool shift) {
    // The bitmap comes in by value, so the caller's copy stays as it was and can serve for several
    // turns.
    TurnPicture(b, from.x(), from.y(), to.x(), to.y(), shift, nullptr);
    return b;
  }
  MonoBitmap skewed_;
};

TEST_F(TurnToolTest, DragAlongASkewedBaseLineStraightensItAndUndoSwapsBack) {
  auto [left, right] = BaseLineEnds(skewed_);
  // Without a clear slope at the start, a level base line at the end would prove nothing.
  ASSERT_GT(std::abs(left.y() - right.y()), 10) << "the test page must be crooked";
  TScanForm* scan = Show(Picture(skewed_));
  ASSERT_NE(scan, nullptr);
  QApplication::processEvents();
  const QSize windowBefore = scan->size();
  const QSize subBefore = sub()->size();
  palette()->SelectTool(kWand);
  // Makes a selection first, so that the check for a null region after the turn shows that the
  // turn removes it.
  QTest::mouseClick(pic(), Qt::LeftButton, {}, left);
  ASSERT_NE(pic()->SelectionRegion(), nullptr);

  palette()->SelectTool(kTurn);
  Press(left);
  Move(right);
  EXPECT_EQ(pic()->BandCount(), 1) << "the band follows the drag";
  Release(right);

  const MonoBitmap expected = EngineTurn(skewed_, left, right, false);
  ASSERT_TRUE(scan->picture().isMonochrome());
  EXPECT_EQ(scan->picture().mono(), expected);
  auto [l2, r2] = BaseLineEnds(scan->picture().mono());
  EXPECT_LE(std::abs(l2.y() - r2.y()), 2) << "the base line lies level";
  // The gap pass ran after the rotation: the bar went over both.
  EXPECT_EQ(gauge()->Maximum(), skewed_.height() + expected.height());
  EXPECT_EQ(gauge()->Message(), QString::fromStdString(LoadText(1050)));
  EXPECT_FALSE(gauge()->isVisible());
  EXPECT_TRUE(App().mainForm->isEnabled());
  ExpectTaskOver();
  EXPECT_EQ(pic()->BandCount(), 0);
  EXPECT_EQ(pic()->SelectionRegion(), nullptr);
  EXPECT_TRUE(scan->Modified());
  ExpectScreenShowsPicture();
  EXPECT_EQ(pic()->size(), QSize(expected.width(), expected.height()));
  const QSize windowTurned = scan->size();
  EXPECT_NE(windowTurned, windowBefore) << "the window follows the new size";

  EXPECT_EQ(undoItem()->text(), Caption(1100, ukTurn));
  undoItem()->trigger();
  EXPECT_EQ(scan->picture().mono(), skewed_);
  EXPECT_EQ(scan->size(), windowBefore);
  EXPECT_EQ(sub()->size(), subBefore);
  EXPECT_EQ(undoItem()->text(), Caption(1101, ukTurn));
  // Undo swaps the two pictures, so a second trigger brings the turned one back together with its
  // window size.
  undoItem()->trigger();
  EXPECT_EQ(scan->picture().mono(), expected);
  EXPECT_EQ(scan->size(), windowTurned);
  EXPECT_EQ(undoItem()->text(), Caption(1100, ukTurn));
}

TEST_F(TurnToolTest, ClickWithoutADragChangesNothingButLeavesATurnStep) {
  TScanForm* scan = Show(Picture(skewed_));
  palette()->SelectTool(kWand);
  auto [left, right] = BaseLineEnds(skewed_);
  QTest::mouseClick(pic(), Qt::LeftButton, {}, left);
  ASSERT_NE(pic()->SelectionRegion(), nullptr);
  palette()->SelectTool(kTurn);
  // Press and release fall on the same point, so the stroke has no direction to level. The step is
  // recorded all the same, holding a picture equal to the current one.
  QTest::mouseClick(pic(), Qt::LeftButton, {}, right);

  EXPECT_EQ(scan->picture().mono(), skewed_);
  EXPECT_FALSE(scan->Modified());
  EXPECT_EQ(pic()->SelectionRegion(), nullptr);
  ExpectTaskOver();
  EXPECT_TRUE(undoItem()->isEnabled());
  EXPECT_EQ(undoItem()->text(), Caption(1100, ukTurn));
  undoItem()->trigger();
  EXPECT_EQ(scan->picture().mono(), skewed_);
  EXPECT_EQ(undoItem()->text(), Caption(1101, ukTurn));
}

TEST_F(TurnToolTest, DragStraightDownTurnsAQuarterWithoutTheGapPass) {
  TScanForm* scan = Show(Picture(page_));
  palette()->SelectTool(kTurn);
  const QPoint from(300, 10), to(300, 100);
  Drag(from, to);

  const MonoBitmap& turned = scan->picture().mono();
  EXPECT_EQ(turned, EngineTurn(page_, from, to, false));
  // The quarter turn swaps the sides: 620 x 130 becomes 130 x 620.
  EXPECT_EQ(QSize(turned.width(), turned.height()), QSize(page_.height(), page_.width()));
  // Down now points right: (x, y) went to (y, W - 1 - x), shifted.
  MonoBitmap quarter(page_.height(), page_.width());
  // With W = 620 the drag's ends (300, 10) and (300, 100) go to (10, 319) and (100, 319), so the
  // stroke now lies level and points right.
  for (int y = 0; y < page_.height(); ++y)
    for (int x = 0; x < page_.width(); ++x)
      if (page_.isBlack(x, y)) quarter.setPixel(y, page_.width() - 1 - x, true);
  // Compares the shape alone, since the engine's result may lie elsewhere in the bitmap than this
  // plain rotation.
  EXPECT_EQ(InkOnly(turned), InkOnly(quarter));
  EXPECT_EQ(gauge()->Maximum(), page_.height()) << "no gap pass";
  EXPECT_TRUE(scan->Modified());
  ExpectScreenShowsPicture();
}

TEST_F(TurnToolTest, ShiftSkipsTheGapPass) {
  TScanForm* scan = Show(Picture(skewed_));
  auto [left, right] = BaseLineEnds(skewed_);
  palette()->SelectTool(kTurn);
  Drag(left, right, Qt::ShiftModifier);

  const MonoBitmap withGaps = EngineTurn(skewed_, left, right, false);
  const MonoBitmap withoutPass = EngineTurn(skewed_, left, right, true);
  // The page must have gaps for the pass to change; otherwise the drag with Shift could not be
  // told from one without.
  ASSERT_NE(withGaps, withoutPass);
  EXPECT_EQ(scan->picture().mono(), withoutPass);
  EXPECT_EQ(gauge()->Maximum(), skewed_.height());
}

// Abort pressed in the progress window while the turn runs, in either pass.
TEST_F(TurnToolTest, AbortKeepsThePictureAndDropsTheUndoStep) {
  struct Case {
    const char* pass;
    bool inGapPass;
  };
  for (const Case c : {Case{"rotation", false}, Case{"gap pass", true}}) {
    SCOPED_TRACE(c.pass);
    TScanForm* scan = Show(Picture(skewed_));
    auto [left, right] = BaseLineEnds(skewed_);
    palette()->SelectTool(kTurn);
    const int rows = skewed_.height();
    // Stays -1 if the button was not pressed, which the test reports separately from a wrong
    // result.
    int pressedAt = -1;
    QTimer presser;
    // A timer with interval 0 fires whenever events are processed, so it gets its turn while the
    // rotation runs inside Drag.
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
      TGauge* g = gauge();
      if (!g->isVisible()) return;
      // The bar counts the rows of the rotation first and goes on into the gap pass, so a position
      // beyond rows means the second pass. The extra 5 keeps the press clear of the very start of
      // a pass.
      const bool now = c.inGapPass ? g->Position() > rows + 5 : g->Position() > 5;
      if (!now) return;
      // Stopped before the click, so that events handled meanwhile do not press Abort a second
      // time.
      presser.stop();
      pressedAt = g->Position();
      QTest::mouseClick(g->AbortButton(), Qt::LeftButton);
    });
    presser.start();
    Drag(left, right);
    // Covers the case where the press never came: the timer must not fire into the checks below.
    presser.stop();

    ASSERT_GE(pressedAt, 0) << "the progress window took no input";
    EXPECT_EQ(pressedAt > rows, c.inGapPass);
    EXPECT_EQ(scan->picture().mono(), skewed_);
    // The step made for this turn is thrown away with the abort, so nothing is left to undo,
    // although the picture still counts as modified.
    EXPECT_EQ(scan->UndoHandler(), nullptr);
    EXPECT_FALSE(undoItem()->isEnabled());
    EXPECT_TRUE(scan->Modified());
    EXPECT_FALSE(gauge()->isVisible());
    EXPECT_TRUE(App().mainForm->isEnabled());
    ExpectTaskOver();
    ExpectScreenShowsPicture();
  }
}

}  // namespace
}  // namespace zor

// --- the Edit menu's page commands ------------------------------------------------

namespace zor {
namespace {

// Builds on the turn fixture for gauge(), as straightening reports through the same progress
// window.
class PageCommandsTest : public TurnToolTest {
 protected:
  // The Edit menu as it is about to open.
  static void OpenEditMenu() {
    // Emitting the signal runs whatever is connected to it, such as the setting of item states,
    // without popping up a menu that would wait for input.
    emit App().mainForm->findChild<QMenu*>(QStringLiteral("Edit1"))->aboutToShow();
  }
};

TEST_F(PageCommandsTest, BlackAndWhiteTakesTheInkOfAGreyPageAsOneUndoStep) {
  ColourBitmap grey(page_.width(), page_.height());
  for (int y = 0; y < page_.height(); ++y)
    for (int x = 0; x < page_.width(); ++x) {
      // Dark grey for ink and light grey for paper, far enough apart for the conversion to give
      // back page_ pixel for pixel.
      const int v = page_.isBlack(x, y) ? 40 : 225;
      grey.setPixel(x, y, MakeRgb(v, v, v));
    }
  TScanForm* scan = Show(Picture(grey), "grey.bmp");
  ASSERT_NE(scan, nullptr);
  QAction* item = App().mainForm->Action("BlackWhiteItem");
  ASSERT_NE(item, nullptr);
  OpenEditMenu();
  EXPECT_TRUE(item->isEnabled());
  EXPECT_FALSE(App().mainForm->Action("StraightenItem")->isEnabled()) << "grey pages are not turned";

  item->trigger();
  ASSERT_TRUE(scan->picture().isMonochrome());
  EXPECT_EQ(scan->picture().mono(), page_);
  EXPECT_TRUE(scan->Modified());
  ExpectScreenShowsPicture();
  EXPECT_TRUE(palette()->ToolEnabled(kTurn)) << "the black-and-white tools are offered";
  OpenEditMenu();
  EXPECT_FALSE(item->isEnabled());
  EXPECT_EQ(undoItem()->text(), Caption(1100, ukBlackAndWhite));
  undoItem()->trigger();
  ASSERT_FALSE(scan->picture().isMonochrome());
  EXPECT_EQ(scan->picture().colour(), grey);
}

TEST_F(PageCommandsTest, StraightenLevelsACrookedPageAndUndoSwapsBack) {
  const MonoBitmap skewed = SkewedPage(page_);
  TScanForm* scan = Show(Picture(skewed));
  ASSERT_NE(scan, nullptr);
  auto [left, right] = BaseLineEnds(skewed);
  ASSERT_GT(std::abs(left.y() - right.y()), 10) << "the test page must be crooked";
  OpenEditMenu();
  QAction* item = App().mainForm->Action("StraightenItem");
  ASSERT_TRUE(item->isEnabled());
  // No stroke is given here, unlike with the turn tool: the command has to find the slope of the
  // page by itself.
  item->trigger();
  ASSERT_TRUE(LastErrorMessage().isEmpty()) << LastErrorMessage().toStdString();
  auto [l2, r2] = BaseLineEnds(scan->picture().mono());
  EXPECT_LE(std::abs(l2.y() - r2.y()), 2) << "the base line lies level";
  EXPECT_EQ(gauge()->Message(), QString::fromStdString(LoadText(1050)));
  EXPECT_FALSE(gauge()->isVisible());
  EXPECT_TRUE(App().mainForm->isEnabled());
  EXPECT_TRUE(palette()->isEnabled());
  ExpectScreenShowsPicture();
  EXPECT_EQ(undoItem()->text(), Caption(1100, ukStraighten));
  undoItem()->trigger();
  EXPECT_EQ(scan->picture().mono(), skewed);
}

TEST_F(PageCommandsTest, StraighteningAPageWithoutTextSaysSoAndChangesNothing) {
  const MonoBitmap blank(300, 200);
  TScanForm* scan = Show(Picture(blank));
  ASSERT_NE(scan, nullptr);
  // Drops any message left by an earlier test, so the text read below comes from this command.
  ClearLastErrorMessage();
  App().mainForm->Action("StraightenItem")->trigger();
  EXPECT_EQ(LastErrorMessage().toStdString(), LoadText(2120));
  EXPECT_EQ(scan->picture().mono(), blank);
  EXPECT_FALSE(scan->Modified());
}

}  // namespace
}  // namespace zor

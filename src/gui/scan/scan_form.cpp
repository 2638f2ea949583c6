/*
 * Runs the window around one picture control. The control's mouse signals go to a task object made
 * for the palette's current tool, and the task calls back into this window to change the
 * selection, the bitmap and the undo step. A task lives from a mouse press until it reports itself
 * finished, and the palette is disabled meanwhile. ClearSelection also renews the current
 * character, while CombineSelection leaves that to its caller. Loading or pasting drops the undo
 * step first and ends in RefreshView, which fits the window and sets tools and cursor to the new
 * picture.
 */
#include "gui/scan/scan_form.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/app/profile.h"
#include "engine/core/ascii.h"
#include "engine/recognition/palette_layout.h"
#include "engine/recognition/marked_character.h"
#include "engine/scan/wand.h"
#include "gui/app/error_box.h"
#include "gui/app/main_form.h"
#include "gui/app/zor_app.h"
#include "gui/recognition/tool_palette.h"
#include "gui/app/busy_cursor.h"
#include "gui/scan/pel_pic.h"
#include "gui/scan/selection_view.h"
#include "gui/scan/tasks/filter_task.h"
#include "gui/scan/tasks/polygon_task.h"
#include "gui/scan/tasks/rect_task.h"
#include "gui/scan/tasks/rubber_task.h"
#include "gui/scan/tasks/turn_task.h"
#include "gui/scan/tasks/wand_task.h"
#include "gui/scan/tool_cursors.h"
#include "platform/qt/image_io.h"

namespace zor {

namespace {

// The scroll step of the scroll bars, which is also the step of the
// automatic scrolling while a rubber band is dragged outside.
constexpr int kScrollIncrement = 8;
// The window's size before it shows a picture; a new scan window's blank
// page has this size.
constexpr int kInitialWidth = 400;
constexpr int kInitialHeight = 300;

// Here i counts UTF-16 units and n characters. With 78 letters followed by an emoji and more text,
// the loop stops at n = 79 and i = 80, so left(80) keeps both halves of the emoji.
QString CutFileName(const QString& name) {
  // By characters, never splitting a surrogate pair.
  int n = 0, i = 0;
  while (i < name.size() && n < TScanForm::kMaxFileNameLength) {
    i += (name.at(i).isHighSurrogate() && i + 1 < name.size()) ? 2 : 1;
    ++n;
  }
  return name.left(i);
}

// Runs f when the scope is left, by return or by exception. Copying is deleted so that f runs
// once. As a destructor calls it, an exception that leaves f would end the program.
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

}  // namespace

TScanForm::TScanForm(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Scan"));
  setFocusPolicy(Qt::StrongFocus);
  resize(kInitialWidth, kInitialHeight);

  scrollBox_ = new QScrollArea(this);
  scrollBox_->setFrameShape(QFrame::NoFrame);
  scrollBox_->setFocusPolicy(Qt::NoFocus);
  // The picture keeps its own size inside the scroll area, so a larger one is scrolled and not
  // squeezed into the window.
  scrollBox_->setWidgetResizable(false);
  scrollBox_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scrollBox_);

  image_ = new TPelPic;
  scrollBox_->setWidget(image_);
  scrollBox_->horizontalScrollBar()->setSingleStep(kScrollIncrement);
  scrollBox_->verticalScrollBar()->setSingleStep(kScrollIncrement);
  // Key preview: letters typed anywhere in the window name the character.
  scrollBox_->installEventFilter(this);
  scrollBox_->viewport()->installEventFilter(this);
  image_->installEventFilter(this);

  connect(image_, &TPelPic::mouseDown, this, &TScanForm::ImageMouseDown);
  connect(image_, &TPelPic::mouseMove, this, &TScanForm::ImageMouseMove);
  connect(image_, &TPelPic::mouseUp, this, &TScanForm::ImageMouseUp);

  TProfile& profile = Profile1();
  profile.SetDefaultText("SOLID");
  profile.SetEntry("Select");
  const std::string select = AsciiUpper(profile.Text());

  image_->SetBitmap(Picture(MonoBitmap(kInitialWidth, kInitialHeight)));
  image_->SetFileName(QString());
  modified_ = false;

  App().currentScan = this;
  // A new page starts a new run (unless the session has just opened this
  // one itself for a character named from the clipboard).
  if (App().session) App().session->OpenWindowPage();

  image_->SetScrollBox(scrollBox_);
  auto selection = std::make_unique<TSelection>(image_);
  // SetMode(smSolid) below copies the colour into its brush, so the colour has to be there first.
  selection->SetColor(palette().color(QPalette::Highlight));
  // The unique_ptr is empty after the move, so this plain pointer serves the calls below; the
  // control owns the selection.
  TSelection* sel = selection.get();
  image_->SetSelection(std::move(selection));
  // The text was put in upper case above, so "ants" matches too. Any other text gives the solid
  // fill.
  if (select == "ANTS") {
    // The mode comes before the animation, because a change of mode takes the idle handler out
    // again.
    sel->SetMode(smAnts);
    sel->SetAnimate(true);
  } else {
    sel->SetMode(smSolid);
  }

  // All tools are enabled first; the next call then sets those that depend on a monochrome
  // picture.
  if (App().palette) App().palette->EnableTools(kAllTools, true);
  UpdateMonochromeTools();
  UpdateCursor();
}

TScanForm::~TScanForm() {
  // The task goes while this window can still answer its calls: a task that draws a rubber band
  // clears it through the host in its destructor.
  EndTask();
  undoHandler_.reset();
  // If another scan window has become the current one, its pointer and its page are left alone.
  if (App().currentScan == this) {
    App().currentScan = nullptr;
    if (App().session) App().session->CloseWindowPage();
  }
}

bool TScanForm::event(QEvent* e) {
  // The window starts at the top left of the main window's client area.
  if (e->type() == QEvent::ParentChange && !placed_) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
      // Set at the first sub-window, so that a later change of parent does not move the window
      // back to the corner.
      placed_ = true;
      sub->move(0, 0);
      // A fit asked for before there was a sub-window could not count its frame, so it is repeated
      // here.
      if (fitWanted_) FitWindowToPicture();
    }
  }
  return QWidget::event(e);
}

QWidget* TScanForm::OuterWindow() {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
  return this;
}

const Picture& TScanForm::picture() const { return image_->Bitmap(); }

QString TScanForm::ScanFileName() const { return image_->FileName(); }

void TScanForm::OpenPicture(const QString& name) {
  const QString cut = CutFileName(name);
  undoHandler_.reset();
  // An exception from this call skips the rest, so modified_ and the window's size stay as they
  // were.
  image_->SetFileName(cut);
  if (App().session) App().session->ForgetWindowGreyPages();
  RefreshView();
  modified_ = false;
}

void TScanForm::SavePicture(const QString& name) {
  image_->SaveToFile(CutFileName(name));
  // Reached only when the file was written; after a failed save the picture still counts as
  // modified.
  modified_ = false;
}

void TScanForm::PasteFromClipboard() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data || !data->hasImage()) return;
  const QImage image = clipboard->image();
  if (image.isNull()) return;
  TBusyCursor hourglass;
  undoHandler_.reset();
  // Emptied while the old picture is still in place, so the old region is not applied to the
  // pasted bitmap.
  ClearSelection();
  if (App().session) App().session->ForgetWindowGreyPages();
  // Declared before the conversion, so the window is refreshed even when that throws; modified_ is
  // set only on success.
  ScopeExit refresh([this] { RefreshView(); });
  image_->SetBitmap(QImageToPicture(image));
  modified_ = true;
}

void TScanForm::ShowCharacterBitmap(const MonoBitmap& b) {
  // Compares addresses, not pixels: when b is the very bitmap on show, there is nothing to copy or
  // to mark as modified.
  if (picture().isMonochrome() && &picture().mono() == &b) return;
  image_->SetBitmap(Picture(b));
  RefreshView();
  modified_ = true;
}

void TScanForm::BeginUndoable(std::uint8_t kind) {
  // The zor:: is needed because the member of the same name hides the free function. The copy is
  // of the picture as it stands now, so tools call this before they touch a pixel.
  zor::BeginUndoable(undoHandler_, kind, picture(), &undoMenu_);
}

void TScanForm::UndoRedo() {
  if (!undoHandler_) return;
  ClearSelection();
  // The view follows also when the exchange fails half-way.
  ScopeExit refresh([this] {
    image_->BitmapReplaced();
    RefreshView();
  });
  // The stored picture and the shown one change places, so the next call brings the change back.
  undoHandler_->Exchange(image_->EditBitmap());
}

void TScanForm::UpdateCursor() {
  const int tool = App().palette ? App().palette->CurrentTool() : -1;
  const int n = ToolCursorNumber(tool);
  image_->setCursor(n != 0 ? CursorByNumber(n) : QCursor(Qt::ArrowCursor));
}

void TScanForm::UpdateMonochromeTools() {
  // Polygon, rectangle and turn need a monochrome picture.
  if (App().palette) App().palette->EnableTools(kMonochromeTools, picture().isMonochrome());
}

void TScanForm::FitWindowToPicture() {
  QWidget* outer = OuterWindow();
  if (outer == this) fitWanted_ = true;  // fitted again once in a sub-window
  if (outer != this) {
    // The layout is brought up to date first, or the frame measured below could come from stale
    // sizes.
    outer->ensurePolished();
    if (outer->layout()) outer->layout()->activate();
  }
  // The outer size that gives this client area the picture's size.
  const QSize frame = outer == this ? QSize(0, 0) : outer->size() - size();
  // With an outer size of 416 x 339 around a client area of 400 x 300, the frame is 16 x 39, and a
  // picture of 1000 x 200 asks for 1016 x 239.
  int width = picture().width() + frame.width();
  int height = picture().height() + frame.height();
  QPoint pos = outer->pos();

  if (App().mainForm && App().mainForm->mdiArea()) {
    const QSize client = App().mainForm->mdiArea()->viewport()->size();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Each axis is limited by itself. In a client area 800 wide with a 17 pixel scroll bar, 763
    // remain: a width of 1016 is cut to 763 and the window moves to x = 5, while a height that
    // fits keeps its y.
    const int availableWidth = client.width() - bar - 20;
    const int availableHeight = client.height() - bar - 20;
    if (width > availableWidth) {
      pos.setX(5);
      width = availableWidth;
    }
    if (height > availableHeight) {
      pos.setY(5);
      height = availableHeight;
    }
  }
  if (outer != this) outer->move(pos);
  // In a very small main window the available size can be negative, such as 30 - 17 - 20 = -7; the
  // size then becomes 1.
  outer->resize(std::max(width, 1), std::max(height, 1));
}

void TScanForm::RefreshView() {
  FitWindowToPicture();
  UpdateMonochromeTools();
  UpdateCursor();
}

void TScanForm::ClearSelection() {
  if (TSelection* s = image_->Selection()) s->SetRegion(nullptr, scReplace);
  // Runs after the region is emptied, so the current character follows the empty selection.
  CutMarkedCharacter();
  image_->update();
}

void TScanForm::CombineSelection(const TRegion* region, TSelectCombine combine) {
  if (TSelection* s = image_->Selection()) s->SetRegion(region, combine);
  image_->update();
}

void TScanForm::CutMarkedCharacter() {
  TBusyCursor hourglass;
  TSelection* s = image_->Selection();
  if (!s) return;
  // With a session the cut goes through it; without one the result goes straight into
  // App().marked.
  if (App().session) App().session->CutCurrentCharacter(picture(), s->State());
  else zor::CutMarkedCharacter(picture(), s->State(), App().marked);
}

std::optional<TRegion> TScanForm::WandRegion(int x, int y) {
  TBusyCursor hourglass;
  // Taken before the fill, which may convert the bitmap in place; afterwards the difference could
  // not be seen.
  const bool wasMonochrome = picture().isMonochrome();
  // Also when the fill fails after the conversion: show the monochrome
  // picture and offer its tools.
  ScopeExit converted([this, wasMonochrome] {
    if (!wasMonochrome && picture().isMonochrome()) {
      image_->BitmapChanged();
      UpdateMonochromeTools();
    }
  });
  return zor::WandRegion(image_->EditBitmap(), x, y);
}

std::unique_ptr<TMouseTask> TScanForm::CreateTask(int tool) {
  switch (tool) {
    case kToolWand: return std::make_unique<TWandTask>(this);
    case kToolPolygon: return std::make_unique<TPolygonTask>(this);
    case kToolRect: return std::make_unique<TRectTask>(this);
    case kToolRubber: return std::make_unique<TRubberTask>(this);
    case kToolFilter: return std::make_unique<TFilterTask>(this);
    case kToolTurn: return std::make_unique<TTurnTask>(this);
    // Without a task for the tool, the mouse events of the picture are ignored.
    default: return nullptr;
  }
}

void TScanForm::EndTask() {
  // Without a task the palette is not touched, so its enabled state stays as it is.
  if (!task_) return;
  task_.reset();
  if (App().palette) App().palette->SetEnabled(true);
}

void TScanForm::EndFinishedTask() {
  // The task is destroyed here, after its own handler has returned, and not from within it.
  if (task_ && task_->Finished()) EndTask();
}

void TScanForm::ImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  Guarded(this, [&] {
    // A polygon collects several clicks in one task.
    if (!dynamic_cast<TPolygonTask*>(task_.get())) {
      // A button pressed while another task is still running ends that task and starts a new one.
      EndTask();
      if (App().palette) {
        task_ = CreateTask(App().palette->CurrentTool());
        if (task_) App().palette->SetEnabled(false);
      }
    }
    if (task_) task_->MouseDown(button, shift, x, y);
  });
  // Outside the guarded part, so a task that finished with an error is removed as well. A filter
  // click is created, run and destroyed within this one press.
  EndFinishedTask();
}

void TScanForm::ImageMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  Guarded(this, [&] {
    if (task_) task_->MouseMove(shift, x, y);
  });
  EndFinishedTask();
}

void TScanForm::ImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  Guarded(this, [&] {
    if (task_) task_->MouseUp(button, shift, x, y);
  });
  EndFinishedTask();
}

void TScanForm::FormKeyPress(const QString& text) {
  if (!App().palette) return;
  for (const QChar c : text) {
    if (c.unicode() > 0xFF) continue;  // no 8-bit character
    // The byte keeps its bits even where char is signed: U+00E9 is 233 and arrives as -23, the
    // same byte.
    App().palette->CharKeyPress(char(static_cast<unsigned char>(c.unicode())));
  }
}

void TScanForm::keyPressEvent(QKeyEvent* e) {
  // Shift is not tested, so capitals reach the palette; Ctrl and Alt combinations take Qt's normal
  // path.
  if (e->text().isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    QWidget::keyPressEvent(e);
    return;
  }
  Guarded(this, [&] { FormKeyPress(e->text()); });
  e->accept();
}

bool TScanForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (!key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      Guarded(this, [&] { FormKeyPress(key->text()); });
      // Consumed here, or the key could travel up to keyPressEvent and be handled a second time.
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace zor

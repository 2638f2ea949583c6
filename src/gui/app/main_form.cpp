#include "gui/app/main_form.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "engine/app/data_directory.h"
#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/database/foundry_registry.h"
#include "engine/recognition/thresholds.h"
#include "gui/app/app_hooks.h"
#include "gui/app/insert_cd_dialog.h"
#include "gui/app/peer_windows.h"
#include "gui/app/settings.h"
#include "gui/app/tip_window.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "platform/install/install_layout.h"

namespace zor {

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  TZorApp& app = App();
  app.mainForm = this;

  mdi_ = new QMdiArea(this);
  mdi_->setBackground(palette().brush(QPalette::Dark));
  setCentralWidget(mdi_);
  setAcceptDrops(true);
  printer_ = new QPrinter(QPrinter::HighResolution);

  // The menus follow every change of the active window.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { UpdateMenus(); });
  connect(qApp, &QApplication::focusChanged, this, [this] { UpdateMenus(); });
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateMenus(); });
  qApp->installEventFilter(this);

  const TThresholds thresholds = LoadThresholds(TextTable::Builtin());

  RegisterToolCursors();
  // The current-character buffer starts empty, the search numbers at their
  // built-in values until the settings are read below.
  app.marked.MarkedCharacter = MonoBitmap();
  app.marked.ClearMarkedRect();
  app.numHitsPerChar = 10;
  app.numConclusion = 6;

  app.session = std::make_unique<TIdentificationSession>(app.database, app.marked, AppHooks(), thresholds);
  app.session->SetObserver(AppSessionObserver());
  ApplyIdentifySettings(ReadIdentifySettings(), *app.session);

  app.database.SetDataDirectory("");
  TDataDirectoryOptions options;
  options.beforeSwitch = [this] {
    CloseAllChildren();
    App().marked.ClearMarkedRect();
  };
  options.askForMedium = [this] {
    TInsertCDDialog prompt(this);
    return prompt.exec() == QDialog::Accepted;
  };
  options.userDirectory = UserDataDirectory();
  options.installedDirectory = InstalledDataDirectory();
  const TDataDirectoryLocation location = LocateDataDirectory(options);
  if (!location.found) {
    startCancelled_ = true;
    return;
  }
  app.database.SetDataDirectory(location.directory);
  UseFoundriesOf(location.directory);

  setWindowTitle(Text(text::kProductName) + " " + Text(text::kVersion) + Text(text::kLanguage));
  CreateMenus();
  printer_->setDocName(Text(text::kProductName));

  app.reportWindow = nullptr;
  app.databaseWindow = nullptr;
  app.charWindow = nullptr;

  // Out-of-range settings would select no entry of the options lists.
  app.numHitsPerChar = std::clamp<int>(ReadSettingValue("NumHitsPerChar", "10"), 1, 40);
  app.numConclusion = std::clamp<int>(ReadSettingValue("NumConclusion", "6"), 1, 61);
  UpdateMenus();
}

TMainForm::~TMainForm() {
  qApp->removeEventFilter(this);
  disconnect(qApp, nullptr, this, nullptr);
  disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
  disconnect(mdi_, nullptr, this, nullptr);
  // The children go first: their destructors clear their references in App().
  delete mdi_;
  mdi_ = nullptr;
  delete printer_;
  TZorApp& app = App();
  app.marked.MarkedCharacter = MonoBitmap();
  app.marked.ClearMarkedRect();
  app.session.reset();
  if (app.mainForm == this) app.mainForm = nullptr;
}

QMdiSubWindow* TMainForm::AddChild(QWidget* w) {
  QMdiSubWindow* sub = mdi_->addSubWindow(w);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->show();
  w->show();
  UpdateMenus();
  return sub;
}

QWidget* TMainForm::ActiveChild() const {
  QMdiSubWindow* sub = mdi_ ? mdi_->currentSubWindow() : nullptr;
  return sub ? sub->widget() : nullptr;
}

// Closes the children at once (not deferred), the bottom of the stacking
// order first, so no reference to a closed child outlives this call.
void TMainForm::CloseAllChildren() {
  if (!mdi_) return;
  const QList<QMdiSubWindow*> subs = mdi_->subWindowList(QMdiArea::StackingOrder);
  for (QMdiSubWindow* sub : subs) {
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    if (sub->close()) delete sub;
    else sub->setAttribute(Qt::WA_DeleteOnClose, true);
  }
  UpdateMenus();
}

// The activation steps run once, when the frame is first shown: running them
// on every later activation would throw away the scan being worked on.
void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (activated_) return;
  activated_ = true;
  Activate();
}

void TMainForm::Activate() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  int paletteWidth = 0;
  if (TFrmTools* palette = App().palette) {
    palette->move(avail.left() + 5, avail.top() + 5);
    paletteWidth = palette->frameGeometry().width();
  }
  const int left = avail.left() + 5 + paletteWidth + 5;
  const int top = avail.top() + 5;
  const int width = std::max(200, avail.width() - paletteWidth - 15);
  const int height = std::max(150, avail.height() - 55);
  // The sizes are the frame's; the window's own size excludes the frame.
  const QSize frameExtra = frameGeometry().size() - size();
  move(left, top);
  resize(width - frameExtra.width(), height - frameExtra.height());

  FileNewItemClick();
  QTimer::singleShot(0, this, [] {
    if (App().tips) App().tips->ShowTip(TTip::HowToContinue);
  });
}

void TMainForm::closeEvent(QCloseEvent* e) {
  QMainWindow::closeEvent(e);
  if (e->isAccepted()) emit Closed();
}

namespace {
QString FirstLocalFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}
}  // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* e) {
  if (!FirstLocalFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e) {
  const QString name = FirstLocalFile(e->mimeData());
  if (name.isEmpty()) return;
  e->acceptProposedAction();
  // Opened after the drop returns, so the source is not kept waiting.
  QTimer::singleShot(0, this, [this, name] { OpenScanFile(name); });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
  // Shortcuts are looked up right after this event: bring the items'
  // enabling up to date first, as a menu is before it opens.
  if (e->type() == QEvent::ShortcutOverride) UpdateMenus();
  return QMainWindow::eventFilter(watched, e);
}

}  // namespace zor

// The main window's menus: items with their tags and shortcuts, and the
// rules that enable them.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

#include "engine/app/text_numbers.h"
#include "gui/app/main_form.h"
#include "gui/app/peer_windows.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "gui/generator/generator_command.h"
#include "gui/scan/scan_form.h"

namespace zor {

namespace {
// Holds the text number of an action's caption; an action without the property reads as 0 and
// keeps its text.
constexpr const char* kTagProperty = "zorTag";
// Marks the entries UpdateWindowList adds, so that its next run finds and removes exactly those.
constexpr const char* kWindowListProperty = "zorWindowList";

// Adds an item without text, which LoadCaptions fills in later. The receiver is the context of the
// connection, so its destruction ends the connection; the callers pass the form as both receiver
// and form, which keeps the captured pointer from being used after that.
QAction* Item(QMenu* menu, const char* name, int tag, QObject* receiver,
              void (TMainForm::*command)(), TMainForm* form) {
  auto* a = menu->addAction(QString());
  a->setObjectName(QString::fromLatin1(name));
  a->setProperty(kTagProperty, tag);
  QObject::connect(a, &QAction::triggered, receiver, [form, command] { (form->*command)(); });
  return a;
}

QMenu* Menu(QMenuBar* bar, const char* name, int tag) {
  QMenu* m = bar->addMenu(QString());
  m->setObjectName(QString::fromLatin1(name));
  // The title in the menu bar is the text of menuAction(), and LoadCaptions walks actions, so the
  // tag has to sit there and not on the menu.
  m->menuAction()->setObjectName(QString::fromLatin1(name));
  m->menuAction()->setProperty(kTagProperty, tag);
  return m;
}

// Every item with a tag above 0, at every level, gets the text of its tag.
void LoadCaptions(const QList<QAction*>& actions) {
  for (QAction* a : actions) {
    const int tag = a->property(kTagProperty).toInt();
    if (tag > 0) a->setText(Text(tag));
    // Submenus are entered whether or not their own action has a tag; separators have neither and
    // pass through unchanged.
    if (QMenu* sub = a->menu()) LoadCaptions(sub->actions());
  }
}

bool ClipboardHasBitmap() {
  // The clipboard can return no data object at all, which counts as no bitmap.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage();
}
}  // namespace

// The order matters: items first, then their captions, then the index by name, and only then the
// calls to Action(). Once fileMenu_ is set, UpdateMenus no longer returns early and looks items up
// without a null test, so nothing may run it before the index is filled.
void TMainForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  fileMenu_ = Menu(bar, "File1", 2001);
  Item(fileMenu_, "FileNewItem", 2002, this, &TMainForm::FileNewItemClick, this);
  Item(fileMenu_, "FileOpenItem", 2003, this, &TMainForm::FileOpenItemClick, this);
  fileMenu_->addSeparator();
  Item(fileMenu_, "FileCloseItem", 2004, this, &TMainForm::FileCloseItemClick, this);
  Item(fileMenu_, "FileSaveItem", 2005, this, &TMainForm::FileSaveItemClick, this);
  Item(fileMenu_, "FileSaveAsItem", 2006, this, &TMainForm::FileSaveAsItemClick, this);
  Item(fileMenu_, "FileRevertItem", 2007, this, &TMainForm::FileRevertItemClick, this);
  fileMenu_->addSeparator();
  Item(fileMenu_, "Drucken2", 2008, this, &TMainForm::FilePrintItemClick, this);
  Item(fileMenu_, "Druckereinrichtung2", 2009, this, &TMainForm::FilePrinterSetupItemClick, this);
  fileMenu_->addSeparator();
  Item(fileMenu_, "Optionen1", 2011, this, &TMainForm::FileOptionsItemClick, this);
  Item(fileMenu_, "HelpAboutItem", 2301, this, &TMainForm::FileAboutItemClick, this);
  fileMenu_->addSeparator();
  Item(fileMenu_, "FileExitItem", 2010, this, &TMainForm::FileQuitItemClick, this);

  editMenu_ = Menu(bar, "Edit1", 2100);
  Item(editMenu_, "Widerrufen1", 2101, this, &TMainForm::EditUndoItemClick, this)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  editMenu_->addSeparator();
  Item(editMenu_, "CopyItem", 2103, this, &TMainForm::EditCopyItemClick, this)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  Item(editMenu_, "PasteItem", 2104, this, &TMainForm::EditPasteItemClick, this)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  editMenu_->addSeparator();
  Item(editMenu_, "BlackWhiteItem", text::kBlackAndWhiteItem, this, &TMainForm::EditBlackWhiteItemClick, this);
  Item(editMenu_, "StraightenItem", text::kStraightenItem, this, &TMainForm::EditStraightenItemClick, this);
  Item(editMenu_, "FindCharactersItem", text::kFindCharactersItem, this, &TMainForm::EditFindCharactersItemClick, this)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));

  windowMenu_ = Menu(bar, "Window1", 2200);
  Item(windowMenu_, "Ergebnis1", 2201, this, &TMainForm::WindowResultItemClick, this)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  Item(windowMenu_, "Datenbank1", 2202, this, &TMainForm::WindowDatabaseItemClick, this)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  Item(windowMenu_, "Bericht1", 2203, this, &TMainForm::WindowReportItemClick, this)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  Item(windowMenu_, "Hersteller1", 2204, this, &TMainForm::WindowFoundriesItemClick, this)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  Item(windowMenu_, "Zeichen1", 2205, this, &TMainForm::WindowCharacterItemClick, this);
  windowMenu_->addSeparator();
  Item(windowMenu_, "WindowCascadeItem", 2206, this, &TMainForm::WindowCascadeItemClick, this);
  Item(windowMenu_, "WindowTileItem", 2207, this, &TMainForm::WindowTileItemClick, this);
  Item(windowMenu_, "WindowArrangeItem", 2208, this, &TMainForm::WindowArrangeItemClick, this);
  Item(windowMenu_, "WindowMinimizeItem", 2209, this, &TMainForm::WindowCloseAllItemClick, this);

  // The generator has no menu item: a shortcut of the window (and the
  // program option --generator) opens it.
  auto* generator = new QAction(this);
  generator->setObjectName(QStringLiteral("Datenbank2"));
  generator->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
  generator->setShortcutContext(Qt::WindowShortcut);
  connect(generator, &QAction::triggered, this, [this] { Datenbank2Click(this); });
  // A shortcut works only for an action that belongs to a widget; as this one is in no menu, the
  // main window takes it.
  addAction(generator);
  // Entered by hand, since the loop below collects only the actions of the three menus.
  actions_.insert(generator->objectName(), generator);

  LoadCaptions(bar->actions());
  // The menu titles go into the index along with their items; separators have no object name and
  // are left out.
  for (QMenu* m : {fileMenu_, editMenu_, windowMenu_}) {
    actions_.insert(m->objectName(), m->menuAction());
    for (QAction* a : m->actions())
      if (!a->objectName().isEmpty()) actions_.insert(a->objectName(), a);
  }

  Action("Widerrufen1")->setEnabled(false);
  // SetResultItemEnabled may have been called before the item existed; the remembered value is
  // applied now.
  Action("Ergebnis1")->setEnabled(resultEnabled_);

  // Each menu is brought up to date just before it opens, with rules that may differ from those of
  // UpdateMenus.
  connect(fileMenu_, &QMenu::aboutToShow, this, [this] { UpdateFileMenu(); });
  connect(editMenu_, &QMenu::aboutToShow, this, [this] { UpdateEditMenu(); });
  connect(windowMenu_, &QMenu::aboutToShow, this, [this] { UpdateWindowList(); });
}

// Returns null for an unknown name, and for every name until CreateMenus has filled the index.
// UpdateMenus and the two menu updates use the result untested, so renaming an item means changing
// its name there too.
QAction* TMainForm::Action(const char* name) const {
  return actions_.value(QString::fromLatin1(name), nullptr);
}

// Runs whenever the active window changes. While a menu is open its items
// keep the rule it was opened with (the File and Edit menus have their own).
void TMainForm::UpdateMenus() {
  // fileMenu_ stays null until CreateMenus runs, which it does not after a cancelled start,
  // although the signals that lead here are already connected. mdi_ is null once the destructor
  // has deleted it.
  if (!fileMenu_ || !mdi_) return;
  if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) return;
  const bool scan = App().currentScan != nullptr;
  const bool children = !mdi_->subWindowList().isEmpty();
  const bool active = mdi_->currentSubWindow() != nullptr;
  // An open scan is enough here; when the File menu opens, UpdateFileMenu restricts saving and
  // reverting to a modified scan.
  for (const char* n : {"FileCloseItem", "FileSaveItem", "FileSaveAsItem", "FileRevertItem"})
    Action(n)->setEnabled(scan);
  // Unlike UpdateEditMenu, this also asks for an open child, so with no windows the copy and paste
  // shortcuts are off even if there is something to copy or paste.
  Action("CopyItem")->setEnabled(children && App().marked.HasMarkedCharacter());
  Action("PasteItem")->setEnabled(children && ClipboardHasBitmap());
  for (const char* n :
       {"WindowCascadeItem", "WindowTileItem", "WindowArrangeItem", "WindowMinimizeItem"})
    Action(n)->setEnabled(children);
  // The session is missing early in the main window's constructor, hence the test before its
  // results are counted.
  Action("Bericht1")->setEnabled(App().session && App().session->Finder().Count() > 0);
  Action("Drucken2")->setEnabled(active);
}

void TMainForm::UpdateFileMenu() {
  const bool active = mdi_->currentSubWindow() != nullptr;
  // Follows the active window and not the scan, because FileCloseItemClick closes whichever child
  // is current.
  Action("FileCloseItem")->setEnabled(active);
  Action("Drucken2")->setEnabled(active);
  bool modified = false;
  // Without a scan the result is false, which disables all three items.
  modified = App().currentScan && App().currentScan->Modified();
  for (const char* n : {"FileSaveItem", "FileSaveAsItem", "FileRevertItem"})
    Action(n)->setEnabled(modified);
}

void TMainForm::UpdateEditMenu() {
  Action("CopyItem")->setEnabled(App().marked.HasMarkedCharacter());
  Action("PasteItem")->setEnabled(ClipboardHasBitmap());
  const TScanForm* scan = App().currentScan;
  // The first item needs a scan that is not yet monochrome and the next two need one that is, so
  // they are never enabled together. Without a scan all three are off.
  Action("BlackWhiteItem")->setEnabled(scan && !scan->picture().isMonochrome());
  Action("StraightenItem")->setEnabled(scan && scan->picture().isMonochrome());
  Action("FindCharactersItem")->setEnabled(scan && scan->picture().isMonochrome());
}

// The window list: one checkable item per child after the last fixed item.
void TMainForm::UpdateWindowList() {
  // actions() returns a list of its own, so entries can be removed from the menu while the loop
  // runs.
  for (QAction* a : windowMenu_->actions())
    if (a->property(kWindowListProperty).toBool()) {
      windowMenu_->removeAction(a);
      delete a;
    }
  // In creation order a window keeps its place when another is activated; closing one moves those
  // after it up by a number.
  const QList<QMdiSubWindow*> subs = mdi_->subWindowList(QMdiArea::CreationOrder);
  if (subs.isEmpty()) return;
  // The separator carries the mark as well, or one more would stay behind each time the menu
  // opens.
  QAction* sep = windowMenu_->addSeparator();
  sep->setProperty(kWindowListProperty, true);
  int n = 0;
  for (QMdiSubWindow* sub : subs) {
    ++n;
    const QString title = sub->windowTitle();
    // The & makes the digit the item's access key, which works for a single digit only: window 9
    // gets "&9 title", window 10 plain "10 title".
    QAction* a = windowMenu_->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title)
                                               : QStringLiteral("%1 %2").arg(n).arg(title));
    a->setProperty(kWindowListProperty, true);
    a->setCheckable(true);
    a->setChecked(sub == mdi_->currentSubWindow());
    connect(a, &QAction::triggered, this, [this, sub] {
      // The captured pointer may belong to a window closed since the list was built, so it is
      // looked up among the present children before it is used.
      if (mdi_->subWindowList().contains(sub)) mdi_->setActiveSubWindow(sub);
    });
  }
}

void TMainForm::SetUndoItem(const QString& caption, bool enabled) {
  // Before the menus exist there is no item and the call has no effect; nothing is remembered,
  // unlike in SetResultItemEnabled. The caption replaces the one LoadCaptions set.
  if (QAction* a = Action("Widerrufen1")) {
    a->setText(caption);
    a->setEnabled(enabled);
  }
}

void TMainForm::SetResultItemEnabled(bool enabled) {
  // Remembered as well as applied, so that a call made before CreateMenus still takes effect
  // there.
  resultEnabled_ = enabled;
  if (QAction* a = Action("Ergebnis1")) a->setEnabled(enabled);
}

}  // namespace zor

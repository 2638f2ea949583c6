#pragma once
#include <QHash>
#include <QMainWindow>
#include <QString>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;

namespace zor {

// The frame: a multiple-document window holding the scan, result and
// picture windows, with the File, Edit and Window menus.
class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  QMdiArea* mdiArea() const { return mdi_; }
  // Wraps w in a sub-window that deletes itself on close, and shows it.
  QMdiSubWindow* AddChild(QWidget* w);

  void FileNewItemClick();
  // File/Open without the dialog.
  void OpenScanFile(const QString& name);
  void SetUndoItem(const QString& caption, bool enabled);
  void SetResultItemEnabled(bool enabled);
  void UpdateMenus();

  // Commands (menu items call these; tests may too).
  void FileOpenItemClick();
  void FileCloseItemClick();
  void FileSaveItemClick();
  void FileSaveAsItemClick();
  void FileRevertItemClick();
  void FilePrintItemClick();
  void FilePrinterSetupItemClick();
  void FileOptionsItemClick();
  void FileAboutItemClick();
  void FileQuitItemClick();
  void EditUndoItemClick();
  void EditCopyItemClick();
  void EditPasteItemClick();
  void EditBlackWhiteItemClick();
  void EditStraightenItemClick();
  void EditFindCharactersItemClick();
  void WindowResultItemClick();
  void WindowDatabaseItemClick();
  void WindowReportItemClick();
  void WindowFoundriesItemClick();
  void WindowCharacterItemClick();
  void WindowCascadeItemClick();
  void WindowTileItemClick();
  void WindowArrangeItemClick();
  void WindowCloseAllItemClick();

  // The menu item of a tag's caption, for tests and the other windows.
  QAction* Action(const char* name) const;
  bool ActivationDone() const { return activated_; }
  // True when the user gave up at the insert-CD prompt during creation: the
  // window is unusable and the program ends.
  bool StartCancelled() const { return startCancelled_; }

  // The file dialogs, run by the commands; empty when cancelled.
  QString RunOpenDialog(const QString& directory);
  QString RunSaveDialog(const QString& preset);
  // The open dialog's filters: the formats that open here.
  static QStringList OpenFilters();
  // The Save As dialog's preset: the name cut to 79 characters (a character
  // outside the basic plane counts once and is never split).
  static QString SaveAsPreset(const QString& name);
  QPrinter* Printer() const { return printer_; }
  // Prints a child window as the commands do after the print dialog.
  void PrintChild(QWidget* child, QPrinter& printer);

 signals:
  // The frame was closed: the program ends.
  void Closed();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void CreateMenus();
  void Activate();
  QWidget* ActiveChild() const;
  void PrintWidget(QWidget* w, QPrinter& printer);
  void CloseAllChildren();
  void NewScanWindow(const QString& name);
  void UpdateFileMenu();
  void UpdateEditMenu();
  void UpdateWindowList();

  QMdiArea* mdi_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QPrinter* printer_ = nullptr;
  QHash<QString, QAction*> actions_;  // the menu items by name
  bool activated_ = false;
  bool startCancelled_ = false;
  bool resultEnabled_ = false;
};

}  // namespace zor

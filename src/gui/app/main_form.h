#pragma once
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

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void CreateMenus();
  void Activate();
  QWidget* ActiveChild() const;
  void PrintWidget(QWidget* w, QPrinter& printer);

  QMdiArea* mdi_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QPrinter* printer_ = nullptr;
  bool activated_ = false;
};

}  // namespace zor

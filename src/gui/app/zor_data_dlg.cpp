/*
 * Lets the user walk through the directories to one that holds a database, or create a new
 * database in a sub-folder. SetDirectory is the centre: the start, the volume list, the directory
 * list and a successful creation all pass through it, and it refills the list and sets the
 * buttons. Whether a directory has a catalogue is asked through the program's shared database
 * handles, in a slot this dialog points at the directory shown.
 */
#include "gui/app/zor_data_dlg.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>

#include "engine/app/data_directory.h"
#include "engine/app/text_numbers.h"
#include "engine/generator/database_creation.h"
#include "gui/app/error_box.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"

namespace zor {

namespace {
// The slot in App().handles that each handle call here uses; UpdateButtons points it at a new
// directory on every change.
constexpr int kDialogHandle = 2;
const QString kParent = QStringLiteral("..");

// Turns "/data//" into "/data" but leaves "/" alone, since the root would otherwise become an
// empty path.
QString WithoutTrailingSlashes(QString dir) {
  while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
  return dir;
}
}  // namespace

TZorDataDlg::TZorDataDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QString());
  setFixedSize(317, 271);

  label2_ = new QLabel(this);
  label2_->setGeometry(8, 8, 177, 49);
  label2_->setWordWrap(true);

  // The volumes stand in for drives: choosing one moves the list to its root.
  drives_ = new QComboBox(this);
  drives_->setGeometry(8, 72, 177, 22);
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
    if (v.isValid() && v.isReady()) drives_->addItem(v.rootPath());
  // The activated signal comes from the user's choice, so filling the list does not move the
  // directory.
  connect(drives_, &QComboBox::activated, this,
          [this](int i) { SetDirectory(drives_->itemText(i)); });

  dirList_ = new QListWidget(this);
  dirList_->setGeometry(8, 96, 177, 121);
  connect(dirList_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    // Works on a copy, so dir_ stays as it is when the chosen directory cannot be entered.
    QDir d(dir_);
    if (item->text() == kParent ? d.cdUp() : d.cd(item->text())) SetDirectory(d.absolutePath());
  });

  label1_ = new QLabel(this);
  label1_->setGeometry(8, 224, 177, 40);
  label1_->setWordWrap(true);

  auto* panel = new QFrame(this);
  panel->setGeometry(317 - 115, 0, 115, 271);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  okBtn_ = new QPushButton(Text(text::kOk), panel);
  okBtn_->setGeometry(13, 16, 89, 33);
  okBtn_->setDefault(true);
  newBtn_ = new QPushButton(Text(text::kNewDatabase), panel);
  newBtn_->setGeometry(13, 56, 89, 33);
  newBtn_->hide();
  cancelBtn_ = new QPushButton(Text(text::kAbort), panel);
  cancelBtn_->setGeometry(13, 96, 89, 33);
  connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  connect(newBtn_, &QPushButton::clicked, this, [this] { NewBtnClick(); });

  // Must come last: it fills the list and label and sets the buttons created above.
  SetDirectory(QDir::currentPath());
}

// dir_ is set first because both following steps read it through Directory().
void TZorDataDlg::SetDirectory(const QString& dir) {
  dir_ = dir;
  FillList();
  UpdateButtons();
}

QString TZorDataDlg::Directory() const { return WithoutTrailingSlashes(dir_); }

void TZorDataDlg::SetPrompt(const QString& text) { label2_->setText(text); }

void TZorDataDlg::SetAllowNew(bool allow) {
  allowNew_ = allow;
  newBtn_->setVisible(allow);
}

// The list shows the directory's sub-directories; it never changes the
// process's working directory.
void TZorDataDlg::FillList() {
  label1_->setText(Directory());
  dirList_->clear();
  QDir d(Directory());
  // The root has no parent, so it gets no ".." entry.
  if (!d.isRoot()) dirList_->addItem(kParent);
  dirList_->addItems(
      d.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase));
}

// Exactly one of the two buttons is enabled: OK where a catalogue exists, New where none does. The
// slot must be pointed at the directory before it is asked.
void TZorDataDlg::UpdateButtons() {
  TDatabaseHandles& h = App().handles;
  h.SetDatabaseDirectory(kDialogHandle, Directory().toStdString());
  const bool has = h.DatabaseHasCatalogue(kDialogHandle);
  okBtn_->setEnabled(has);
  newBtn_->setEnabled(!has);
}

void TZorDataDlg::NewBtnClick() {
  if (!allowNew_) return;
  QString base = Directory();
  // The root is cleared so that the joined path starts with one slash, not two.
  if (base == QLatin1String("/")) base.clear();
  const QString path = base + QLatin1Char('/') + QLatin1String(kDefaultDataDirName);
  // mkdir also fails when the folder already exists, so creation never starts in a folder that was
  // there before.
  if (!QDir().mkdir(path)) return;
  TDatabaseHandles& h = App().handles;
  h.SetDatabaseDirectory(kDialogHandle, path.toStdString());
  bool created = false;
  // Another writer at work on the new folder is told in the error box.
  Guarded(this, [&] { created = CreateNewDatabase(h, kDialogHandle); });
  // On success the dialog moves into the new folder. Otherwise UpdateButtons points the slot back
  // from the new folder to the directory still shown.
  if (created) SetDirectory(path);
  else UpdateButtons();
}

}  // namespace zor

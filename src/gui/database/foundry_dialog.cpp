/*
 * Lets the user pick a foundry by display name and opens its description picture. The dialog fills
 * its list from the text table when it is first shown or activated, and hands back only the
 * selected name. RunFoundryCommand turns that name into a picture name, then into a path, and
 * stops quietly at the first step that yields nothing.
 */
#include "gui/database/foundry_dialog.h"

#include <algorithm>

#include <QEvent>
#include <QStringList>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/database/foundries.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "gui/database/picture_windows.h"

namespace zor {

namespace {
constexpr int kPictureListLast = 999;  // the list ends at its first empty text long before
}  // namespace

THerstellDlg::THerstellDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Text(text::kTypeFoundryTitle));
  QFont f(QStringLiteral("Sans Serif"), 8);
  f.setStyleHint(QFont::SansSerif);
  f.setBold(true);
  setFont(f);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ListBox"));
  list_->setUniformItemSizes(true);
  list_->setStyleSheet(QStringLiteral("QListWidget::item { height: 13px; }"));
  ok_ = new QPushButton(Text(text::kOk), this);
  ok_->setObjectName(QStringLiteral("OKBtn"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(Text(text::kAbort), this);
  cancel_->setObjectName(QStringLiteral("CancelBtn"));
  help_ = new QPushButton(Text(text::kHelp), this);
  help_->setObjectName(QStringLiteral("HelpBtn"));
  help_->setVisible(false);

  auto* buttons = new QWidget(this);
  buttons->setFixedWidth(107);
  auto* right = new QVBoxLayout(buttons);
  right->addWidget(ok_);
  right->addWidget(cancel_);
  right->addWidget(help_);
  right->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(list_, 1);
  layout->addWidget(buttons);

  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });

  // The size is fixed before the move, which needs it to find the centre.
  setFixedSize(323, 254);
  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

QString THerstellDlg::SelectedName() const {
  const QList<QListWidgetItem*> items = list_->selectedItems();
  return items.isEmpty() ? QString() : items.constFirst()->text();
}

void THerstellDlg::FormActivate() {
  // Both showEvent and changeEvent lead here, so the flag lets only the first call fill the list;
  // a second would add the names twice and reset the selection.
  if (filled_) return;
  filled_ = true;
  QStringList names;
  for (int n = text::kFoundryPictures; n <= kPictureListLast; ++n) {
    const std::string row = LoadText(n);
    if (row.empty()) break;
    // The name is the part before the first ";": "Abc;XY" gives "Abc". Without a ";" find returns
    // npos and the whole text is taken.
    names.push_back(QString::fromStdString(row.substr(0, row.find(';'))));
  }
  // A sorted list box orders without regard to case ("Google" before "GUST").
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    // Names that differ only in case count as equal, and the stable sort leaves them in table
    // order.
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  list_->addItems(names);
  if (list_->count() == 0) {
    // With no names there is nothing to pick, so only cancelling remains.
    ok_->setEnabled(false);
    return;
  }
  // The first name is selected at once, so OK without a click already returns one.
  list_->setCurrentRow(0);
  list_->setFocus();
}

void THerstellDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void THerstellDlg::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // The event comes on losing activation too, hence the test for the active window.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void RunFoundryCommand(QWidget* owner) {
  QString name;
  {
    // The inner block destroys the dialog before a picture window opens; the name is copied out
    // first.
    THerstellDlg dialog(owner);
    if (dialog.exec() != QDialog::Accepted) return;
    name = dialog.SelectedName();
  }
  if (name.isEmpty()) return;
  // The list holds display names only, so the picture has to be looked up again by name.
  const std::string picture = FoundryPictureName(name.toStdString());
  if (picture.empty()) return;
  const std::string path = App().database.TextPictureFileName(picture);
  if (path.empty()) return;
  ShowPictureWindow(QString::fromStdString(path), name);
}

}  // namespace zor

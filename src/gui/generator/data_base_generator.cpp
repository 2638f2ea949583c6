/*
 * Builds the generator dialog and runs its three jobs: showing a private catalogue, previewing a
 * font and generating one. The constructor lays out the controls, then loads the stored directory
 * into the second label, fills the grid from it and enumerates the installed faces for the list.
 * That label holds the current directory, and RefreshDatabaseView reads it back, so it is set
 * before each refresh that should show a new place. Preview and generation both start from the
 * selected list entry and share one rasteriser built over the same faces.
 */
#include "gui/generator/data_base_generator.h"

#include <exception>

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/generator/pattern_generator.h"
#include "engine/generator/sample_picture.h"
#include "gui/app/busy_cursor.h"
#include "gui/app/error_box.h"
#include "gui/app/settings.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "gui/app/zor_data_dlg.h"
#include "gui/database/font_picture_form.h"
#include "gui/generator/patgen_form.h"
#include "gui/generator/private_database_grid.h"
#include "platform/fonts/font_catalog.h"
#include "platform/fonts/ft_rasteriser.h"

namespace zor {

namespace {
// SelectedFontEntry puts this code and the number below on the entry it makes, whichever font was
// selected.
constexpr const char* kFoundryCode = "PRI";
constexpr int kPictureNumber = 1;
constexpr int kListItemHeight = 16;
constexpr const char* kAltDataDirKey = "AltDataDir";

QFrame* LoweredPanel(QWidget* parent, int x, int y, int w, int h) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(2);
  panel->setGeometry(x, y, w, h);
  return panel;
}

// A control filling a panel inside its border.
void Fill(QFrame* panel, QWidget* w) {
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(w);
}
}  // namespace

TDataBaseGenerator::TDataBaseGenerator(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setModal(true);
  setFixedSize(kClientWidth, kClientHeight);

  // Creation, in the window's order: the entry's constants and the filter,
  foundryCode_ = kFoundryCode;
  pictureNumber_ = kPictureNumber;
  trueTypeOnly_ = false;

  // The panels tile the fixed 561 x 441 client area: 272 + 289 reaches the right edge, and 72 +
  // 321 = 393 is where the bottom panel starts (441 - 48). Changing one size means moving its
  // neighbours.
  QFrame* panel3 = LoweredPanel(this, 0, 0, 273, 73);
  btnTrueType_ = new QCheckBox(QStringLiteral("Truetype"), panel3);
  btnTrueType_->move(16, 12);
  btnTrueType_->setChecked(false);
  connect(btnTrueType_, &QCheckBox::clicked, this, [this] { BtnTrueTypeClick(); });

  QFrame* panel1 = LoweredPanel(this, 272, 0, 289, 73);
  bitBtn1_ = new QPushButton(panel1);
  bitBtn1_->setGeometry(12, 12, 85, 25);
  connect(bitBtn1_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  label1_ = new QLabel(panel1);
  label1_->move(104, 16);
  label2_ = new QLabel(panel1);
  // The label shows a directory name, so a name that looks like markup must be drawn as it stands.
  label2_->setTextFormat(Qt::PlainText);
  label2_->setGeometry(16, 41, 289 - 16 - 4, 20);

  QFrame* fontPanel = LoweredPanel(this, 0, 72, 273, 321);
  loadedFontList_ = new QListWidget;
  loadedFontList_->setSelectionMode(QAbstractItemView::SingleSelection);
  loadedFontList_->setUniformItemSizes(true);
  Fill(fontPanel, loadedFontList_);
  // A click or a key that moves the selection decides the picture button.
  connect(loadedFontList_, &QListWidget::itemSelectionChanged, this, [this] { UpdatePictureButton(); });
  connect(loadedFontList_, &QListWidget::itemClicked, this, [this] { UpdatePictureButton(); });
  connect(loadedFontList_, &QListWidget::itemDoubleClicked, this, [this] { BtnPictureClick(); });

  QFrame* dataBasePanel = LoweredPanel(this, 271, 72, 290, 321);
  drawGrid1_ = new TPrivateDatabaseGrid;
  Fill(dataBasePanel, drawGrid1_);
  // Runs while the grid paints, so a row is read from the database each time it is drawn. The grid
  // keeps one row even for an empty catalogue; with recordCount_ 0, row 0 is still asked for and
  // must give an empty text instead of reading a record.
  drawGrid1_->SetRowTextSource([this](int row) {
    if (row >= recordCount_) return QString();
    return QString::fromStdString(
        EntryDisplayText(App().handles.ReadDatabaseEntry(kPrivateHandle, row)));
  });

  QFrame* panel2 = LoweredPanel(this, 0, kClientHeight - 48, kClientWidth, 48);
  closeBtn_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QString(), panel2);
  closeBtn_->setGeometry(16, 7, 89, 33);
  connect(closeBtn_, &QPushButton::clicked, this, &QDialog::accept);
  quitBtn_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), Text(text::kAbort), panel2);
  quitBtn_->setGeometry(120, 7, 89, 33);
  connect(quitBtn_, &QPushButton::clicked, this, &QDialog::reject);
  btnPicture_ = new QPushButton(QStringLiteral("&Picture"), panel2);
  btnPicture_->setGeometry(224, 7, 89, 33);
  connect(btnPicture_, &QPushButton::clicked, this, [this] { BtnPictureClick(); });
  btnGenerate_ = new QPushButton(QStringLiteral("&Generate"), panel2);
  btnGenerate_->setGeometry(328, 7, 89, 33);
  connect(btnGenerate_, &QPushButton::clicked, this, [this] { BtnGenerateClick(); });
  // Push buttons in a dialog are auto-default unless told otherwise; with that off, Enter does not
  // press one of these four.
  for (QPushButton* b : {closeBtn_, quitBtn_, btnPicture_, btnGenerate_}) b->setAutoDefault(false);

  // the captions,
  setWindowTitle(Text(text::kPatternGeneratorTitle));
  closeBtn_->setText(Text(text::kClose));
  label1_->setText(Text(text::kPrivateDatabase));
  label1_->adjustSize();
  bitBtn1_->setText(Text(text::kChange));

  // the private database,
  label2_->setText(QString::fromStdString(ReadSetting(kAltDataDirKey, "")));
  RefreshDatabaseView();

  // and the installed fonts of this opening, listed and drawn alike.
  {
    TBusyCursor busy;
    // Enumerated once per window. The list lines and the rasteriser both come from this vector, so
    // it has to be filled before either is made.
    faces_ = EnumerateInstalledFaces();
  }
  FillFontList();
}

// The handle belongs to the application and not to this window, so it is closed here.
TDataBaseGenerator::~TDataBaseGenerator() { App().handles.CloseDatabase(kPrivateHandle); }

void TDataBaseGenerator::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Centres the client area, leaving the frame out of the sum. On a free area of 1920 x 1080 at
  // the origin the centre is (959, 539), less (280, 220), which puts the window at (679, 319).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Built on the first preview or generation and then kept, so opening the window just to look at
// the catalogue does not pay for it.
FreeTypeRasteriser& TDataBaseGenerator::Rasteriser() {
  if (!rasteriser_) rasteriser_ = std::make_unique<FreeTypeRasteriser>(faces_);
  return *rasteriser_;
}

void TDataBaseGenerator::FillFontList() {
  TBusyCursor busy;
  loadedFontList_->clear();
  // Hidden while it fills, so the view is not laid out and painted again for the single items.
  loadedFontList_->hide();
  for (const std::string& line : BuildFontList(faces_, trueTypeOnly_)) {
    auto* item = new QListWidgetItem(QString::fromStdString(line), loadedFontList_);
    // The entry's own bytes: a name that is not valid UTF-8 must still
    // reach the rasteriser as listed.
    item->setData(Qt::UserRole, QByteArray::fromStdString(line));
    item->setSizeHint(QSize(0, kListItemHeight));
  }
  loadedFontList_->show();
  // The old selection went with the old items, so the button's state is worked out again.
  UpdatePictureButton();
}

void TDataBaseGenerator::UpdatePictureButton() {
  btnPicture_->setEnabled(!loadedFontList_->selectedItems().isEmpty());
}

QString TDataBaseGenerator::SelectedListEntry() const {
  const QList<QListWidgetItem*> items = loadedFontList_->selectedItems();
  return items.isEmpty() ? QString() : items.first()->text();
}

// Needs a selected item, as first() on an empty list is invalid; both callers test
// SelectedListEntry before they come here. The name is taken from the stored bytes and not from
// the displayed text.
TFontEntry TDataBaseGenerator::SelectedFontEntry() const {
  const QList<QListWidgetItem*> items = loadedFontList_->selectedItems();
  TFontEntry entry = FontEntryFromListEntry(items.first()->data(Qt::UserRole).toByteArray().toStdString());
  entry.Code = foundryCode_;
  entry.PictureNumber = pictureNumber_;
  return entry;
}

void TDataBaseGenerator::BtnTrueTypeClick() {
  trueTypeOnly_ = btnTrueType_->isChecked();
  FillFontList();
}

void TDataBaseGenerator::RefreshDatabaseView() {
  TDatabaseHandles& h = App().handles;
  // The handle is pointed at the directory first, because the count below is asked of that handle.
  h.SetDatabaseDirectory(kPrivateHandle, label2_->text().toStdString());
  recordCount_ = h.DatabaseFontCount(kPrivateHandle);
  drawGrid1_->SetRowCount(recordCount_);
  drawGrid1_->viewport()->update();
}

void TDataBaseGenerator::BitBtn1Click() {
  TZorDataDlg* dlg = App().zorDataDlg;
  if (!dlg || generating_) return;
  // An empty directory means where the process stands, as the directory
  // list shows it.
  const QString shown = label2_->text();
  dlg->SetDirectory(shown.isEmpty() ? QDir::currentPath() : shown);
  dlg->SetPrompt(Text(text::kChoosePrivateDatabase));
  dlg->SetAllowNew(true);
  // Cancelling leaves the label, the setting and the grid as they were.
  if (dlg->exec() != QDialog::Accepted) return;
  label2_->setText(dlg->Directory());
  WriteSetting(kAltDataDirKey, dlg->Directory().toStdString());
  RefreshDatabaseView();
}

void TDataBaseGenerator::BtnPictureClick() {
  // A double click in the list comes here without passing the picture button, so its disabled
  // state is not enough and the selection is tested again.
  if (SelectedListEntry().isEmpty() || generating_) return;
  const TFontEntry entry = SelectedFontEntry();
  Guarded(this, [&] {
    // Drawn before the popup is touched: when the rasteriser throws, the popup does not open.
    const MonoBitmap sample = RenderFontSample(Rasteriser(), entry.Name, entry.Style);
    TFontPictureForm* popup = App().fontPicture;
    if (!popup) return;
    popup->ShowBitmap(sample);
    popup->exec();
  });
}

void TDataBaseGenerator::BtnGenerateClick() {
  // The progress window runs the event loop between characters, so a handler can be entered again
  // during a generation; the flag makes it return at once.
  if (SelectedListEntry().isEmpty() || generating_) return;
  const TFontEntry entry = SelectedFontEntry();
  // Clears the flag on every way out, exceptions included. It lives to the end of the function, so
  // the flag is still set during the refresh and while the error is reported.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(generating_);

  // The error box comes after the progress window is gone.
  std::exception_ptr failure;
  {
    TPatgenForm form(this);
    form.ShowLarge();
    try {
      GenerateFont(App().database, entry, Rasteriser(), &form);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  // Read again whether the generation finished, was aborted or failed.
  RefreshDatabaseView();
  if (failure) Guarded(this, [&] { std::rethrow_exception(failure); });
}

}  // namespace zor

/*
 * Builds the options form in code with fixed pixel positions, loads the current values into it,
 * and stores them again on OK. Two numbers go between their lists and App(), while the refine box
 * and the feature list go through the stored identification settings and, on OK, to a running
 * session as well. The constructor does the loading and OKBtnClick the storing, so both must agree
 * on which list index stands for which value. Cancel goes straight to reject and stores nothing.
 */
#include "gui/app/option_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "engine/app/text_numbers.h"
#include "gui/app/settings.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"

namespace zor {

namespace {
// The dialog's original height, and what the identification's settings add.
constexpr int kWidth = 409;
// The two heights add up to 172, and the 41-pixel button strip is placed from that sum, so it
// starts at y = 131. A new row needs a larger sum to stay clear of the strip.
constexpr int kNumbersHeight = 116;
constexpr int kIdentifyHeight = 56;

// Item i holds the number i + 1, because the list starts at 1; the code that loads and stores the
// numbers shifts by one for this reason. The parent owns the box.
QComboBox* NumberList(QWidget* parent, int last) {
  auto* box = new QComboBox(parent);
  for (int i = 1; i <= last; ++i) box->addItem(QString::number(i));
  return box;
}
}  // namespace

TOptionDlg::TOptionDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Text(text::kOptionsTitle));
  setFixedSize(kWidth, kNumbersHeight + kIdentifyHeight);
  QFont f = font();
  f.setBold(true);
  f.setPointSize(8);
  setFont(f);

  auto* label1 = new QLabel(Text(text::kFontsToSearch), this);
  label1->move(16, 16);
  combo1_ = NumberList(this, 40);
  combo1_->setGeometry(320, 8, 69, 21);
  auto* label2 = new QLabel(Text(text::kFontsInConclusion), this);
  label2->move(16, 40);
  combo2_ = NumberList(this, 61);
  combo2_->setGeometry(320, 40, 69, 21);

  refine_ = new QCheckBox(Text(text::kRefineByProportions), this);
  refine_->setGeometry(16, 68, kWidth - 32, 21);
  auto* label3 = new QLabel(Text(text::kGreyPageFeatures), this);
  label3->move(16, 100);
  features_ = new QComboBox(this);
  // The order matters: index 0 is read as grey levels both when loading and in OKBtnClick.
  features_->addItem(Text(text::kGreyLevels));
  features_->addItem(Text(text::kBlackAndWhite));
  features_->setGeometry(260, 96, 129, 21);

  auto* bottom = new QFrame(this);
  bottom->setGeometry(0, kNumbersHeight + kIdentifyHeight - 41, kWidth, 41);
  ok_ = new QPushButton(Text(text::kOk), bottom);
  ok_->setGeometry(104, 7, 93, 27);
  ok_->setDefault(true);
  cancel_ = new QPushButton(Text(text::kAbort), bottom);
  cancel_->setGeometry(212, 7, 93, 27);
  connect(ok_, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // A number n sits at index n - 1, so 10 hits per character select index 9.
  combo1_->setCurrentIndex(App().numHitsPerChar - 1);
  combo2_->setCurrentIndex(App().numConclusion - 1);
  const TIdentifySettings identify = ReadIdentifySettings();
  refine_->setChecked(identify.refine);
  features_->setCurrentIndex(identify.greyFeatures ? 0 : 1);

  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

// Index 9 is stored as the number 10, undoing the shift made on loading. The settings are written
// even when no session exists; only the handover to the session depends on one.
void TOptionDlg::OKBtnClick() {
  App().numHitsPerChar = combo1_->currentIndex() + 1;
  App().numConclusion = combo2_->currentIndex() + 1;
  const TIdentifySettings identify{refine_->isChecked(), features_->currentIndex() == 0};
  WriteIdentifySettings(identify);
  if (App().session) ApplyIdentifySettings(identify, *App().session);
  accept();
}

}  // namespace zor

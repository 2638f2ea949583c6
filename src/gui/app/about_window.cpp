#include "gui/app/about_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "engine/app/text_numbers.h"
#include "gui/app/window_text.h"

// The resources are linked from a static library: register them before use,
// since nothing references them otherwise.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

namespace zor {

namespace {
QLabel* SmallWhiteLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setPixelSize(9);
  label->setFont(f);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(pal);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}
}  // namespace

TFLogo::TFLogo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Info"));
  setFixedSize(343, 446);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::red);
  setPalette(pal);
  setAutoFillBackground(true);

  InitAppResources();
  image_ = new QLabel(this);
  image_->setGeometry(0, 0, 343, 397);
  image_->setPixmap(QPixmap(QStringLiteral(":/about/about.png")));

  label1_ = SmallWhiteLabel(
      Text(text::kAboutProgram) + " " + Text(text::kVersion) + Text(text::kLanguage), this);
  label1_->setGeometry(8, 336, 329, 11);
  // The licence text needs four lines: a pixel smaller than the others and
  // a few pixels taller than its place, so that none is cut off.
  label2_ = SmallWhiteLabel(Text(text::kAboutLicence), this);
  QFont licence = label2_->font();
  licence.setPixelSize(8);
  label2_->setFont(licence);
  label2_->setGeometry(8, 348, 329, 36);
  label2_->setWordWrap(true);
  label2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label3_ = SmallWhiteLabel(Text(text::kAboutCopyright), this);
  label3_->setGeometry(8, 384, 335, 13);

  auto* ok = new QPushButton(Text(text::kOk), this);
  ok->setGeometry(120, 408, 89, 25);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

// A key that types something closes it; Shift, Ctrl or Alt alone do not.
void TFLogo::keyPressEvent(QKeyEvent* e) {
  e->accept();
  if (!e->text().isEmpty()) accept();
}

void TFLogo::mousePressEvent(QMouseEvent* e) {
  e->accept();
  accept();
}

}  // namespace zor

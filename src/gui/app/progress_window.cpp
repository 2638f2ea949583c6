#include "gui/app/progress_window.h"

#include <climits>

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "engine/app/text_numbers.h"
#include "gui/app/window_text.h"
#include "platform/qt/qt_colour.h"

namespace zor {

// The bar surface: the background colour, then the filled part. Painting is
// clipped to the widget, so a position beyond the maximum shows a full bar.
class TGaugeBar : public QWidget {
 public:
  explicit TGaugeBar(QWidget* parent) : QWidget(parent) {}
  int width_ = 0;
  QColor bar_ = Qt::blue;
  QColor background_ = Qt::white;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), background_);
    if (width_ > 0) p.fillRect(QRect(0, 0, width_, height()), bar_);
  }
};

TGauge::TGauge(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
  setFixedSize(258, 95);
  message_ = new QLabel(this);
  message_->setGeometry(4, 4, 250, 29);
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);

  auto* panel1 = new QFrame(this);
  panel1->setGeometry(25, 40, 209, 17);
  panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel1->setLineWidth(4);
  bar_ = new TGaugeBar(panel1);
  bar_->setGeometry(4, 4, 201, 9);

  abort_ = new QPushButton(Text(text::kAbortButton), this);
  abort_->setGeometry(79, 64, 101, 29);
  abort_->setDefault(true);
  connect(abort_, &QPushButton::clicked, this, [this] { aborted_ = true; });

  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

int TGauge::ComputeBarWidth(int panelWidth, std::int32_t minimum, std::int32_t maximum,
                            std::int32_t position) {
  // Computed in 64 bits so that a long run (position × width beyond 32 bits)
  // or extreme limits cannot overflow; the result is clamped to 32 bits.
  const std::int64_t span = std::int64_t(maximum) - minimum;
  if (span == 0) return -1;
  const std::int64_t w = std::int64_t(panelWidth) * position / span;
  if (w > INT32_MAX) return INT32_MAX;
  if (w < INT32_MIN) return INT32_MIN;
  return static_cast<int>(w);
}

void TGauge::Reset() {
  bar_->bar_ = Qt::blue;
  aborted_ = false;
  bar_->width_ = 0;
  if (isVisible()) UpdateBar();
}

void TGauge::SetMessage(const std::string& text) {
  message_->setText(QString::fromStdString(text));
  if (isVisible()) repaint();
}

void TGauge::SetMinimum(std::int32_t value) { min_ = value; }
void TGauge::SetMaximum(std::int32_t value) { max_ = value; }

void TGauge::SetPosition(std::int32_t value) {
  pos_ = value;
  if (max_ == min_) return;
  const int w = ComputeBarWidth(bar_->width(), min_, max_, pos_);
  if (w == bar_->width_) return;
  bar_->width_ = w;
  if (isVisible()) UpdateBar();
}

void TGauge::Step() { SetPosition(pos_ + 1); }

void TGauge::SetBarColour(Rgb colour) { bar_->bar_ = ToQColor(colour); }

void TGauge::SetBackgroundColour(Rgb colour) {
  bar_->background_ = ToQColor(colour);
  bar_->update();
}

void TGauge::Show() {
  show();
  raise();
}

void TGauge::Hide() { hide(); }

// Paints the bar now, then lets every pending event run: that is how a click
// on Abort reaches the flag while a long loop keeps the thread busy (the
// caller has disabled the windows that could start anything else).
void TGauge::UpdateBar() {
  bar_->repaint();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int TGauge::BarWidth() const { return bar_->width_; }
int TGauge::BarPanelWidth() const { return bar_->width(); }
QColor TGauge::BarColour() const { return bar_->bar_; }
QColor TGauge::BackgroundColour() const { return bar_->background_; }
QString TGauge::Message() const { return message_->text(); }

}  // namespace zor

#pragma once
#include <cstdint>

#include <QColor>
#include <QDialog>

#include "engine/recognition/ui_hooks.h"

class QLabel;
class QPushButton;

namespace zor {

class TGaugeBar;

// The progress window of long operations: a message, a bar and Abort.
class TGauge : public QDialog, public IProgress {
  Q_OBJECT
 public:
  explicit TGauge(QWidget* parent = nullptr);

  void Reset() override;
  void SetMessage(const std::string& text) override;
  void SetMinimum(std::int32_t value) override;
  void SetMaximum(std::int32_t value) override;
  void SetPosition(std::int32_t value) override;
  void Step() override;
  void SetBarColour(Rgb colour) override;
  void SetBackgroundColour(Rgb colour) override;
  void Show() override;
  void Hide() override;
  bool Aborted() const override { return aborted_; }

  std::int32_t Minimum() const { return min_; }
  std::int32_t Maximum() const { return max_; }
  std::int32_t Position() const { return pos_; }
  int BarWidth() const;        // width of the filled part, pixels
  int BarPanelWidth() const;   // width of the area the bar fills
  QColor BarColour() const;
  QColor BackgroundColour() const;
  QString Message() const;
  QPushButton* AbortButton() const { return abort_; }

  // The bar width rule: panel × (position − minimum) / (maximum − minimum),
  // 32-bit, truncating; -1 when maximum equals minimum (nothing to draw).
  static int ComputeBarWidth(int panelWidth, std::int32_t minimum, std::int32_t maximum,
                             std::int32_t position);

 private:
  void UpdateBar();

  QLabel* message_ = nullptr;
  TGaugeBar* bar_ = nullptr;
  QPushButton* abort_ = nullptr;
  std::int32_t min_ = 0, max_ = 100, pos_ = 0;
  bool aborted_ = false;
};

}  // namespace zor

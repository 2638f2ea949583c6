#pragma once
#include <functional>

#include <QWidget>

namespace zor {

// Shows the character marked last, unscaled at the top-left corner. Follows
// every change of the marked character while it exists.
class TCharFrm : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDefaultWidth = 163;
  static constexpr int kDefaultHeight = 142;

  explicit TCharFrm(QWidget* parent = nullptr);
  ~TCharFrm() override;

  void Refresh();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::function<void()> previousOnChanged_;
};

}  // namespace zor

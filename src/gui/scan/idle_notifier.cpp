#include "gui/scan/idle_notifier.h"

#include <QTimer>

namespace zor {

TApplicationIdle& TApplicationIdle::Instance() {
  static TApplicationIdle* instance = new TApplicationIdle;  // lives as long as the program
  return *instance;
}

TApplicationIdle::TApplicationIdle() {
  timer_ = new QTimer(this);
  timer_->setTimerType(Qt::CoarseTimer);
  timer_->setInterval(kTickMilliseconds);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void TApplicationIdle::SetOnIdle(TIdleHandler handler) {
  handler_ = std::move(handler);
  if (handler_)
    timer_->start();
  else
    timer_->stop();
}

bool TApplicationIdle::Notify() {
  if (!handler_) return true;
  bool done = true;
  // A copy: the handler may replace itself while it runs.
  TIdleHandler h = handler_;
  h(this, done);
  return done;
}

void TApplicationIdle::Tick() {
  for (int i = 0; i < kNotificationsPerTick && handler_; ++i)
    if (Notify()) break;
}

}  // namespace zor

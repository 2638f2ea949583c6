#pragma once
#include <functional>

#include <QObject>

class QTimer;

namespace zor {

// The application's idle handler: called when the program has nothing else
// to do. A handler sets done to true when it wants no more calls until
// something else happens; false asks to be called again at once.
using TIdleHandler = std::function<void(QObject* sender, bool& done)>;

// The program's idle notification: one handler slot (whoever installs a
// handler keeps the previous one and puts it back, chaining to it meanwhile).
//
// Qt has no "idle" event, and calling a handler "again at once" from a busy
// loop would keep a processor core busy. So notifications are paced: while
// a handler is installed a coarse timer wakes the event loop every
// kTickMilliseconds, and each wake-up delivers kNotificationsPerTick
// notifications in a row (fewer if the handler reports done). Timer events
// are only handled when the event loop is otherwise idle, so notifications
// still mean "nothing else to do". With these numbers one notification
// stands for about 1.5 ms of idle time: 202 of them, one step of the
// selection outline at its default speed, take about 310 ms, while the
// program wakes only 50 times a second.
class TApplicationIdle : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTickMilliseconds = 20;
  static constexpr int kNotificationsPerTick = 13;

  static TApplicationIdle& Instance();

  const TIdleHandler& OnIdle() const { return handler_; }
  // Installs the handler (an empty one removes it); the timer runs only
  // while there is one.
  void SetOnIdle(TIdleHandler handler);

  // Delivers one notification now; returns the handler's done flag (true
  // without a handler). The timer calls this; so can tests.
  bool Notify();

 private:
  TApplicationIdle();
  void Tick();

  TIdleHandler handler_;
  QTimer* timer_ = nullptr;
};

}  // namespace zor

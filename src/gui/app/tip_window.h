#pragma once
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "engine/recognition/ui_hooks.h"

class QCheckBox;
class QPlainTextEdit;

namespace zor {

// Window tests cannot answer a modal dialog: with this off, windows that
// would exec() a dialog record what they would have shown and return.
void SetModalDialogsForTests(bool blockingOff);
bool ModalDialogsOffForTests();

// The tip window: a short hint after a step, until the user suppresses it.
class THinweisForm : public QDialog {
  Q_OBJECT
 public:
  explicit THinweisForm(QWidget* parent = nullptr);

  // Shows tip `tip` modally unless the user suppressed it.
  void ShowTip(TTip tip);

  // Each tip's text: from its first text up to "#", empty texts skipped,
  // one line each.
  const std::vector<std::string>& Tips() const { return tips_; }
  bool Suppressed(TTip tip) const;
  // The last tip shown (or recorded when dialogs do not block), if any.
  std::optional<TTip> LastShownTip() const { return lastTip_; }
  QString LastShownText() const { return lastText_; }
  // How often a tip was shown (suppressed ones not counted).
  int ShownCount() const { return shownCount_; }
  QCheckBox* SuppressBox() const { return suppress_; }

  // The `tip` setting for suppress flags: "0000000" with "1" at i + 1.
  static std::string FlagsText(const std::vector<bool>& suppressed);

 private:
  void ReadFlags();
  void WriteFlags();

  QPlainTextEdit* memo_ = nullptr;
  QCheckBox* suppress_ = nullptr;
  std::vector<std::string> tips_;
  std::vector<bool> suppressed_;
  std::optional<TTip> lastTip_;
  int shownCount_ = 0;
  QString lastText_;
};

}  // namespace zor

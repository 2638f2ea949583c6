/*
 * Shows short modal hints and remembers which of them the user has switched off. The constructor
 * loads the tip texts and the stored flags; ShowTip then notes the tip, checks its flag and opens
 * the window. A click on the check box changes the flag of the tip noted last and writes the flags
 * at once. Texts and flags share one index, which TipIndex derives from the tip.
 */
#include "gui/app/tip_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "gui/app/settings.h"
#include "gui/app/window_text.h"

namespace zor {

namespace {
// When true, ShowTip records the tip and returns without entering exec().
bool g_modalOff = false;

// The first text of each tip, by TTip.
constexpr int kTipFirstText[] = {text::kTipHowToContinue, text::kTipCharacterTooSmallHeading,
                                  text::kTipNothingSelected};
// Must match the number of entries in kTipFirstText: the texts are loaded per entry, but indexes
// are checked against this count.
constexpr int kTipCount = 3;
constexpr const char* kTipKey = "tip";
// Seven places are stored, though the tips here use the first three; the rest are written as 0.
constexpr const char* kNoFlags = "0000000";

// From the first text on, every text up to "#" that is not empty, one line
// each. Numbers the table lacks read as empty and are skipped; the end of
// the number range ends a table without "#".
// The tip's place in the texts and the flags; kTipCount for none.
int TipIndex(std::optional<TTip> tip) {
  // An absent tip and a value outside the range both give kTipCount, so callers need a single test
  // before indexing.
  const int i = tip ? static_cast<int>(*tip) : kTipCount;
  return i >= 0 && i < kTipCount ? i : kTipCount;
}

// An empty text does not end the tip, only "#" or the end of the range does. The texts "A", "",
// "B", "#" give "A" and "B", each followed by a line break.
std::string TipText(int first) {
  std::string text;
  for (int n = first; n <= 65535; ++n) {
    const std::string line = LoadText(n);
    if (line == "#") break;
    if (line.empty()) continue;
    text += line;
    text += '\n';
  }
  return text;
}
}  // namespace

void SetModalDialogsForTests(bool blockingOff) { g_modalOff = blockingOff; }
bool ModalDialogsOffForTests() { return g_modalOff; }

THinweisForm::THinweisForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(Text(text::kTipTitle));
  setFixedSize(427, 273);

  auto* upper = new QFrame(this);
  upper->setGeometry(0, 0, 427, 273 - 45);
  auto* upperLayout = new QVBoxLayout(upper);
  memo_ = new QPlainTextEdit(upper);
  memo_->setReadOnly(true);
  upperLayout->addWidget(memo_);

  auto* lower = new QFrame(this);
  lower->setGeometry(0, 273 - 45, 427, 45);
  auto* ok = new QPushButton(Text(text::kOk), lower);
  ok->setGeometry(8, 8, 89, 29);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  suppress_ = new QCheckBox(Text(text::kSuppressTip), lower);
  suppress_->setGeometry(112, 14, 301, 17);
  // The clicked signal comes from the user's clicks and not from setChecked, so setting the box in
  // code writes nothing. Before the first ShowTip there is no tip to flag, and a click is ignored.
  connect(suppress_, &QCheckBox::clicked, this, [this](bool checked) {
    const int i = TipIndex(lastTip_);
    if (i == kTipCount) return;
    suppressed_[std::size_t(i)] = checked;
    WriteFlags();
  });

  for (int first : kTipFirstText) tips_.push_back(TipText(first));
  ReadFlags();

  if (const QScreen* s = QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

void THinweisForm::ReadFlags() {
  // Places missing from a short value count as not suppressed: "01" suppresses the second tip and
  // leaves the third on.
  const std::string value = ReadSetting(kTipKey, kNoFlags);
  suppressed_.assign(kTipCount, false);
  for (int i = 0; i < kTipCount; ++i)
    suppressed_[std::size_t(i)] = std::size_t(i) < value.size() && value[std::size_t(i)] == '1';
}

void THinweisForm::WriteFlags() { WriteSetting(kTipKey, FlagsText(suppressed_)); }

// Flags of false, true, false give "0100000". Flags beyond the seventh place are dropped.
std::string THinweisForm::FlagsText(const std::vector<bool>& suppressed) {
  std::string value = kNoFlags;
  for (std::size_t i = 0; i < suppressed.size() && i < value.size(); ++i)
    if (suppressed[i]) value[i] = '1';
  return value;
}

bool THinweisForm::Suppressed(TTip tip) const {
  const int i = TipIndex(tip);
  return i < kTipCount && suppressed_[std::size_t(i)];
}

void THinweisForm::ShowTip(TTip tip) {
  // Noted before the suppression check, so that the check box handler refers to this tip while the
  // window is open.
  lastTip_ = tip;
  const int i = TipIndex(tip);
  if (i == kTipCount || Suppressed(tip)) return;
  const std::string& text = tips_[std::size_t(i)];
  if (!text.empty()) memo_->setPlainText(QString::fromStdString(text));
  lastText_ = memo_->toPlainText();
  // Counted before the test for blocking, so window tests see the same count and text as a real
  // showing. exec() below returns only when the window is closed.
  ++shownCount_;
  if (ModalDialogsOffForTests()) return;
  exec();
}

}  // namespace zor

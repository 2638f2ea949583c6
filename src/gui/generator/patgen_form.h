#pragma once
#include <string>

#include <QDialog>
#include <QImage>

#include "engine/generator/pattern_generator.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace zor {

// The progress window of one font's generation: the 608 drawing surface as
// it is drawn, the status line, and Abort. It takes all input while it is
// shown (application modal), so the generation cannot be started twice.
//
// Abort (the button, Escape or closing the window) is answered after the
// current character: the generation then stops and writes nothing, neither
// pattern records nor the catalogue entry nor the log.
class TPatgenForm : public QDialog, public IGeneratorStatus {
  Q_OBJECT
 public:
  static constexpr int kButtonPanelHeight = 41;

  explicit TPatgenForm(QWidget* parent = nullptr);

  // Shows the window maximised, or as large as the screen allows where the
  // platform has no maximised state.
  void ShowLarge();

  void ShowStatus(const std::string& text) override;
  void ShowSurface(const MonoBitmap& surface) override;
  void CharacterDone(char c) override;
  bool AbortRequested() override { return abort_; }

  QLabel* Image1() const { return image1_; }
  QLabel* StatusLabel() const { return statusLabel_; }
  QPushButton* AbortBtn() const { return abortBtn_; }
  // The picture Image1 shows.
  const QImage& SurfaceImage() const { return surface_; }
  // Characters finished so far.
  int CharactersDone() const { return done_; }

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  QScrollArea* panel_ = nullptr;
  QLabel* image1_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QPushButton* abortBtn_ = nullptr;
  QImage surface_;
  bool abort_ = false;
  int done_ = 0;
};

}  // namespace zor

#include "gui/app/start_up.h"

#include <QCoreApplication>

#include "engine/app/text_numbers.h"
#include "gui/app/main_form.h"
#include "gui/app/option_dialog.h"
#include "gui/app/peer_windows.h"
#include "gui/app/progress_window.h"
#include "gui/app/tip_window.h"
#include "gui/app/window_text.h"
#include "gui/app/zor_app.h"
#include "gui/app/zor_data_dlg.h"

namespace zor {

bool CreatePermanentWindows() {
  TZorApp& app = App();
  app.handles.ClearAll();
  QCoreApplication::setApplicationName(Text(text::kProductName));

  auto* main = new TMainForm();
  if (main->StartCancelled()) {
    delete main;
    return false;
  }
  app.zorDataDlg = new TZorDataDlg(main);
  app.palette = new TFrmTools(main);
  app.progress = new TGauge(main);
  app.tips = new THinweisForm(main);
  app.oneChar = new TOneCharForm(main);
  app.options = new TOptionDlg(main);
  app.fontPicture = new TFontPictureForm(main);
  app.palette->show();
  return true;
}

void DestroyPermanentWindows() {
  TZorApp& app = App();
  TMainForm* main = app.mainForm;
  // The children of the frame first (they call the palette as they go),
  // then the permanent windows in the reverse order of their creation.
  delete main;  // owns the others as their parent
  app.mainForm = nullptr;
  app.zorDataDlg = nullptr;
  app.palette = nullptr;
  app.progress = nullptr;
  app.tips = nullptr;
  app.oneChar = nullptr;
  app.options = nullptr;
  app.fontPicture = nullptr;
  app.currentScan = nullptr;
  app.resultWindow = nullptr;
  app.charWindow = nullptr;
  app.reportWindow = nullptr;
  app.databaseWindow = nullptr;
  app.session.reset();
  app.handles.ClearAll();
}

}  // namespace zor

#pragma once
#include <memory>

#include "engine/database/database.h"
#include "engine/recognition/marked_character.h"
#include "engine/identify/identification_session.h"

class QWidget;

namespace zor {

class TMainForm; class TFrmTools; class TGauge; class THinweisForm; class TOneCharForm;
class TOptionDlg; class TFontPictureForm; class TZorDataDlg; class TScanForm; class TResultFrm; class TCharFrm;

// Program-wide state shared by the windows.
struct TZorApp {
  TDatabase database;                       // the data directory
  TDatabaseHandles handles;
  TMarkedCharacterBuffer marked;            // MarkedCharacter, MarkedRect, MarkedCounts
  // The identification: the slots, the run and the conclusion (created in
  // the main window's creation; it watches `marked`).
  std::unique_ptr<TIdentificationSession> session;
  int numHitsPerChar = 10, numConclusion = 6;
  // permanent windows (created at start-up, in this order)
  TMainForm* mainForm = nullptr; TZorDataDlg* zorDataDlg = nullptr; TFrmTools* palette = nullptr;
  TGauge* progress = nullptr; THinweisForm* tips = nullptr; TOneCharForm* oneChar = nullptr;
  TOptionDlg* options = nullptr; TFontPictureForm* fontPicture = nullptr;
  // on-demand windows; each clears its pointer in its destructor
  TScanForm* currentScan = nullptr; TResultFrm* resultWindow = nullptr; TCharFrm* charWindow = nullptr;
  QWidget* reportWindow = nullptr; QWidget* databaseWindow = nullptr;
};

TZorApp& App();

}  // namespace zor

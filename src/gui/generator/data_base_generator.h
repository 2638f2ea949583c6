#pragma once
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "engine/database/font_entry.h"
#include "engine/generator/font_list.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace zor {

class FreeTypeRasteriser;
class TPrivateDatabaseGrid;

// The generator window: the style variants of the installed outline fonts,
// the catalogue of a private database (AltDataDir, through database handle
// 1), the preview of a font, and the generation of a font's patterns into
// the data directory's database. Modal; made anew for every opening, so
// the installed fonts are enumerated each time.
class TDataBaseGenerator : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPrivateHandle = 1;
  static constexpr int kClientWidth = 561;
  static constexpr int kClientHeight = 441;

  explicit TDataBaseGenerator(QWidget* parent = nullptr);
  ~TDataBaseGenerator() override;

  // Event handlers (the controls call these; tests may too).
  void BtnTrueTypeClick();
  void BitBtn1Click();
  void BtnPictureClick();
  void BtnGenerateClick();
  void UpdatePictureButton();
  // Label2's directory read again into the grid.
  void RefreshDatabaseView();
  void FillFontList();

  // The font entry a generation or preview uses; empty name when no entry
  // is selected.
  QString SelectedListEntry() const;
  bool TrueTypeOnly() const { return trueTypeOnly_; }
  const std::string& FoundryCode() const { return foundryCode_; }
  int PictureNumber() const { return pictureNumber_; }
  std::int32_t PrivateRecordCount() const { return recordCount_; }
  // The installed faces this opening lists and draws.
  const std::vector<InstalledFace>& Faces() const { return faces_; }

  QCheckBox* BtnTrueType() const { return btnTrueType_; }
  QPushButton* BitBtn1() const { return bitBtn1_; }
  QLabel* Label1() const { return label1_; }
  QLabel* Label2() const { return label2_; }
  QListWidget* LoadedFontList() const { return loadedFontList_; }
  TPrivateDatabaseGrid* DrawGrid1() const { return drawGrid1_; }
  QPushButton* CloseBtn() const { return closeBtn_; }
  QPushButton* QuitBtn() const { return quitBtn_; }
  QPushButton* BtnPicture() const { return btnPicture_; }
  QPushButton* BtnGenerate() const { return btnGenerate_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  // The entry made from the selected list entry, with this window's foundry
  // code and picture number.
  TFontEntry SelectedFontEntry() const;
  FreeTypeRasteriser& Rasteriser();

  std::string foundryCode_;
  int pictureNumber_ = 0;
  bool trueTypeOnly_ = false;
  std::int32_t recordCount_ = 0;
  bool generating_ = false;
  std::vector<InstalledFace> faces_;
  std::unique_ptr<FreeTypeRasteriser> rasteriser_;

  QCheckBox* btnTrueType_ = nullptr;
  QPushButton* bitBtn1_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QListWidget* loadedFontList_ = nullptr;
  TPrivateDatabaseGrid* drawGrid1_ = nullptr;
  QPushButton* closeBtn_ = nullptr;
  QPushButton* quitBtn_ = nullptr;
  QPushButton* btnPicture_ = nullptr;
  QPushButton* btnGenerate_ = nullptr;
};

}  // namespace zor

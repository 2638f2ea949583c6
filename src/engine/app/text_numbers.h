#pragma once

// The numbers of the texts the program shows, by what they say. The texts
// themselves are in the text table (resources/texts.txt).
namespace zor::text {

inline constexpr int kProductName = 90;      // "Zorbalin"
inline constexpr int kVersion = 91;          // "2.0 "
// Tables read row by row from their first number on.
inline constexpr int kFoundryCodes = 100;     // code and name, up to a "---" row
inline constexpr int kFoundryPictures = 300;  // name ";" picture, up to an empty text
// The search's settings, decimal numbers kept as texts.
inline constexpr int kSimilarityThresholds = 500;  // 4 x 4, row by row
inline constexpr int kNearBestMargin = 517;
inline constexpr int kMinCharWidth = 518;
inline constexpr int kTopClassMargin = 520;
inline constexpr int kLanguage = 1000;       // the edition's language letter
inline constexpr int kCompareWithCharacter = 1001;
inline constexpr int kConclusion = 1003;
inline constexpr int kReportTitle = 1004;
inline constexpr int kDatabaseTitle = 1006;
inline constexpr int kTypeFoundryButton = 1009;
inline constexpr int kAboutProgram = 1010;
inline constexpr int kAboutLicence = 1011;
inline constexpr int kAboutCopyright = 1012;
inline constexpr int kUntitled = 1020;
inline constexpr int kAllCharacters = 1021;  // " all ", a conclusion entry found in every character
inline constexpr int kNoMatchingTypeface = 1022;
inline constexpr int kSameDesignAs = 1023;
inline constexpr int kOpticalSizes = 1024;
inline constexpr int kInstallCommand = 1025;
inline constexpr int kGoogleFonts = 1026;
inline constexpr int kLicence = 1027;
inline constexpr int kFontFile = 1028;
inline constexpr int kFontNotesCaption = 1029;  // over the notes on the fonts a window shows
inline constexpr int kSimilarFontsTitle = 1030;
inline constexpr int kSimilarFontsButton = 1031;
inline constexpr int kResultTitle = 1032;
inline constexpr int kResultButton = 1033;
inline constexpr int kSearchButton = 1034;
inline constexpr int kSearchAgainButton = 1035;
inline constexpr int kToolsTitle = 1040;
inline constexpr int kMarkedCharacters = 1041;
inline constexpr int kAnalysingCharacter = 1045;  // "Analysing character '%s'"
inline constexpr int kAbortButton = 1046;
inline constexpr int kTurning = 1050;
inline constexpr int kUndo = 1100;
inline constexpr int kRedo = 1101;  // also the base of the undoable operations' names
inline constexpr int kOk = 1200;
inline constexpr int kAbort = 1201;
inline constexpr int kHelp = 1202;
inline constexpr int kTypeFoundryTitle = 1203;
inline constexpr int kOptionsTitle = 1250;
inline constexpr int kFontsToSearch = 1260;
inline constexpr int kFontsInConclusion = 1261;
inline constexpr int kRefineByProportions = 1270;
inline constexpr int kGreyPageFeatures = 1271;
inline constexpr int kGreyLevels = 1272;
inline constexpr int kBlackAndWhite = 1273;
inline constexpr int kRubberTitle = 1300;
inline constexpr int kInsertCd = 1350;
inline constexpr int kTipTitle = 1360;
inline constexpr int kSuppressTip = 1361;
inline constexpr int kYes = 1400;
inline constexpr int kOnlyOneCharacter = 1410;
inline constexpr int kSearchWithOneCharacter = 1415;
inline constexpr int kCharacterTitle = 1420;
inline constexpr int kPrivateDatabase = 1423;
inline constexpr int kChange = 1424;
inline constexpr int kGeneratingPatterns = 1500;
inline constexpr int kPatternGeneratorTitle = 1501;
inline constexpr int kClose = 1502;
inline constexpr int kNewDatabase = 1503;
inline constexpr int kChoosePrivateDatabase = 1505;
inline constexpr int kOpen = 2003;
inline constexpr int kSaveAs = 2006;
inline constexpr int kBlackAndWhiteItem = 2110;
inline constexpr int kStraightenItem = 2111;
inline constexpr int kFindCharactersItem = 2112;
inline constexpr int kNoLinesToStraighten = 2120;
inline constexpr int kNothingRead = 2121;
// The tips' texts: each runs from its first number up to a "#" line. The
// tip window shows the too-small tip from its heading on; the command line
// leaves the heading out.
inline constexpr int kTipCharacterTooSmallHeading = 3001;  // "Attention !"
inline constexpr int kTipCharacterTooSmall = 3020;
inline constexpr int kTipCharacterTooSmallEnd = 3030;
inline constexpr int kTipNothingSelected = 3100;
inline constexpr int kTipNothingSelectedEnd = 3110;
inline constexpr int kTipHowToContinue = 3200;

}  // namespace zor::text

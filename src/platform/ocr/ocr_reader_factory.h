#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ocr_reader.h"

namespace zor {

struct TOcrReaderSettings {
  // Folder of the language data; empty: the reader's own search
  // (TESSDATA_PREFIX, then where Debian installs it).
  std::string dataPath;
  std::string language = "eng";
};

// The text reader of this build: Tesseract when the program was built with
// it, otherwise a reader that is never available and says so. Never throws
// for missing language data: the reader reports itself unavailable and the
// program goes on without OCR.
std::unique_ptr<IOcrReader> MakeOcrReader(const TOcrReaderSettings& settings = {});

// count readers (at least 1) for NameGlyphsByOcr to run side by side; each
// loads its language data on first use, on the thread that uses it.
std::vector<std::unique_ptr<IOcrReader>> MakeOcrReaders(int count, const TOcrReaderSettings& settings = {});

// Whether this build reads with Tesseract at all.
bool OcrBuiltIn();

}  // namespace zor

// The text reader of builds without Tesseract: the program still starts
// and works by clicks, and says what OCR would need.
#include "platform/ocr/ocr_reader_factory.h"

namespace zor {
namespace {

class NoOcrReader final : public IOcrReader {
 public:
  bool Available() const override { return false; }
  std::string UnavailableMessage() const override {
    return "Reading characters (OCR) is not available: this build of the program has no "
           "Tesseract. Build it with the Debian packages libtesseract-dev and tesseract-ocr-eng.";
  }
  void SetPage(TOcrPage, int) override {}
  std::vector<TOcrSymbol> Read(const TRect*, TOcrLayout) override { return {}; }
};

}  // namespace

std::unique_ptr<IOcrReader> MakeOcrReader(const TOcrReaderSettings&) {
  return std::make_unique<NoOcrReader>();
}

bool OcrBuiltIn() { return false; }

}  // namespace zor

// The text reader of builds with Tesseract: its LSTM engine over the page
// as 8-bit grey, which reads anti-aliased scans better than the page made
// black and white first.
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#ifdef _OPENMP
#include <omp.h>
#endif

#include "platform/ocr/grey_page.h"
#include "platform/ocr/ocr_reader_factory.h"

namespace zor {
namespace {

// The resolution assumed when the page does not say: that of a usual scan.
constexpr int kDefaultDpi = 300;

tesseract::PageSegMode SegMode(TOcrLayout layout) {
  switch (layout) {
    case TOcrLayout::Block: return tesseract::PSM_SINGLE_BLOCK;
    case TOcrLayout::Line: return tesseract::PSM_SINGLE_LINE;
    case TOcrLayout::Page: break;
  }
  return tesseract::PSM_AUTO;
}

class TesseractReader final : public IOcrReader {
 public:
  explicit TesseractReader(TOcrReaderSettings settings) : settings_(std::move(settings)) {}
  ~TesseractReader() override {
    if (api_) api_->End();
  }

  bool Available() const override {
    start();
    return api_ != nullptr;
  }
  std::string UnavailableMessage() const override {
    start();
    return message_;
  }

  void SetPage(TOcrPage page, int dpi) override {
    page_ = ToGreyPage(page);
    dpi_ = dpi > 0 ? dpi : kDefaultDpi;
  }

  std::vector<TOcrSymbol> Read(const TRect* area, TOcrLayout layout) override {
    if (!Available() || page_.pixels.empty()) return {};
    TRect r{0, 0, page_.width, page_.height};
    if (area) {
      r.Left = std::max(r.Left, area->Left);
      r.Top = std::max(r.Top, area->Top);
      r.Right = std::min(r.Right, area->Right);
      r.Bottom = std::min(r.Bottom, area->Bottom);
    }
    // Tesseract would also take a rectangle of the whole page, but its LSTM
    // engine then reads from the wrong place; a window into the page's rows
    // is the same picture to it and costs no copy of ours.
    if (r.isEmptyBox() || r.Right - r.Left < 3 || r.Bottom - r.Top < 3) return {};
#ifdef _OPENMP
    // Tesseract splits its line recogniser over OpenMP threads that wait
    // by spinning: a few per reader gain about a tenth, while readers on
    // threads of their own, or a busy machine, make them spin against each
    // other for tens of seconds. Readers run in parallel instead, each alone.
    omp_set_max_active_levels(0);
#endif
    api_->SetPageSegMode(SegMode(layout));
    api_->SetImage(page_.row(r.Top) + r.Left, r.Right - r.Left, r.Bottom - r.Top, 1, page_.width);
    api_->SetSourceResolution(dpi_);
    std::vector<TOcrSymbol> out;
    if (api_->Recognize(nullptr) == 0) collect(r.Left, r.Top, out);
    api_->Clear();
    return out;
  }

 private:
  // Loads the language data on first use: 0.1 s that a session working by
  // clicks alone never pays.
  void start() const {
    if (started_) return;
    started_ = true;
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    // Its progress and warnings would go to the terminal of every user.
    api->SetVariable("debug_file", "/dev/null");
    const char* path = settings_.dataPath.empty() ? nullptr : settings_.dataPath.c_str();
    if (api->Init(path, settings_.language.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
      const std::string where = api->GetDatapath() ? api->GetDatapath() : "";
      message_ = "Reading characters (OCR) is not available: Tesseract found no language data \"" +
                 settings_.language + ".traineddata\"" + (where.empty() ? "" : " in " + where) +
                 ". Install the Debian package tesseract-ocr-" + settings_.language + ".";
      api->End();
      return;
    }
    // Printed pages hold no white-on-black text worth a second reading of
    // the lines read poorly.
    api->SetVariable("tessedit_do_invert", "0");
    api_ = std::move(api);
  }

  void collect(int dx, int dy, std::vector<TOcrSymbol>& out) const {
    std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
    if (!it || it->Empty(tesseract::RIL_SYMBOL)) return;
    int line = -1, word = -1;
    do {
      if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) ++line;
      if (it->IsAtBeginningOf(tesseract::RIL_WORD)) ++word;
      TOcrSymbol s;
      int l = 0, t = 0, rt = 0, b = 0;
      if (!it->BoundingBox(tesseract::RIL_SYMBOL, &l, &t, &rt, &b)) continue;
      const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
      if (!text || text[0] == 0) continue;
      s.box = {l + dx, t + dy, rt + dx, b + dy};
      s.text = text.get();
      s.confidence = std::clamp(it->Confidence(tesseract::RIL_SYMBOL), 0.0f, 100.0f);
      s.line = std::max(line, 0);
      s.word = std::max(word, 0);
      out.push_back(std::move(s));
    } while (it->Next(tesseract::RIL_SYMBOL));
  }

  TOcrReaderSettings settings_;
  mutable bool started_ = false;
  mutable std::unique_ptr<tesseract::TessBaseAPI> api_;
  mutable std::string message_;
  GreyPage page_;
  int dpi_ = kDefaultDpi;
};

}  // namespace

std::unique_ptr<IOcrReader> MakeOcrReader(const TOcrReaderSettings& settings) {
  return std::make_unique<TesseractReader>(settings);
}

bool OcrBuiltIn() { return true; }

}  // namespace zor

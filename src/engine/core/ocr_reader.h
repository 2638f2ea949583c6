#pragma once
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/picture.h"

namespace zor {

// Reading the characters of a page (OCR) behind an interface, so that the
// engine can propose names for the glyphs it finds without knowing which
// text reader does the reading.

// One character as the reader read it.
struct TOcrSymbol {
  TRect box;               // page pixels, right and bottom exclusive
  std::string text;        // UTF-8; usually one character, a ligature may give two
  float confidence = 0;    // 0 .. 100
  int line = 0;            // text line within one Read, 0 the first
  int word = 0;            // word within one Read (counting on over lines), 0 the first
};

// A page to read, by reference to either kind of bitmap (a picture's own,
// or a grey page kept beside its ink), so that handing it over copies
// nothing. The bitmap must outlive the view.
class TOcrPage {
 public:
  TOcrPage(const MonoBitmap& page) : mono_(&page) {}      // NOLINT: implicit on purpose
  TOcrPage(const ColourBitmap& page) : colour_(&page) {}  // NOLINT
  TOcrPage(const Picture& page)                           // NOLINT
      : mono_(page.isMonochrome() ? &page.mono() : nullptr),
        colour_(page.isMonochrome() ? nullptr : &page.colour()) {}

  // Exactly one of them is set.
  const MonoBitmap* mono() const { return mono_; }
  const ColourBitmap* colour() const { return colour_; }
  int width() const { return mono_ ? mono_->width() : colour_->width(); }
  int height() const { return mono_ ? mono_->height() : colour_->height(); }

 private:
  const MonoBitmap* mono_ = nullptr;
  const ColourBitmap* colour_ = nullptr;
};

// How the reader looks for text in the area it is given.
enum class TOcrLayout {
  Page,   // blocks, columns and lines found by the reader: a whole page
  Block,  // one block of lines: a band of lines or a selection
  Line,   // one line of text
};

// A text reader. Not thread-safe: one reader per thread.
class IOcrReader {
 public:
  virtual ~IOcrReader() = default;

  // Whether the reader can read: its program library and language data are
  // there. May load the language data on the first call.
  virtual bool Available() const = 0;
  // When not available, a message for the user saying why and what to
  // install; empty otherwise.
  virtual std::string UnavailableMessage() const = 0;

  // The page the next reads look at, copied; a monochrome page reads as
  // black on white. dpi is the page's resolution, 0 when not known.
  virtual void SetPage(TOcrPage page, int dpi) = 0;
  // The symbols inside area (the whole page when null), in reading order.
  // Nothing before SetPage or when the reader is not available; never throws
  // for what the page holds.
  virtual std::vector<TOcrSymbol> Read(const TRect* area, TOcrLayout layout) = 0;
};

}  // namespace zor

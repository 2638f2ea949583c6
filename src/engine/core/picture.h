#pragma once
#include <variant>

#include "engine/core/colour_bitmap.h"
#include "engine/core/mono_bitmap.h"

namespace zor {

// A document picture: monochrome or colour, as it was opened or pasted.
class Picture {
 public:
  Picture() = default;
  Picture(MonoBitmap m) : data_(std::move(m)) {}      // NOLINT: implicit on purpose
  Picture(ColourBitmap c) : data_(std::move(c)) {}    // NOLINT

  bool isMonochrome() const { return std::holds_alternative<MonoBitmap>(data_); }
  int width() const;
  int height() const;
  // The colour at (x, y): black or white for a monochrome picture; white outside.
  Rgb pixel(int x, int y) const;

  MonoBitmap& mono() { return std::get<MonoBitmap>(data_); }
  const MonoBitmap& mono() const { return std::get<MonoBitmap>(data_); }
  ColourBitmap& colour() { return std::get<ColourBitmap>(data_); }
  const ColourBitmap& colour() const { return std::get<ColourBitmap>(data_); }

  friend bool operator==(const Picture&, const Picture&) = default;

 private:
  std::variant<MonoBitmap, ColourBitmap> data_;
};

// Pixels of exactly the key colour become black, all others white. On a
// monochrome bitmap key black keeps it, key white inverts it, any other key
// gives white paper.
MonoBitmap MakeMonochrome(const ColourBitmap& source, Rgb key);
MonoBitmap MakeMonochrome(const MonoBitmap& source, Rgb key);
// Replaces the picture by its monochrome form keyed on the colour.
void MakeMonochrome(Picture& picture, Rgb key);

}  // namespace zor

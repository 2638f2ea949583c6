#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/mono_bitmap.h"

namespace zor {

// 1-bit Windows bitmap files, the form of the database's font pictures.
//
// Written files carry a BITMAPINFOHEADER, a two-entry palette (entry 0
// black, entry 1 white, so a 0 bit is ink) and bottom-up rows padded to
// 4 bytes.

// The complete file bytes. Throws ZorError for an empty bitmap, which the
// format cannot hold.
std::string EncodeMonoBmp(const MonoBitmap& bitmap);

// Decodes an uncompressed 1-bit bitmap (info header of 40 bytes or longer,
// or the old 12-byte core header; bottom-up or top-down). A pixel is ink when
// its palette colour is exactly black. Throws ZorError naming `where` when the
// bytes are not such a file or are damaged; sizes are checked against the
// data actually present before anything is allocated.
MonoBitmap DecodeMonoBmp(std::string_view bytes, const std::string& where = "picture");

// Replaces the file atomically (flushed to disk unless flush is false, as
// WriteFileAtomically). Throws ZorError naming the file on failure.
void WriteMonoBmp(const std::filesystem::path& path, const MonoBitmap& bitmap, bool flush = true);
// Throws ZorError naming the file when it cannot be read or decoded.
MonoBitmap ReadMonoBmp(const std::filesystem::path& path);

}  // namespace zor

#include <cstring>
#include <string>

#include "engine/core/errors.h"
#include "fuzz_entries.h"
#include "fuzz_support.h"
#include "platform/qt/image_io.h"

using namespace zor;
using namespace zor::fuzz;

// The input is the picture file; the loader reads it from disk as the
// command line does.
int ZorFuzzImage(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    // Within the fuzzer's memory cap, with room for the conversions after
    // decoding.
    SetPictureAllocationLimit(512);
    return FreshDirectory("image") + "page";
  }();
  WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const Picture picture = LoadPicture(path);
    Check(picture.width() > 0 && picture.height() > 0, "an empty picture was loaded without an error");
    Check(picture.width() <= kMaxPictureSide && picture.height() <= kMaxPictureSide, "a picture over the limit");
  } catch (const ZorError& error) {
    const std::string what = error.what();
    Check(what.find(path) != std::string::npos, "the message does not name the file");
  }
  return 0;
}

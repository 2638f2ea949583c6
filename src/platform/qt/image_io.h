#pragma once
#include <cstdint>
#include <string>

#include "engine/core/picture.h"

class QImage;

namespace zor {

// Largest picture accepted: a side, and the pixel count of an A3 page at
// 600 dpi (7016 x 9921, either way round). Checked from the file's header
// before anything is decoded, so a damaged or hostile header cannot make
// the program allocate gigabytes.
constexpr int kMaxPictureSide = 30000;
constexpr std::int64_t kMaxPicturePixels = std::int64_t{7016} * 9921;

// The most memory, in megabytes, that the decoded form of one picture may
// take, judged from its size and the depth its decoder gives it before it
// is decoded: a 16-bit colour A3 page needs about 530 MB. 1024 unless set; a
// process with a tighter budget sets less.
constexpr int kDefaultPictureAllocationLimit = 1024;
void SetPictureAllocationLimit(int megabytes);

// Reads BMP, PNG, TIFF (when Qt's plugin is installed), PBM/PGM/PPM, JPEG or
// GIF (first frame); the format is taken from the content, not the name.
// A 1-bit picture whose palette is exactly black and white becomes a
// monochrome picture; anything else a colour picture, transparent parts
// composed onto white paper. Throws ZorError naming the file when it cannot
// be read, is not a regular file (a named pipe, a device), is in no
// supported format, ends before its picture data is complete, is damaged or
// is too large.
// Needs no QGuiApplication.
Picture LoadPicture(const std::string& path);

// Writes a Windows bitmap: 1 bit per pixel for a monochrome picture, 24 bits
// otherwise. Throws ZorError naming the file when it cannot be written.
void SavePictureBmp(const Picture& picture, const std::string& path);

// Conversions at the edge to Qt. A monochrome picture becomes a 1-bit image
// with the palette (white, black); a colour one a 32-bit RGB image.
QImage PictureToQImage(const Picture& picture);
// The rules of LoadPicture applied to an image already in memory.
Picture QImageToPicture(const QImage& image);

}  // namespace zor

#include "platform/qt/image_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/errors.h"

namespace zor {
namespace {

// Opened by the path's own bytes: a file name that is not UTF-8 (Latin-1,
// say) would not survive the trip through a QString.
bool OpenByBytes(QFile& file, const std::string& path, bool write) {
  int fd;
  do fd = write ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  if (!file.open(fd, write ? QIODevice::WriteOnly : QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  return true;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The formats the program offers; Qt may know more, but those are not ours
// to promise (and text formats such as XPM are easily mistaken for others).
bool SupportedFormat(const QByteArray& format) {
  static const char* const kFormats[] = {"bmp", "png", "tif", "tiff", "pbm", "pgm",
                                         "ppm", "jpg", "jpeg", "gif"};
  const QByteArray f = format.toLower();
  for (const char* k : kFormats)
    if (f == k) return true;
  return false;
}

// Fails with the system's reason when the file cannot be opened at all, so
// "missing" and "no permission" are not reported as a bad format.
void CheckReadable(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status))
    throw ZorError("Cannot open image file " + Quoted(path) + ": " +
                   std::strerror(ec ? ec.value() : ENOENT));
  if (std::filesystem::is_directory(status))
    throw ZorError("Cannot open image file " + Quoted(path) + ": it is a directory");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    const int err = errno;
    throw ZorError("Cannot open image file " + Quoted(path) + ": " + std::strerror(err));
  }
  std::fclose(f);
}

std::uint32_t U32At(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
std::uint16_t U16At(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

std::string TooLargeText(std::int64_t width, std::int64_t height) {
  return "the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
         " pixels; at most " + std::to_string(kMaxPictureSide) + " a side and " +
         std::to_string(kMaxPicturePixels) + " in all)";
}

// Qt decodes what a bitmap file holds and fills a short file's missing rows
// with nothing, without an error; so the header is checked against the
// file's length here, and against what the format allows, before Qt reads
// it. Returns the reason the file is refused, or an empty text.
std::string CheckBmpHeader(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
  if (ec) return std::string("it cannot be read: ") + ec.message();
  unsigned char h[14 + 124] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::string("it cannot be read: ") + std::strerror(errno);
  const std::size_t got = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  auto truncated = [&](std::uint64_t needed) {
    return "the file is truncated: its header needs " + std::to_string(needed) + " bytes, the file has " +
           std::to_string(fileSize);
  };
  if (got < 18) return truncated(18);
  const std::uint32_t offBits = U32At(h + 10);
  const std::uint32_t headerSize = U32At(h + 14);
  std::int64_t width = 0, height = 0;
  int bpp = 0;
  std::uint32_t compression = 0, colours = 0, imageSize = 0;
  std::uint64_t paletteEntry = 4;
  if (headerSize == 12) {
    if (got < 26) return truncated(26);
    width = U16At(h + 18);
    height = U16At(h + 20);
    bpp = U16At(h + 24);
    paletteEntry = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 ||
             headerSize == 108 || headerSize == 124) {
    if (got < 14 + headerSize) return truncated(14 + headerSize);
    width = static_cast<std::int32_t>(U32At(h + 18));
    height = static_cast<std::int32_t>(U32At(h + 22));
    bpp = U16At(h + 28);
    compression = U32At(h + 30);
    imageSize = U32At(h + 34);
    colours = U32At(h + 46);
  } else {
    return "unknown bitmap header (size " + std::to_string(headerSize) + ")";
  }
  if (width <= 0) return "the width " + std::to_string(width) + " is not positive";
  if (height == 0 || height == std::numeric_limits<std::int32_t>::min())
    return "the height " + std::to_string(height) + " is not valid";
  // A negative height means rows from the top, which only uncompressed
  // pictures may have.
  if (height < 0 && compression != 0 && compression != 3)
    return "the height " + std::to_string(height) + " is negative in a compressed picture";
  const std::int64_t rows = height < 0 ? -height : height;
  if (width > kMaxPictureSide || rows > kMaxPictureSide || width * rows > kMaxPicturePixels)
    return TooLargeText(width, rows);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return "the bit depth " + std::to_string(bpp) + " is not one of 1, 4, 8, 16, 24, 32";
  const bool compressionFits = compression == 0 || (compression == 1 && bpp == 8) ||
                               (compression == 2 && bpp == 4) ||
                               (compression == 3 && (bpp == 16 || bpp == 32));
  if (!compressionFits)
    return "the compression " + std::to_string(compression) + " does not fit a bit depth of " +
           std::to_string(bpp);
  if (bpp <= 8 && colours > (1u << bpp))
    return "the palette has " + std::to_string(colours) + " colours, more than a " + std::to_string(bpp) +
           "-bit picture can use (" + std::to_string(1u << bpp) + ")";
  std::uint64_t paletteAt = 14 + headerSize;
  if (headerSize == 40 && compression == 3) paletteAt += 12;  // the three colour masks
  const std::uint64_t paletteCount = colours ? colours : (bpp <= 8 ? (1u << bpp) : 0);
  const std::uint64_t paletteEnd = paletteAt + paletteCount * paletteEntry;
  if (paletteEnd > fileSize) return truncated(paletteEnd);
  if (offBits < paletteAt) return "the pixel data at offset " + std::to_string(offBits) + " overlaps the header";
  std::uint64_t pixelBytes = 0;
  if (compression == 0 || compression == 3)
    pixelBytes = ((static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bpp) + 31) / 32) * 4 *
                 static_cast<std::uint64_t>(rows);
  else
    pixelBytes = imageSize ? imageSize : 2;  // compressed: what the header says, else an end mark
  if (std::uint64_t(offBits) + pixelBytes > fileSize) return truncated(std::uint64_t(offBits) + pixelBytes);
  return {};
}

// The size a PNG, GIF or PBM/PGM/PPM header claims, read here because Qt
// reports no size at all for a header it finds too large, and the file then
// fails with a vague "damaged". {-1, -1} when the header cannot be read.
std::pair<std::int64_t, std::int64_t> ClaimedSize(const std::string& path, const QByteArray& format) {
  unsigned char h[512] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {-1, -1};
  const std::size_t got = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (format == "png" && got >= 24)
    return {(std::int64_t(h[16]) << 24) | (h[17] << 16) | (h[18] << 8) | h[19],
            (std::int64_t(h[20]) << 24) | (h[21] << 16) | (h[22] << 8) | h[23]};
  if (format == "gif" && got >= 10) return {U16At(h + 6), U16At(h + 8)};
  if ((format == "pbm" || format == "pgm" || format == "ppm") && got >= 2) {
    // "P4", then blanks and comments, then width and height in decimal.
    std::size_t i = 2;
    std::int64_t dims[2] = {-1, -1};
    for (auto& d : dims) {
      while (i < got && (std::isspace(h[i]) || h[i] == '#')) {
        if (h[i] == '#')
          while (i < got && h[i] != '\n') ++i;
        else
          ++i;
      }
      if (i >= got || !std::isdigit(h[i])) return {-1, -1};
      d = 0;
      while (i < got && std::isdigit(h[i]) && d < (std::int64_t(1) << 40)) d = d * 10 + (h[i++] - '0');
    }
    return {dims[0], dims[1]};
  }
  return {-1, -1};
}

// Exactly opaque black or exactly opaque white.
bool IsPaperOrInk(QRgb c) {
  if (qAlpha(c) != 255) return false;
  const QRgb rgb = c & 0xFFFFFF;
  return rgb == 0 || rgb == 0xFFFFFF;
}

// A bilevel picture: 1 bit per pixel (or a two-entry palette, as GIF files
// come in) whose colours are exactly black and white.
bool IsBlackAndWhite(const QImage& image) {
  if (image.depth() != 1 && !(image.format() == QImage::Format_Indexed8 && image.colorCount() <= 2))
    return false;
  const QList<QRgb> table = image.colorTable();
  if (table.isEmpty()) return false;
  for (QRgb c : table)
    if (!IsPaperOrInk(c)) return false;
  return true;
}

MonoBitmap ToMono(const QImage& source) {
  // In the LSB-first 1-bit layout byte k of a row holds pixels 8k .. 8k + 7
  // with the leftmost in bit 0, which is the engine's word layout read
  // little-endian; only the meaning of a set bit depends on the palette.
  QImage image = source.format() == QImage::Format_MonoLSB
                     ? source
                     : source.convertToFormat(QImage::Format_MonoLSB, source.colorTable());
  const QList<QRgb> table = image.colorTable();
  const bool oneIsBlack = table.size() > 1 && (table[1] & 0xFFFFFF) == 0;
  const bool zeroIsBlack = !table.isEmpty() && (table[0] & 0xFFFFFF) == 0;
  const int w = image.width(), h = image.height();
  MonoBitmap out(w, h);
  if (out.empty()) return out;
  const int bytesPerRow = (w + 7) / 8;
  const int words = out.wordsPerRow();
  const int rest = w & 63;
  const MonoBitmap::Word lastMask = rest ? (MonoBitmap::Word(1) << rest) - 1 : ~MonoBitmap::Word(0);
  for (int y = 0; y < h; ++y) {
    const uchar* src = image.constScanLine(y);
    MonoBitmap::Word* dst = out.row(y);
    for (int k = 0; k < words; ++k) {
      MonoBitmap::Word word = 0;
      for (int b = 0; b < 8; ++b) {
        const int byte = k * 8 + b;
        if (byte >= bytesPerRow) break;
        uchar v = src[byte];
        if (!oneIsBlack) v = zeroIsBlack ? uchar(~v) : uchar(0);
        word |= MonoBitmap::Word(v) << (8 * b);
      }
      dst[k] = word;
    }
    dst[words - 1] &= lastMask;
  }
  return out;
}

ColourBitmap ToColour(const QImage& source) {
  const int w = source.width(), h = source.height();
  ColourBitmap out(w, h);
  if (out.empty()) return out;
  if (source.hasAlphaChannel()) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
      const QRgb* s = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      Rgb* d = out.row(y);
      for (int x = 0; x < w; ++x) {
        const int a = qAlpha(s[x]);
        auto over = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        d[x] = MakeRgb(over(qRed(s[x])), over(qGreen(s[x])), over(qBlue(s[x])));
      }
    }
  } else {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
      const QRgb* s = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      Rgb* d = out.row(y);
      for (int x = 0; x < w; ++x) d[x] = s[x] & 0xFFFFFF;
    }
  }
  return out;
}

// Qt's decoders report trouble through its message handler (libpng prints
// "libpng error: ..." on stderr); while one picture is read those messages
// are kept for the error text instead. Reads on several threads at once
// would share the handler, so the messages are per thread.
thread_local std::string* tCapturedMessages = nullptr;

void CaptureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (!tCapturedMessages) return;
  if (!tCapturedMessages->empty()) *tCapturedMessages += "; ";
  *tCapturedMessages += message.toStdString();
}

class MessageCapture {
 public:
  MessageCapture() : previous_(qInstallMessageHandler(CaptureMessage)) { tCapturedMessages = &text; }
  ~MessageCapture() {
    tCapturedMessages = nullptr;
    qInstallMessageHandler(previous_);
  }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;
  std::string text;

 private:
  QtMessageHandler previous_;
};

std::atomic<int> gAllocationLimit{8192};

}  // namespace

void SetPictureAllocationLimit(int megabytes) { gAllocationLimit = megabytes; }

Picture QImageToPicture(const QImage& image) {
  if (image.isNull()) return Picture(MonoBitmap());
  if (IsBlackAndWhite(image)) return Picture(ToMono(image));
  return Picture(ToColour(image));
}

QImage PictureToQImage(const Picture& picture) {
  const int w = picture.width(), h = picture.height();
  if (w <= 0 || h <= 0) return QImage();
  if (picture.isMonochrome()) {
    QImage image(w, h, QImage::Format_MonoLSB);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    const MonoBitmap& m = picture.mono();
    const int bytesPerRow = (w + 7) / 8;
    for (int y = 0; y < h; ++y) {
      uchar* dst = image.scanLine(y);
      const MonoBitmap::Word* src = m.row(y);
      for (int byte = 0; byte < bytesPerRow; ++byte)
        dst[byte] = uchar(src[byte / 8] >> (8 * (byte % 8)));
    }
    return image;
  }
  QImage image(w, h, QImage::Format_RGB32);
  const ColourBitmap& c = picture.colour();
  for (int y = 0; y < h; ++y) {
    QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
    const Rgb* src = c.row(y);
    for (int x = 0; x < w; ++x) dst[x] = 0xFF000000u | (src[x] & 0xFFFFFF);
  }
  return image;
}

Picture LoadPicture(const std::string& path) {
  CheckReadable(path);
  MessageCapture messages;
  QFile file;
  if (!OpenByBytes(file, path, false))
    throw ZorError("Cannot read image file " + Quoted(path) + ": " + std::strerror(errno));
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format.isEmpty() || !SupportedFormat(format))
    throw ZorError("Cannot read image file " + Quoted(path) +
                   ": not a BMP, PNG, TIFF, PBM/PGM/PPM, JPEG or GIF picture");
  if (format.toLower() == "bmp") {
    const std::string why = CheckBmpHeader(path);
    if (!why.empty()) throw ZorError("Cannot read image file " + Quoted(path) + ": " + why);
  }
  const auto [claimedWidth, claimedHeight] = ClaimedSize(path, format.toLower());
  if (claimedWidth > kMaxPictureSide || claimedHeight > kMaxPictureSide ||
      claimedWidth * claimedHeight > kMaxPicturePixels)
    throw ZorError("Cannot read image file " + Quoted(path) + ": " + TooLargeText(claimedWidth, claimedHeight));
  const QSize size = reader.size();
  if (size.isValid()) {
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
        pixels > kMaxPicturePixels)
      throw ZorError("Cannot read image file " + Quoted(path) + ": " + TooLargeText(size.width(), size.height()));
  }
  // Qt's own guard (256 MB by default) would refuse a large colour scan
  // that the checks above allow.
  QImageReader::setAllocationLimit(gAllocationLimit);
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    std::string why = reader.errorString().toStdString();
    if (!messages.text.empty()) why += ": " + messages.text;
    throw ZorError("Cannot read image file " + Quoted(path) + ": the file is damaged (" + why + ")");
  }
  if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
    throw ZorError("Cannot read image file " + Quoted(path) + ": the picture is too large");
  return QImageToPicture(image);
}

void SavePictureBmp(const Picture& picture, const std::string& path) {
  const QImage image = PictureToQImage(picture);
  if (image.isNull())
    throw ZorError("Cannot write image file " + Quoted(path) + ": the picture is empty");
  QFile file;
  if (!OpenByBytes(file, path, true))
    throw ZorError("Cannot write image file " + Quoted(path) + ": " + std::strerror(errno));
  QImageWriter writer(&file, "bmp");
  if (!writer.write(image))
    throw ZorError("Cannot write image file " + Quoted(path) + ": " +
                   writer.errorString().toStdString());
}

}  // namespace zor

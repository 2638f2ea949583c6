#include "platform/qt/image_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <new>
#include <cerrno>

#include "engine/core/errors.h"
#include "engine/core/fd_file.h"
#include "platform/qt/picture_file_checks.h"

namespace zor {
namespace {

// Opened by the path's own bytes: a file name that is not UTF-8 (Latin-1,
// say) would not survive the trip through a QString.
// Empty when open, else why not.
std::string OpenForWriting(QFile& file, const std::string& path) {
  FdFile fd = FdFile::Open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!fd.isOpen()) return ErrnoText(fd.errorNumber());
  if (!file.open(fd.get(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
    return file.errorString().toStdString();
  fd.release();  // the QFile closes it now
  return {};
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

const char* FileKind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// Opens a picture for reading by the path's own bytes, refusing anything but
// a regular file before a read could block on it (a named pipe without a
// writer waits forever) or never end (a device). Fails with the system's
// reason, so "missing" and "no permission" are not reported as a bad format.
// Returns the file's size.
std::uint64_t OpenForReading(QFile& file, const std::string& path) {
  auto fail = [&path](const std::string& why) -> std::uint64_t {
    throw ZorError("Cannot open image file " + Quoted(path) + ": " + why);
  };
  // Non-blocking, or opening a named pipe would wait for its writer.
  FdFile fd = FdFile::Open(path, O_RDONLY | O_NONBLOCK);
  if (!fd.isOpen()) return fail(ErrnoText(fd.errorNumber()));
  const mode_t mode = fd.type();
  if (mode != S_IFREG) {
    const int err = errno;
    if (S_ISDIR(mode)) return fail("it is a directory");
    if (mode == 0) return fail(ErrnoText(err));
    return fail(std::string("it is ") + FileKind(mode) + ", not a regular file");
  }
  fd.makeBlocking();
  const std::int64_t size = fd.size();
  if (size < 0) return fail(ErrnoText(errno));
  if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return fail("it cannot be read");
  fd.release();  // the QFile closes it now
  return std::uint64_t(size);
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

// Rows converted at once: a page decoded at 16 bits a channel is turned
// into 32-bit rows a band at a time, so it is never held twice.
constexpr int kBandRows = 64;

ColourBitmap ToColour(const QImage& source) {
  const int w = source.width(), h = source.height();
  ColourBitmap out(w, h);
  if (out.empty()) return out;
  const bool alpha = source.hasAlphaChannel();
  const QImage::Format wanted = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  for (int top = 0; top < h; top += kBandRows) {
    const int rows = std::min(kBandRows, h - top);
    const bool ready = source.format() == wanted;
    const QImage band = ready ? source : source.copy(0, top, w, rows).convertToFormat(wanted);
    if (band.isNull()) throw std::bad_alloc();
    for (int y = 0; y < rows; ++y) {
      const QRgb* s = reinterpret_cast<const QRgb*>(band.constScanLine(ready ? top + y : y));
      Rgb* d = out.row(top + y);
      if (!alpha) {
        for (int x = 0; x < w; ++x) d[x] = s[x] & 0xFFFFFF;
        continue;
      }
      for (int x = 0; x < w; ++x) {
        const int a = qAlpha(s[x]);
        auto over = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        d[x] = MakeRgb(over(qRed(s[x])), over(qGreen(s[x])), over(qBlue(s[x])));
      }
    }
  }
  return out;
}

// Bits a pixel of the format the decoder gives the picture; a format not
// known before decoding counts as 32.
int DecodedDepth(QImage::Format format) {
  const int bits = format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel();
  return bits > 0 ? bits : 32;
}

// The bytes the decoder allocates for the picture, its rows padded to 32 bits.
std::int64_t DecodedBytes(QSize size, int bits) {
  return (std::int64_t(size.width()) * bits + 31) / 32 * 4 * size.height();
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

std::atomic<int> gAllocationLimit{kDefaultPictureAllocationLimit};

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
  QFile file;
  const std::uint64_t fileSize = OpenForReading(file, path);
  auto refuse = [&path](const std::string& why) {
    return ZorError("Cannot read image file " + Quoted(path) + ": " + why);
  };
  MessageCapture messages;
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format().toLower();
  if (format.isEmpty() || !SupportedFormat(format))
    throw refuse("not a BMP, PNG, TIFF, PBM/PGM/PPM, JPEG or GIF picture");
  FileBytes bytes(file.handle(), fileSize);
  std::string why;
  if (format == "bmp") why = CheckBmpHeader(bytes, kMaxPictureSide, kMaxPicturePixels);
  else if (format == "gif") why = CheckGifComplete(bytes);
  else if (format == "jpg" || format == "jpeg") why = CheckJpegComplete(bytes);
  if (!why.empty()) throw refuse(why);
  const auto [claimedWidth, claimedHeight] = ClaimedSize(bytes, format.toStdString());
  if (claimedWidth > kMaxPictureSide || claimedHeight > kMaxPictureSide ||
      claimedWidth * claimedHeight > kMaxPicturePixels)
    throw refuse(TooLargeText(claimedWidth, claimedHeight, kMaxPictureSide, kMaxPicturePixels));
  const QSize size = reader.size();
  if (size.isValid()) {
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
        pixels > kMaxPicturePixels)
      throw refuse(TooLargeText(size.width(), size.height(), kMaxPictureSide, kMaxPicturePixels));
    const int bits = DecodedDepth(reader.imageFormat());
    const std::int64_t need = DecodedBytes(size, bits);
    const std::int64_t budget = std::int64_t(gAllocationLimit) << 20;
    if (need > budget)
      throw refuse("the picture is too large to decode (" + std::to_string(size.width()) + " x " +
                   std::to_string(size.height()) + " pixels of " +
                   std::to_string(bits) + " bits need " +
                   std::to_string((need + (1 << 20) - 1) >> 20) + " MB, more than the " +
                   std::to_string(gAllocationLimit) + " MB allowed)");
  }
  // Qt's own guard, for what the header did not tell.
  QImageReader::setAllocationLimit(gAllocationLimit);
  const std::string sizeText = size.isValid() ? " of " + std::to_string(size.width()) + " x " +
                                                    std::to_string(size.height()) + " pixels"
                                              : "";
  try {
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
      std::string reason = reader.errorString().toStdString();
      if (!messages.text.empty()) reason += ": " + messages.text;
      throw refuse("the file is damaged (" + reason + ")");
    }
    if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide ||
        std::int64_t(image.width()) * image.height() > kMaxPicturePixels)
      throw refuse("the picture is too large");
    return QImageToPicture(image);
  } catch (const std::bad_alloc&) {
    throw refuse("there is not enough memory to open the picture" + sizeText);
  }
}

void SavePictureBmp(const Picture& picture, const std::string& path) {
  const QImage image = PictureToQImage(picture);
  if (image.isNull())
    throw ZorError("Cannot write image file " + Quoted(path) + ": the picture is empty");
  QFile file;
  if (const std::string why = OpenForWriting(file, path); !why.empty())
    throw ZorError("Cannot write image file " + Quoted(path) + ": " + why);
  QImageWriter writer(&file, "bmp");
  if (!writer.write(image))
    throw ZorError("Cannot write image file " + Quoted(path) + ": " +
                   writer.errorString().toStdString());
}

}  // namespace zor

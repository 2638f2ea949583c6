#include "platform/qt/image_io.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/errors.h"

namespace zor {
namespace {

QString LocalName(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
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

}  // namespace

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
  QImageReader reader(LocalName(path));
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format();
  if (format.isEmpty() || !SupportedFormat(format))
    throw ZorError("Cannot read image file " + Quoted(path) +
                   ": not a BMP, PNG, TIFF, PBM/PGM/PPM, JPEG or GIF picture");
  const QSize size = reader.size();
  if (size.isValid()) {
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
        pixels > kMaxPicturePixels)
      throw ZorError("Cannot read image file " + Quoted(path) + ": the picture is too large (" +
                     std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                     " pixels; at most " + std::to_string(kMaxPictureSide) + " a side and " +
                     std::to_string(kMaxPicturePixels) + " in all)");
  }
  // Qt's own guard (256 MB by default) would refuse a large colour scan
  // that the checks above allow; the checks above are the limit.
  QImageReader::setAllocationLimit(8192);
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
  QImageWriter writer(LocalName(path), "bmp");
  if (!writer.write(image))
    throw ZorError("Cannot write image file " + Quoted(path) + ": " +
                   writer.errorString().toStdString());
}

}  // namespace zor

#include "gui/scan/tool_cursors.h"

#include <array>
#include <optional>

#include <QBitmap>
#include <QString>

// The resources are linked into a static library: make sure they are
// registered even when nothing else of the file is referenced.
inline void InitScanResources() { Q_INIT_RESOURCE(scan); }

namespace zor {

namespace {

constexpr std::array<TToolCursorInfo, 6> kCursors = {{
    {"WANDCURS", QPoint(3, 3)},
    {"TURNCURS", QPoint(9, 7)},
    {"POLYCURS", QPoint(8, 7)},
    {"RECTCURS", QPoint(7, 4)},
    {"RUBCURS", QPoint(8, 19)},
    {"FILTERCURS", QPoint(6, 16)},
}};

std::array<std::optional<QCursor>, 6>& Table() {
  static std::array<std::optional<QCursor>, 6> table;
  return table;
}

}  // namespace

const TToolCursorInfo* ToolCursorInfo(int n) {
  if (n < 1 || n > int(kCursors.size())) return nullptr;
  return &kCursors[std::size_t(n - 1)];
}

void RegisterToolCursors() {
  auto& table = Table();
  if (table[0]) return;
  InitScanResources();
  for (std::size_t i = 0; i < kCursors.size(); ++i) {
    const QString base = QStringLiteral(":/cursors/") + QString::fromLatin1(kCursors[i].resource).toLower();
    const QBitmap shape(base + QStringLiteral(".xbm"));
    const QBitmap mask(base + QStringLiteral("_mask.xbm"));
    if (shape.isNull() || mask.isNull())
      table[i] = QCursor(Qt::ArrowCursor);  // a broken build still works
    else
      table[i] = QCursor(shape, mask, kCursors[i].hotSpot.x(), kCursors[i].hotSpot.y());
  }
}

QCursor CursorByNumber(int n) {
  if (!ToolCursorInfo(n)) return QCursor(Qt::ArrowCursor);
  RegisterToolCursors();
  return *Table()[std::size_t(n - 1)];
}

int ToolCursorNumber(int tool) {
  switch (tool) {
    case 0: return 1;  // wand
    case 1: return 3;  // polygon
    case 2: return 4;  // rectangle
    case 3: return 5;  // eraser
    case 4: return 6;  // filter
    case 5: return 2;  // turn
    default: return 0;
  }
}

}  // namespace zor

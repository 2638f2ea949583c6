// Where a font's picture and a foundry's text picture lie in a database.
#include <optional>

#include "engine/app/text_numbers.h"
#include "engine/app/text_table.h"
#include "engine/database/database.h"
#include "engine/database/database_layout.h"

namespace zor {

namespace {

// A code or picture name taken from a catalogue or table becomes a folder or
// file name: it must stay one component inside the data directory.
std::optional<std::string> SafeComponent(const std::string& raw) {
  const std::string name = WithoutTrailingBlanks(raw);
  std::size_t first = 0;
  while (first < name.size() && name[first] == ' ') ++first;
  const std::string bare = name.substr(first);
  if (bare.empty() || bare == "." || bare == "..") return std::nullopt;
  if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return std::nullopt;
  return name;
}

}  // namespace

std::optional<PicturePlace> PicturePlaceOf(const TFontEntry& entry) {
  const auto code = SafeComponent(entry.Code);
  if (!code || entry.PictureNumber < 0 || entry.PictureNumber > 32767) return std::nullopt;
  std::string digits = std::to_string(entry.PictureNumber);
  digits.insert(0, 5 - digits.size(), '0');
  if (entry.Style == '1' || entry.Style == '2' || entry.Style == '3') {
    const int v = (digits[0] - '0') + StylePictureOffset(entry.Style);
    digits[0] = "0123456789ABCDEF"[v];
  }
  return PicturePlace{std::string(kPictureFolderName) + "/" + *code, *code + digits + ".BMP"};
}

std::string TDatabase::PictureFileName(const TFontEntry& entry) const {
  const auto place = PicturePlaceOf(entry);
  return place ? ResolvePath(dir_, place->folder + "/" + place->file) : std::string();
}

std::string TDatabase::TextPictureFileName(const std::string& name, const TextTable& texts) const {
  const auto safe = SafeComponent(name);
  if (!safe) return {};
  const auto language = SafeComponent(texts.Text(text::kLanguage));
  if (language) {
    const std::string p = ResolvePath(dir_, std::string(kTextFolderName) + "/" + *language + "/" + *safe + ".BMP");
    if (FileExists(p)) return p;
  }
  const std::string p = ResolvePath(dir_, std::string(kTextFolderName) + "/" + *safe + ".BMP");
  return FileExists(p) ? p : std::string();
}

std::string TDatabase::TextPictureFileName(const std::string& name) const {
  return TextPictureFileName(name, TextTable::Builtin());
}

}  // namespace zor

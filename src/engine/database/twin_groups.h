#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zor {

class TDatabase;

// Groups of fonts that are one design under several names, kept beside the
// catalogue in TWINS.TXT. The generator writes the file whenever a database
// is built or grows; a database without it (made before, or by hand) has no
// groups. Font numbers are catalogue record numbers.
//
// The file is text, one group a line, fields separated by blanks, lines
// ending in LF (a CR before it is ignored); "#" starts a comment:
//   # any comment
//   fonts 558                    the catalogue's font count when computed
//   threshold 0.0200             the greatest mean difference of a twin link
//   twins 12 40 311  # names     fonts of the same design (patterns nearly equal)
//   sizes 100 101 102  # names   optical sizes of one family (LM Roman 10, 12, 17)
// Readers ignore lines of other keywords (later additions), lines that do
// not parse, numbers that are no font of the catalogue, and groups left
// with fewer than two fonts.
enum class TwinKind { SameDesign, OpticalSizes };

struct TwinGroup {
  TwinKind kind = TwinKind::SameDesign;
  std::vector<std::int32_t> fonts;  // ascending, at least two
  friend bool operator==(const TwinGroup&, const TwinGroup&) = default;
};

inline constexpr const char* kTwinsFileName = "TWINS.TXT";

// The groups of one database, for the views that name a font's twins.
class TTwinGroups {
 public:
  TTwinGroups() = default;
  // fontCount bounds the font numbers kept (fonts beyond it are dropped).
  TTwinGroups(std::vector<TwinGroup> groups, std::int32_t fontCount);

  // TWINS.TXT of db (found whatever its case) read against its catalogue;
  // no groups when it is missing or cannot be read.
  static TTwinGroups Load(const TDatabase& db);

  const std::vector<TwinGroup>& Groups() const { return groups_; }
  bool Empty() const { return groups_.empty(); }

  // The other fonts of the font's same-design group, ascending; empty when
  // it has no twin.
  std::vector<std::int32_t> Twins(std::int32_t font) const;
  // The other optical sizes of the font's family, ascending.
  std::vector<std::int32_t> OpticalSizes(std::int32_t font) const;
  // The index in Groups() of the font's group of that kind, or -1: an
  // identifier shared by every font of the group (for JSON and the like).
  int GroupOf(std::int32_t font, TwinKind kind) const;

 private:
  std::vector<TwinGroup> groups_;
  std::vector<int> design_, sizes_;  // group index by font, -1 for none
};

// The file's text for the groups; names (by font number, may be empty)
// are written as comments after each group, fontCount and threshold as
// the header.
std::string FormatTwinGroups(const std::vector<TwinGroup>& groups, const std::vector<std::string>& names,
                             std::int32_t fontCount, double threshold);
// The groups of the text, as readers take them (see above); fonts at or
// beyond fontCount are dropped.
std::vector<TwinGroup> ParseTwinGroups(const std::string& text, std::int32_t fontCount);

}  // namespace zor

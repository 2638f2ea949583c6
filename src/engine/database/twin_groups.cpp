/*
 * Reads, writes and indexes groups of related fonts. Load reads a regular file of bounded size,
 * ParseTwinGroups turns its lines into sorted groups, and the constructor settles overlaps and
 * fills one array per kind that maps a font to its group. GroupOf is then a bounds check and an
 * array read, and Twins and OpticalSizes build their lists on it. FormatTwinGroups writes the text
 * form that ParseTwinGroups reads.
 */
#include "engine/database/twin_groups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>

#include "engine/database/database.h"
#include "engine/core/fd_file.h"

namespace zor {

namespace {

// A twins file is a few lines a group; anything far larger is no twins file.
constexpr std::size_t kMaxFileBytes = 64u << 20;

bool ReadSmallRegularFile(const std::string& path, std::string& text) {
  // O_NONBLOCK: a FIFO under the file's name must not hang a reader.
  const FdFile file = FdFile::Open(path, O_RDONLY | O_NONBLOCK);
  if (!file.isOpen() || file.type() != S_IFREG) return false;
  const std::int64_t size = file.size();
  if (size < 0 || std::uint64_t(size) > kMaxFileBytes) return false;
  text.resize(std::size_t(size));
  // The file may shrink between the size query and the read, so the text is cut to the bytes that
  // arrived.
  text.resize(file.readAt(text.data(), text.size(), 0));
  return true;
}

bool ParseNumber(const std::string& word, std::int32_t& out) {
  // Ten digits reach at most 9999999999, which long long holds, so v cannot overflow before the
  // range test. 2147483647 passes and 2147483648 is refused.
  if (word.empty() || word.size() > 10) return false;
  long long v = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > 0x7fffffff) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace

// Earlier groups win. Within one kind, {1, 2, 3}, {3, 4} and {4, 5} end as {1, 2, 3} and {4, 5}:
// font 3 is taken, so the second group has only 4 left and is dropped, which leaves 4 free for the
// third.
TTwinGroups::TTwinGroups(std::vector<TwinGroup> groups, std::int32_t fontCount) {
  const std::size_t n = std::size_t(std::max<std::int32_t>(0, fontCount));
  design_.assign(n, -1);
  sizes_.assign(n, -1);
  for (TwinGroup& g : groups) {
    std::vector<int>& index = g.kind == TwinKind::SameDesign ? design_ : sizes_;
    // A font is in one group of a kind: later groups do not take it again.
    std::vector<std::int32_t> kept;
    for (std::int32_t f : g.fonts)
      if (f >= 0 && std::size_t(f) < n && index[std::size_t(f)] < 0 &&
          std::find(kept.begin(), kept.end(), f) == kept.end())
        kept.push_back(f);
    if (kept.size() < 2) continue;
    std::sort(kept.begin(), kept.end());
    // groups_.size() is read before the push below, so it is the index this group is about to get.
    for (std::int32_t f : kept) index[std::size_t(f)] = static_cast<int>(groups_.size());
    groups_.push_back({g.kind, std::move(kept)});
  }
}

TTwinGroups TTwinGroups::Load(const TDatabase& db) {
  std::string text;
  if (!ReadSmallRegularFile(ResolvePath(db.DataDirectory(), kTwinsFileName), text)) return {};
  const std::int32_t count = db.FontCount();
  return TTwinGroups(ParseTwinGroups(text, count), count);
}

int TTwinGroups::GroupOf(std::int32_t font, TwinKind kind) const {
  const std::vector<int>& index = kind == TwinKind::SameDesign ? design_ : sizes_;
  if (font < 0 || std::size_t(font) >= index.size()) return -1;
  return index[std::size_t(font)];
}

std::vector<std::int32_t> TTwinGroups::Twins(std::int32_t font) const {
  std::vector<std::int32_t> others;
  const int g = GroupOf(font, TwinKind::SameDesign);
  if (g >= 0)
    for (std::int32_t f : groups_[std::size_t(g)].fonts)
      if (f != font) others.push_back(f);
  return others;
}

std::vector<std::int32_t> TTwinGroups::OpticalSizes(std::int32_t font) const {
  std::vector<std::int32_t> others;
  const int g = GroupOf(font, TwinKind::OpticalSizes);
  if (g >= 0)
    for (std::int32_t f : groups_[std::size_t(g)].fonts)
      if (f != font) others.push_back(f);
  return others;
}

std::string FormatTwinGroups(const std::vector<TwinGroup>& groups, const std::vector<std::string>& names,
                             std::int32_t fontCount, double threshold) {
  std::string text =
      "# Fonts of one design under several names, by catalogue font number.\n"
      "# twins: patterns nearly the same; sizes: optical sizes of one family.\n";
  text.append("fonts ").append(std::to_string(fontCount)).append("\n");
  char number[32];
  std::snprintf(number, sizeof number, "%.4f", threshold);
  text += std::string("threshold ") + number + "\n";
  for (const TwinGroup& g : groups) {
    std::string line = g.kind == TwinKind::SameDesign ? "twins" : "sizes";
    std::string comment;
    for (std::int32_t f : g.fonts) {
      line.append(" ").append(std::to_string(f));
      if (f >= 0 && std::size_t(f) < names.size()) {
        // A name cannot end the comment early or start a line of its own.
        std::string name = names[std::size_t(f)];
        std::replace_if(name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r' || c == '|'; }, ' ');
        comment.append(comment.empty() ? "  # " : " | ").append(name);
      }
    }
    text += line + comment + "\n";
  }
  return text;
}

std::vector<TwinGroup> ParseTwinGroups(const std::string& text, std::int32_t fontCount) {
  std::vector<TwinGroup> groups;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Without a "#", find returns npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword)) continue;
    TwinGroup g;
    if (keyword == "twins")
      g.kind = TwinKind::SameDesign;
    else if (keyword == "sizes")
      g.kind = TwinKind::OpticalSizes;
    else
      continue;
    bool ok = true;
    std::string word;
    // A word that is no number ends the loop and drops the whole line, while a number at or beyond
    // fontCount is left out alone. With fontCount 50, "twins 12 40 311" gives {12, 40}, and "twins
    // 12 x 40" gives nothing.
    while (ok && words >> word) {
      std::int32_t f = 0;
      ok = ParseNumber(word, f);
      if (ok && f < fontCount) g.fonts.push_back(f);
    }
    std::sort(g.fonts.begin(), g.fonts.end());
    g.fonts.erase(std::unique(g.fonts.begin(), g.fonts.end()), g.fonts.end());
    // The size is tested after duplicates are gone, so "twins 12 12" holds one font and makes no
    // group.
    if (ok && g.fonts.size() >= 2) groups.push_back(std::move(g));
  }
  return groups;
}

}  // namespace zor

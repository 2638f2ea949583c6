/*
 * Gives foundries three-character codes and keeps the ones a database adds in a text file. Load
 * parses that file and sets its rows against the text table, after which taken_ holds the codes of
 * both and any reserved later. CodeFor and AddOverflowCode look a name up, rank codes with
 * FoundryCodeCandidates and let Add register the first free one. New rows stay in memory until
 * Save writes the whole list under the database's write lock. UseFoundriesOf passes the surviving
 * rows to the process-wide look-ups.
 */
#include "engine/database/foundry_registry.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "engine/app/text_table.h"
#include "engine/core/ascii.h"
#include "engine/core/atomic_file.h"
#include "engine/core/errors.h"
#include "engine/core/fd_file.h"
#include "engine/database/font_entry.h"
#include "engine/database/resolve_path.h"
#include "engine/database/write_lock.h"

namespace zor {

namespace {

// A few thousand foundries of a few dozen bytes: anything far larger is no
// foundries file.
constexpr std::int64_t kMaxFileBytes = 16 << 20;
// Bounds the work for long names: 24 letters give at most 23 * 22 / 2 = 253 letter pairs and 23 *
// 8 = 184 letter-digit codes, and each is searched for among those already listed.
constexpr std::size_t kMaxLetters = 24;
constexpr std::string_view kCodeCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool IsCodeCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsCode(std::string_view code) {
  return code.size() == 3 && std::all_of(code.begin(), code.end(), IsCodeCharacter);
}

bool IsStopWord(const std::string& w) {
  static const char* const kWords[] = {"THE", "AND", "OF",   "BY",      "FOR",          "A",   "AN",
                                       "INC", "LTD", "LLC", "GMBH",    "CO",           "CORP",
                                       "PROJECT", "AUTHORS", "CONTRIBUTORS"};
  return std::any_of(std::begin(kWords), std::end(kWords), [&](const char* s) { return w == s; });
}

// The name's words in capitals, of their ASCII letters and digits only.
std::vector<std::string> CodeWords(const std::string& name) {
  // The last element is the word being filled. A separator opens a new one only when that word has
  // content, so runs of separators leave no empty words: "A-B  Type" gives A, B, TYPE. Bytes from
  // 0x80 up neither add nor split, so "Müller" in UTF-8 gives MLLER.
  std::vector<std::string> words(1);
  for (char c : name) {
    const char u = AsciiUpper(c);
    if (IsCodeCharacter(u)) {
      words.back() += u;
    } else if (static_cast<unsigned char>(c) < 0x80 && !words.back().empty()) {
      words.emplace_back();
    }
  }
  // A trailing separator, or a name without ASCII letters and digits, leaves an empty last word;
  // the latter name ends with no words at all.
  if (words.back().empty()) words.pop_back();
  return words;
}

std::string TrimmedCode(const std::string& code) { return WithoutTrailingBlanks(AsciiUpper(code)); }

}  // namespace

std::vector<FoundryRow> ParseFoundryRows(std::string_view text) {
  std::vector<FoundryRow> rows;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without LF has end == npos; the rest is then taken whole and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Five is the code, the tab and at least one character of name. The size is tested first
    // because line[3] is read next.
    if (line.size() < 5 || line[3] != '\t' || !IsCode(line.substr(0, 3))) continue;
    const std::string_view name = line.substr(4);
    if (name.find_first_not_of(" \t") == std::string_view::npos) continue;
    rows.push_back({std::string(line.substr(0, 3)), std::string(name)});
  }
  return rows;
}

std::string FormatFoundryRows(const std::vector<FoundryRow>& rows) {
  std::string text = "# Foundry codes given by the generator: code, tab, name\n";
  for (const FoundryRow& r : rows) text += r.code + "\t" + r.name + "\n";
  return text;
}

std::vector<FoundryRow> LoadFoundryRows(const std::string& dir) {
  // O_NONBLOCK: a FIFO under the file's name must not hang a reader.
  FdFile file = FdFile::Open(ResolvePath(dir, kFoundriesFileName), O_RDONLY | O_NONBLOCK);
  // A file of exactly the limit is still read. Every refusal gives no rows, the same as a missing
  // file.
  if (!file.isOpen() || file.type() != S_IFREG || file.size() > kMaxFileBytes) return {};
  std::string text;
  if (!file.readAll(text)) return {};
  return ParseFoundryRows(text);
}

// Goes through the registry, not LoadFoundryRows alone, so that rows clashing with the table or
// with an earlier row are dropped before the look-ups see them.
void UseFoundriesOf(const std::string& dir) {
  UseDatabaseFoundries(TFoundryRegistry::Load(dir, TextTable::Builtin()).Rows());
}

std::vector<std::string> FoundryCodeCandidates(const std::string& name) {
  std::vector<std::string> words = CodeWords(name);
  std::vector<std::string> significant;
  std::copy_if(words.begin(), words.end(), std::back_inserter(significant),
               [](const std::string& w) { return !IsStopWord(w); });
  // A name made of stop words alone still needs a code, so all its words count: "The Co" gives
  // TCO, THC, THE first.
  if (significant.empty()) significant = words;
  std::vector<std::string> out;
  const auto add = [&](std::string code) {
    // Words may be shorter than the pieces asked of them, which makes a code too short; such codes
    // are dropped. A repeated code keeps its first, better place.
    if (code.size() == 3 && std::find(out.begin(), out.end(), code) == out.end()) out.push_back(std::move(code));
  };
  if (significant.empty()) return out;
  const std::vector<std::string>& w = significant;
  // "Blue Type Works" gives BTW here, then BTY and BLT from its first two words, then BLU from the
  // first alone.
  if (w.size() >= 3) add(std::string{w[0][0], w[1][0], w[2][0]});
  if (w.size() >= 2) {
    add(w[0].substr(0, 1) + w[1].substr(0, 2));
    add(w[0].substr(0, 2) + w[1].substr(0, 1));
  }
  add(w[0].substr(0, 3));
  std::string letters;
  for (const std::string& word : w) letters += word;
  if (letters.size() > kMaxLetters) letters.resize(kMaxLetters);
  // For the letters ABEEZEE the pairs give ABE, ABZ, AEE and so on; the digit codes after them run
  // AB2 to AB9, then AE2 onwards.
  for (std::size_t i = 1; i < letters.size(); ++i)
    for (std::size_t j = i + 1; j < letters.size(); ++j) add(std::string{letters[0], letters[i], letters[j]});
  for (std::size_t i = 1; i < letters.size(); ++i)
    for (char d = '2'; d <= '9'; ++d) add(std::string{letters[0], letters[i], d});
  return out;
}

TFoundryRegistry::TFoundryRegistry(const std::vector<FoundryRow>& rows, const TextTable& texts)
    : table_(FoundryTableRows(texts)) {
  // The table's codes go in first, so a file row with one of them fails the insert below, as does
  // a second row with the same code. Dropped rows are not kept anywhere: the next Save writes the
  // file without them.
  for (const FoundryRow& r : table_) taken_.insert(r.code);
  for (const FoundryRow& r : rows)
    if (IsCode(r.code) && !r.name.empty() && taken_.insert(r.code).second) rows_.push_back(r);
}

TFoundryRegistry TFoundryRegistry::Load(const std::string& dir, const TextTable& texts) {
  return TFoundryRegistry(LoadFoundryRows(dir), texts);
}

// The code is kept in capitals without trailing blanks, the form Add tests. It blocks later codes
// only, gets no name and is not written by Save, so reserve before asking for new codes.
void TFoundryRegistry::Reserve(const std::string& code) {
  const std::string c = TrimmedCode(code);
  if (!c.empty()) taken_.insert(c);
}

bool TFoundryRegistry::Taken(const std::string& code) const { return taken_.count(TrimmedCode(code)) != 0; }

std::string TFoundryRegistry::CodeFor(const std::string& maker) {
  if (maker.find_first_not_of(" \t") == std::string::npos) return {};
  // The table is searched before the rows, and rows in their order, so a name with several codes
  // yields its own code and not an overflow code.
  for (const std::vector<FoundryRow>* rows : {&table_, &rows_})
    for (const FoundryRow& r : *rows)
      if (EqualsIgnoringAsciiCase(r.name, maker)) return r.code;
  return Add(maker, FoundryCodeCandidates(maker));
}

// For ABE this tries AB2 to AB9 first, then the candidates of the name, then whatever is free. The
// new row repeats the name exactly, which is what lets CodesOf group the codes.
std::string TFoundryRegistry::AddOverflowCode(const std::string& code) {
  const std::string own = TrimmedCode(code);
  const std::string name = NameOf(own);
  if (name.empty()) return {};
  std::vector<std::string> preferred;
  if (own.size() >= 2)
    for (char d = '2'; d <= '9'; ++d) preferred.push_back(own.substr(0, 2) + d);
  for (std::string& c : FoundryCodeCandidates(name)) preferred.push_back(std::move(c));
  return Add(name, preferred);
}

std::string TFoundryRegistry::Add(const std::string& name, const std::vector<std::string>& preferred) {
  std::string code;
  // Preferred codes are checked for form too, since AddOverflowCode builds some from the first two
  // characters of a code that may come from the table.
  for (const std::string& c : preferred)
    if (IsCode(c) && !taken_.count(c)) {
      code = c;
      break;
    }
  // Tries all 36 * 36 * 36 = 46656 codes from AAA, letters before digits. Testing code.empty()
  // first keeps the first free code and skips the set look-up after it is found.
  for (char a : kCodeCharacters)
    for (char b : kCodeCharacters)
      for (char c : kCodeCharacters)
        if (code.empty() && !taken_.count(std::string{a, b, c})) code = std::string{a, b, c};
  // With no code left nothing is registered and changed_ stays as it was.
  if (code.empty()) return {};
  taken_.insert(code);
  rows_.push_back({code, name});
  changed_ = true;
  return code;
}

std::string TFoundryRegistry::NameOf(const std::string& code) const {
  const std::string c = TrimmedCode(code);
  for (const std::vector<FoundryRow>* rows : {&table_, &rows_})
    for (const FoundryRow& r : *rows)
      if (r.code == c) return r.name;
  return {};
}

// Table codes come before row codes, so the front is the foundry's own code; OwnCode relies on
// this order. An unknown code comes back trimmed and in capitals, not as given.
std::vector<std::string> TFoundryRegistry::CodesOf(const std::string& code) const {
  const std::string c = TrimmedCode(code);
  const std::string name = NameOf(c);
  if (name.empty()) return {c};
  std::vector<std::string> codes;
  for (const std::vector<FoundryRow>* rows : {&table_, &rows_})
    for (const FoundryRow& r : *rows)
      if (EqualsIgnoringAsciiCase(r.name, name) && std::find(codes.begin(), codes.end(), r.code) == codes.end())
        codes.push_back(r.code);
  return codes;
}

std::string TFoundryRegistry::OwnCode(const std::string& code) const {
  std::string c = code;
  while (!c.empty() && c.back() == ' ') c.pop_back();
  // Only the rows are searched, so a table code returns unchanged, blanks included. With rows ABE
  // and AB2 of one name, "AB2 " gives ABE. Case is not folded here: "ab2" matches no row and comes
  // back as given.
  const bool overflow = std::any_of(rows_.begin(), rows_.end(), [&](const FoundryRow& r) { return r.code == c; });
  return overflow ? CodesOf(c).front() : code;
}

// The lock is checked before anything is written. Rows are written in full, old and new, replacing
// the file.
void TFoundryRegistry::Save(const std::string& dir, const TDatabaseWriteLock& held) {
  if (!held.Covers(dir)) throw std::invalid_argument("the foundries of " + dir + " are written without its write lock");
  const std::string path = ResolvePath(dir, kFoundriesFileName);
  const FileResult written = WriteFileAtomically(path, FormatFoundryRows(rows_));
  if (!written) throw ZorError("Cannot write the foundry codes " + path + ": " + written.error());
  // Reached only after a successful write, so after a failure Changed() still reports the unsaved
  // rows.
  changed_ = false;
}

}  // namespace zor

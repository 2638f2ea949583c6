#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/database/foundries.h"

namespace zor {

class TextTable;
class TDatabaseWriteLock;

// The foundry codes a database's builds gave beyond the text table's code
// table, kept in FOUNDRIES.TXT beside the catalogue (found whatever its
// case). A database without the file knows the table's foundries only.
//
// The file is UTF-8 text, one foundry a line, lines ending in LF (a CR
// before it is ignored); "#" starts a comment line:
//   # any comment
//   ABE<TAB>The ABeeZee Project Authors
// The code is three characters of A-Z and 0-9, the name the rest of the
// line (not empty). Readers skip lines that do not parse, codes of the text
// table and codes met before (the first row of a code wins).
//
// Several rows may carry one name: the first code of a name (the table's,
// when the table knows the name) is the foundry's own, the later ones its
// overflow codes, taken when the codes before have used up their picture
// numbers (see picture_numbering.h).
inline constexpr const char* kFoundriesFileName = "FOUNDRIES.TXT";

// The rows of a file's text, as readers take them (see above); table codes
// are not skipped here.
std::vector<FoundryRow> ParseFoundryRows(std::string_view text);
// The file's text for the rows.
std::string FormatFoundryRows(const std::vector<FoundryRow>& rows);
// The rows of dir's FOUNDRIES.TXT; none when it is missing or unreadable.
std::vector<FoundryRow> LoadFoundryRows(const std::string& dir);
// UseDatabaseFoundries with dir's rows: for where a database is opened.
void UseFoundriesOf(const std::string& dir);

// The codes of one database for a build: the text table's and the file's,
// and new ones for makers met for the first time. Codes are given in the
// order of the calls, so the same makers in the same order give the same
// codes on every machine.
class TFoundryRegistry {
 public:
  TFoundryRegistry() = default;
  // The file's rows against texts' code table: rows clashing with it or
  // with an earlier row are dropped.
  TFoundryRegistry(const std::vector<FoundryRow>& rows, const TextTable& texts);
  static TFoundryRegistry Load(const std::string& dir, const TextTable& texts);

  // A code used otherwise (in the catalogue, by a fixed rule) that no new
  // foundry may get.
  void Reserve(const std::string& code);
  bool Taken(const std::string& code) const;

  // The code of the maker (name compared without regard to ASCII case): the
  // table's, else its first row's, else a new row with a code derived from
  // the name. Empty when the name is empty or no code is left.
  std::string CodeFor(const std::string& maker);
  // A new overflow code for code's foundry, registered with its name; empty
  // when code has no name or no code is left.
  std::string AddOverflowCode(const std::string& code);

  // The name of code: the table's, else the rows'; empty when unknown.
  std::string NameOf(const std::string& code) const;
  // The foundry's own code and then its overflow codes, in order; just
  // code when it has no name.
  std::vector<std::string> CodesOf(const std::string& code) const;

  // The foundry's own code when code (trailing blanks aside) is one of its
  // overflow codes; else code as given.
  std::string OwnCode(const std::string& code) const;

  // The file's rows, new ones at the end.
  const std::vector<FoundryRow>& Rows() const { return rows_; }
  // True when rows were added since loading.
  bool Changed() const { return changed_; }
  // Writes the rows to dir's FOUNDRIES.TXT atomically; held must be the
  // database's write lock (else std::invalid_argument). Throws ZorError
  // naming the file when it cannot be written.
  void Save(const std::string& dir, const TDatabaseWriteLock& held);

 private:
  std::string Add(const std::string& name, const std::vector<std::string>& preferred);

  std::vector<FoundryRow> table_;
  std::vector<FoundryRow> rows_;
  std::set<std::string> taken_;
  bool changed_ = false;
};

// The codes a new foundry of that name prefers, best first: initials of
// its words (leaving out "The", "Inc" and the like), the first letters of
// its first word, its first letter with two later ones in order, then with
// one and a digit. When all are taken it gets the first free code of all
// in A-Z, 0-9 order, so one is given while any is free.
std::vector<std::string> FoundryCodeCandidates(const std::string& name);

}  // namespace zor

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/database/pattern_file.h"

namespace zor {

class TDatabase;

// Checks a command or window makes before it trusts a database, so that a
// database it cannot use is reported instead of giving an empty answer. The
// readers themselves keep treating a missing file as no records.

// The number of fonts in the catalogue FONTLIST.IDX, 0 when it is empty.
// Throws ZorError naming the file when it is missing, not a regular file
// or cannot be opened.
std::int32_t RequireCatalogue(const TDatabase& db);
// As RequireCatalogue, and an empty catalogue is an error too
// (EmptyCatalogueMessage): for operations that need fonts.
std::int32_t RequireFonts(const TDatabase& db);
// "The catalogue <path> holds no fonts".
std::string EmptyCatalogueMessage(const TDatabase& db);

enum class PatternFileState {
  Usable,      // holds records of its form
  Missing,     // no file of that name
  Unreadable,  // present but cannot be opened
  Empty,       // no whole record
  NotRegular,  // a folder, FIFO or device of the file's name
  WrongForm,   // its first records are not of the form its name says
};

// What readers would find for one character (the file PatternFileToRead
// chooses).
struct PatternFileReport {
  int ch = -1;  // character index
  std::string path;
  PatternForm form = PatternForm::Counts;
  PatternFileState state = PatternFileState::Missing;
  std::size_t records = 0;  // whole records
  std::string detail;       // the cause, for every state but Usable
};

// The state of character index ch's pattern file. The form is checked on
// the first records only (kFormCheckRecords), so the check stays cheap on a
// large database: values-form cells must be -1 or fractions in [0, 1]
// (positive ones not below 1/65536, as no cell has that many sample
// points); counts-form cells must not be negative.
constexpr std::size_t kFormCheckRecords = 64;
PatternFileReport CheckPatternFile(const TDatabase& db, int ch);

// True for the states that make the file unusable rather than just absent
// or empty: NotRegular and WrongForm.
bool IsRefused(const PatternFileReport& report);
// For Missing, Unreadable and Empty: "no patterns for 'e' in this database
// (<path> is missing)"; for a refused file the refusal ("The pattern file
// <path> is not in the values form: ..."); empty for a usable file.
std::string PatternFileMessage(const PatternFileReport& report);

// For the characters a run will search (indices): throws ZorError with the
// message of the first refused file, and returns the warnings of the
// characters that have no patterns, in the order given.
std::vector<std::string> RequireUsablePatternFiles(const TDatabase& db, const std::vector<int>& chars);

}  // namespace zor

// The pattern files of a database: their names, one record written, and
// which file readers take for a character.
#include <fcntl.h>
#include <sys/stat.h>

#include "engine/core/atomic_file.h"
#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "engine/database/database_file.h"
#include "engine/database/database_layout.h"

namespace zor {

// A letter outside the character set gives an empty name, which callers must test for. Index 5 in
// the counts form gives the file "c5" in the pattern folder.
std::string TDatabase::PatternFileName(char letter, PatternForm form) const {
  const int index = CharIndex(letter);
  if (index < 0) return {};
  return ResolvePath(dir_, std::string(kPatternFolderName) + "/" + PatternFormLetter(form) + std::to_string(index));
}

// Writes one record at number font of the letter's file. False means that nothing could be written
// or the write did not succeed; the directory syncs do not affect the result.
bool TDatabase::WritePatternRecord(const PatternRecord& record, std::int32_t font, char letter, PatternForm form) {
  const std::string path = PatternFileName(letter, form);
  if (path.empty() || font < 0) return false;
  // The pattern folder of a database made by hand may be missing.
  const std::string folder = path.substr(0, path.rfind('/'));
  // Usually the folder exists and mkdir fails, which is ignored. Only a new folder needs its
  // parent synced, so that its entry survives a crash.
  if (::mkdir(folder.c_str(), 0755) == 0) SyncDirectory(FolderOrCurrent(dir_));
  // A linked pattern folder would lead the write out of the database.
  if (!SymbolicLinkRefusal(folder).empty()) return false;

  // Asked before the open, which may create the file; afterwards a new file could not be told from
  // an old one, and only a new one needs its folder synced.
  const bool existed = FileExists(path);
  FdFile file = OpenDatabaseFileForWriting(path, true);
  if (!file.isOpen()) return false;
  if (!WritePatternRecordsAt(file, record.data(), 1, font, form)) return false;
  if (!existed) SyncDirectory(folder);
  return true;
}

int TDatabase::WriteFontRecords(const std::array<PatternRecord, kCharCount>& records, std::int32_t font,
                                PatternForm form) {
  TPatternRecordWriter writer(*this, form);
  return writer.Write(records, font);
}

// The values file wins wherever it exists, even beside a counts file. The counts name is returned
// without a check, so a character with neither file shows up as a failed open in the caller.
PatternFileChoice TDatabase::PatternFileToRead(int ch) const {
  if (ch < 0 || ch >= kCharCount) return {};
  const char letter = IndexChar(ch);
  std::string values = PatternFileName(letter, PatternForm::Values);
  if (FileExists(values)) return {std::move(values), PatternForm::Values};
  return {PatternFileName(letter, PatternForm::Counts), PatternForm::Counts};
}

PatternFile TDatabase::OpenPatternFile(int ch) const {
  // Tested here as well, so that the empty choice for an index out of range is never opened as a
  // path.
  if (ch < 0 || ch >= kCharCount) return PatternFile{};
  const PatternFileChoice choice = PatternFileToRead(ch);
  return PatternFile::Open(choice.path, choice.form);
}

// Empty when the character has no file or the file ends before the font's record. A gap record is
// no such case: it is read and comes back as cells of -1.0.
std::optional<TFeatureVector> TDatabase::ReadPattern(std::int32_t font, int ch) const {
  if (ch < 0 || ch >= kCharCount || font < 0) return std::nullopt;
  const PatternFileChoice choice = PatternFileToRead(ch);
  const FdFile file = OpenDatabaseFileForReading(choice.path);
  if (!file.isOpen()) return std::nullopt;
  PatternRecord r;
  // Widened before multiplying, since font 8388608 times 256 is already 2147483648, one more than
  // 32 signed bits hold. A short read counts as no record.
  if (file.readAt(r.data(), r.size(), static_cast<std::int64_t>(font) * kPatternRecordSize) != r.size())
    return std::nullopt;
  return DecodePatternRecord(r.data(), choice.form);
}

// Goes through the characters in index order, so the same database names the same file each time.
std::string FirstValuesFormPatternFile(const TDatabase& db) {
  for (int ch = 0; ch < kCharCount; ++ch) {
    const std::string values = db.PatternFileName(IndexChar(ch), PatternForm::Values);
    if (FileExists(values)) return values;
  }
  return {};
}

// One values file is enough to refuse, because PatternFileToRead chooses separately for each
// character and would pass over the counts written for that one.
void RequireCountsFormPatterns(const TDatabase& db) {
  const std::string values = FirstValuesFormPatternFile(db);
  if (!values.empty())
    throw ZorError("The pattern file " + values +
                   " is in the values form, which is read in place of the counts form that new patterns are "
                   "written in; fonts added to this database would not be found");
}

}  // namespace zor

/*
 * Decides whether a database can be used and words the reason when it cannot. The catalogue checks
 * throw at once, while CheckPatternFile puts its findings for one character into a report: it
 * opens the file, counts the whole records, then tests the first of them against the form the name
 * gives. RequireUsablePatternFiles runs that check per character, and IsRefused separates the
 * states that throw from those that only give a warning. Nothing is cached, so each call looks at
 * the files anew.
 */
#include "engine/database/database_checks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/errors.h"
#include "engine/database/database.h"
#include "engine/database/database_file.h"
#include "engine/database/database_layout.h"

namespace zor {

namespace {

// Fewer sample points than this fill one cell, so a positive fraction is
// never below its inverse.
constexpr float kSmallestFraction = 1.0f / 65536.0f;

std::string CellText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Why the first records are not of the form, or empty when they are.
std::string FormProblem(const std::uint8_t* records, std::size_t n, PatternForm form) {
  // Stops at the first bad cell, so the message names the lowest record and cell. The caller must
  // pass n whole records, since the buffer's length is not known here.
  for (std::size_t r = 0; r < n; ++r) {
    const std::uint8_t* record = records + r * kPatternRecordSize;
    const std::string where = "record " + std::to_string(r) + ", cell ";
    if (form == PatternForm::Values) {
      const TFeatureVector v = DecodeFeatures(record);
      for (std::size_t i = 0; i < v.size(); ++i) {
        const float x = v[i];
        const bool fraction = x == 0.0f || (x >= kSmallestFraction && x <= 1.0f);
        // NaN fails each comparison above and so is reported too. 0.5 passes, while 0.00001 is
        // below 1/65536 (about 0.0000153) and is reported although it lies between 0 and 1.
        if (x != -1.0f && !fraction)
          return where + std::to_string(i) + " holds " + CellText(x) + ", not a fraction in [0, 1] or -1";
      }
    } else {
      const TFeatureCounts c = DecodeCounts(record);
      for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i].Black < 0 || c[i].White < 0)
          return where + std::to_string(i) + " holds the counts " + std::to_string(c[i].Black) + " and " +
                 std::to_string(c[i].White) + ", and counts are never negative";
    }
  }
  return {};
}

const char* FormName(PatternForm form) { return form == PatternForm::Values ? "values" : "counts"; }

}  // namespace

std::int32_t RequireCatalogue(const TDatabase& db) {
  const FdFile file = OpenDatabaseFileForReading(db.CatalogueFileName());
  if (!file.isOpen()) throw ZorError("The catalogue cannot be read: " + file.error());
  if (file.type() != S_IFREG)
    throw ZorError("The catalogue cannot be read: " + file.name() + " is not a regular file");
  // A partial record at the end is not counted: 150 bytes hold two records of 60.
  return WholeRecords(file.size(), kFontRecordSize);
}

std::int32_t RequireFonts(const TDatabase& db) {
  const std::int32_t fonts = RequireCatalogue(db);
  if (fonts == 0) throw ZorError(EmptyCatalogueMessage(db));
  return fonts;
}

std::string EmptyCatalogueMessage(const TDatabase& db) {
  return "The catalogue " + db.CatalogueFileName() + " holds no fonts";
}

PatternFileReport CheckPatternFile(const TDatabase& db, int ch) {
  PatternFileReport report;
  report.ch = ch;
  const PatternFileChoice choice = db.PatternFileToRead(ch);
  report.path = choice.path;
  report.form = choice.form;
  if (choice.path.empty()) {
    // The state keeps its default, Missing, so such an index leads to a warning and not to an
    // exception.
    report.detail = "index " + std::to_string(ch) + " is no character";
    return report;
  }
  const FdFile file = OpenDatabaseFileForReading(choice.path);
  if (!file.isOpen()) {
    struct stat st {};
    // A failed open does not tell the states apart, so the path is looked at again. stat follows
    // links, so a link whose target is gone counts as missing.
    if (::stat(choice.path.c_str(), &st) != 0) {
      report.state = PatternFileState::Missing;
      report.detail = choice.path + " is missing";
    } else if (!S_ISREG(st.st_mode)) {
      report.state = PatternFileState::NotRegular;
      report.detail = file.error();
    } else {
      report.state = PatternFileState::Unreadable;
      report.detail = file.error();
    }
    return report;
  }
  if (file.type() != S_IFREG) {
    report.state = PatternFileState::NotRegular;
    report.detail = choice.path + " is not a regular file";
    return report;
  }
  // Clamped before the cast, as a negative size would turn into a huge unsigned count.
  report.records = static_cast<std::size_t>(std::max<std::int64_t>(file.size(), 0)) / kPatternRecordSize;
  if (report.records == 0) {
    report.state = PatternFileState::Empty;
    report.detail = choice.path + " holds no records";
    return report;
  }
  const std::size_t n = std::min(report.records, kFormCheckRecords);
  std::vector<std::uint8_t> head(n * kPatternRecordSize);
  if (file.readAt(head.data(), head.size(), 0) != head.size()) {
    report.state = PatternFileState::Unreadable;
    // Relies on errno being zero after a read that merely came up short, for instance when the
    // file shrank after its size was taken.
    report.detail = errno != 0 ? file.Describe("cannot read") : choice.path + " ends before its records";
    return report;
  }
  const std::string problem = FormProblem(head.data(), n, choice.form);
  if (!problem.empty()) {
    report.state = PatternFileState::WrongForm;
    report.detail = problem;
    return report;
  }
  report.state = PatternFileState::Usable;
  return report;
}

bool IsRefused(const PatternFileReport& report) {
  return report.state == PatternFileState::NotRegular || report.state == PatternFileState::WrongForm;
}

std::string PatternFileMessage(const PatternFileReport& report) {
  switch (report.state) {
    case PatternFileState::Usable: return {};
    case PatternFileState::WrongForm:
      return "The pattern file " + report.path + " is not in the " + FormName(report.form) +
             " form its name gives: " + report.detail;
    case PatternFileState::NotRegular: return "The pattern file cannot be read: " + report.detail;
    default: break;
  }
  // A report can carry an index that is no character, such as the default -1, so the range is
  // tested before IndexChar is called.
  const char letter = report.ch >= 0 && report.ch < kCharCount ? IndexChar(report.ch) : '?';
  return std::string("no patterns for '") + letter + "' in this database (" + report.detail + ")";
}

// A refusal discards the warnings gathered so far. An index listed twice is checked twice and can
// warn twice.
std::vector<std::string> RequireUsablePatternFiles(const TDatabase& db, const std::vector<int>& chars) {
  std::vector<std::string> warnings;
  for (const int ch : chars) {
    const PatternFileReport report = CheckPatternFile(db, ch);
    if (IsRefused(report)) throw ZorError(PatternFileMessage(report));
    if (report.state != PatternFileState::Usable) warnings.push_back(PatternFileMessage(report));
  }
  return warnings;
}

}  // namespace zor

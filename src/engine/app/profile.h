#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace zor {

// The user's home: $HOME, else the password database's entry, else ".".
std::filesystem::path HomeDirectory();

// Where settings files live: $ZORBALIN_CONFIG_DIR if set, else
// $XDG_CONFIG_HOME/zorbalin, else ~/.config/zorbalin.
std::filesystem::path SettingsDirectory();

// The settings component: one key of one section of an INI file (model and
// write rules in ini_file.h). No cache: every read goes to the file, every
// assignment writes it. Names and texts are cut to 255 bytes. A relative
// FileName ("WIN.INI") is taken in SettingsDirectory(); an absolute one as it
// stands. Nothing here throws for a missing, unreadable or unwritable file.
class TProfile {
 public:
  TProfile();

  void SetDefaultText(const std::string& text);
  void SetEntry(const std::string& key);
  void SetFileName(const std::string& name);
  void SetSection(const std::string& section);
  const std::string& DefaultText() const { return default_; }
  const std::string& Entry() const { return entry_; }
  const std::string& FileName() const { return file_; }
  const std::string& Section() const { return section_; }

  // Reads the key (DefaultText when missing); empty without section, key or file.
  std::string Text();
  // Reads the key as Text does but whole: a path longer than 255 bytes names
  // another place when cut. StoredText is not changed.
  std::string UncutText() const;
  // Writes the key; does nothing without section, key or file; failures are
  // silent and leave the file and StoredText as they were. A key or value
  // that the file could not hold (line breaks, '=' in the key...) fails.
  void SetText(const std::string& value);
  // The last text read or successfully written.
  const std::string& StoredText() const { return text_; }

  bool State();              // "TRUE"/"YES" in any case, or "1"
  void SetState(bool value);  // "True" / "False"
  std::int32_t Value();       // decimal, leading blanks skipped; else 1 if State-true, else 0
  void SetValue(std::int32_t value);

  std::filesystem::path FilePath() const;

 private:
  std::string default_;
  std::string entry_;
  std::string file_ = "WIN.INI";
  std::string section_;
  std::string text_;
};

// The program's one instance, section "Zorbalin" of "WIN.INI".
TProfile& Profile1();

// Conversions of the component, exposed for tests and other readers.
bool ProfileTextIsTrue(const std::string& text);
std::int32_t ProfileTextToValue(const std::string& text);

}  // namespace zor

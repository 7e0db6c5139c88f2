// INI files in the Windows form ("[SECTION]" lines, "key=value" lines),
// kept in the user's configuration folder: a program's own folder is not
// writable on Linux. Sections and keys compare without regard to case, as
// the Windows profile calls did; the order of sections and keys is kept.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class IniFile {
 public:
  // Reads the file when it exists; a missing or unreadable file reads as
  // empty.
  explicit IniFile(std::string path);

  const std::string& GetPath() const { return fPath; }
  // The value as an integer (leading sign and digits); `fallback` when the
  // key is missing or holds no number.
  int32_t GetInt(const std::string& section, const std::string& key, int32_t fallback) const;
  std::string GetString(const std::string& section, const std::string& key, const std::string& fallback) const;
  void SetInt(const std::string& section, const std::string& key, int32_t value);
  void SetString(const std::string& section, const std::string& key, const std::string& value);
  // Writes the file as the preference file is written (FSpReplaceContents:
  // a temporary of its own, made durable, renamed over the file, the folder
  // made durable; the folder is made when missing): noErr, or the file
  // layer's error when it cannot be written, the old file then staying as
  // it was.
  OSErr Save() const;

 private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Entry* Find(const std::string& section, const std::string& key) const;

  std::string fPath;
  std::vector<Section> fSections;
};

// The user's configuration folder of the product: "Ampliscribe" in the
// configuration folder of the preference file (UserConfigBase: an absolute
// $XDG_CONFIG_HOME, else .config in an absolute HOME, else in the
// account's home folder); ".config/Ampliscribe" in the current folder when
// the account has no home folder either.
std::string UserConfigFolder();

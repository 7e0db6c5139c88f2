// Message texts. A message key and its parameters become a text through a
// table read from string files (`StringMap`), in the user's language.
//
// String file "<base>-<suffix>.properties" in the installation's Lang folder:
// lines up to LF, at most 511 characters kept (the rest of a longer line is
// dropped); empty lines and lines that begin with '#' or '!' are comments;
// other lines are trimmed, and a line "key = text" gives the key (before the
// first '=', trimmed on the right) and the text (trimmed on the left). There
// are no escapes and no continuation lines; a last line without LF counts.
// The English file is read first, then the locale's file, then the language's
// file when the locale's was not read and the language is not English; the
// first definition of a key wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/krnLib/Containers.h"
#include "core/krnLib/MString.h"
#include "core/krnLib/MutexMgt.h"

class InfoStrings {
 public:
  InfoStrings();
  explicit InfoStrings(const char* name);
  InfoStrings(const InfoStrings&) = delete;
  InfoStrings& operator=(const InfoStrings&) = delete;
  virtual ~InfoStrings();

  // Replaces the table by the string files of base name `name`.
  void load(const char* name);
  void release();
  void setKey(const char* key);
  void addParam(const char* text);
  // The formatted text of the key; the key and the parameters are then
  // cleared.
  MString message();
  // The key's text with its parameters put in; the key itself when the table
  // does not hold it; empty for an empty key.
  MString format(const char* key);
  // The same with parameters of the caller's own, under the object's lock.
  MString format(const char* key, const std::vector<const char*>& params);
  int32_t status() const { return fStatus; }

 private:
  StringTable* fTable = nullptr;
  LinkedList<MString> fParams;
  MString fKey;
  int32_t fStatus = 0;
  MutexMgt fLock;
};

// The text of `key` in `table` with the parameters put in, in one pass:
// '%' and a digit 1-9 take the longest run of digits that names a parameter
// (1..count); everything else, parameter texts included, is copied as it is.
// Without a table, or for a key it does not hold, the key itself.
MString formatMessage(StringTable* table, const char* key, const std::vector<const char*>& params);

// Calls `take` with the key and text of every usable line of a string file's
// contents, in order.
void parseStringLines(const char* data, size_t n, const std::function<void(const MString&, const MString&)>& take);

class StringMap {
 public:
  explicit StringMap(const char* baseName);
  StringMap(const StringMap&) = delete;
  StringMap& operator=(const StringMap&) = delete;
  virtual ~StringMap();

  // Reads the files when nothing was read yet and hands the table over to the
  // caller (null when it was already handed over).
  StringTable* table();
  void readStringFile();
  int32_t status() const { return fStatus; }
  bool loaded() const { return fLoaded; }
  bool sameAsEnglish() const { return fSameAsEnglish; }
  const MString& englishPath() const { return fEnglishPath; }
  const MString& languagePath() const { return fLanguagePath; }
  const MString& localePath() const { return fLocalePath; }

 private:
  bool readOne(const MString& path);

  StringTable* fTable = nullptr;
  bool fLoaded = false;
  int32_t fStatus = 0;
  bool fSameAsEnglish = false;
  MString fLocaleOverride;  // nothing sets it
  MString fBaseName;
  MString fLanguageName, fLocaleName, fLanguagePath, fLocalePath, fEnglishName, fEnglishPath;
};

namespace krn {
// The user's locale as the string files name it: the locale name is the first
// non-empty of LC_ALL, LC_MESSAGES and LANG ("C" and "POSIX" count as none);
// its language code becomes the language name ("de" -> "German"), and the
// locale suffix is that name with the country ("de_DE" -> "German_Germany").
// False when there is no name.
bool userLocale(MString& localeSuffix, MString& language);
}  // namespace krn

/*
 * Loads message texts from "key=text" files and fills in their numbered parameters. StringMap
 * picks the files from the user's locale, reads them into a StringTable and hands that table over
 * to InfoStrings, which deletes it. A caller then gives a key with setKey and parameters with
 * addParam, and message formats them and resets both for the next one. The methods of InfoStrings
 * work under its lock; formatMessage takes none and relies on its caller to keep the table alive.
 */
#include "core/krnLib/InfoStrings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "core/krnLib/AppPaths.h"
#include "core/krnLib/LogError.h"
#include "core/krnLib/OSEnv.h"

// --- InfoStrings

InfoStrings::InfoStrings() = default;

InfoStrings::InfoStrings(const char* name) { load(name); }

InfoStrings::~InfoStrings() { delete fTable; }

void InfoStrings::load(const char* name) {
  MutexHold hold(fLock);
  delete fTable;
  fTable = StringMap(name).table();
  fStatus = fTable ? 0 : -1;
}

void InfoStrings::release() {
  MutexHold hold(fLock);
  delete fTable;
  fTable = nullptr;
}

void InfoStrings::setKey(const char* key) {
  MutexHold hold(fLock);
  fKey = key;
}

void InfoStrings::addParam(const char* text) {
  MutexHold hold(fLock);
  fParams.insertAtEnd(MString(text));
}

MString InfoStrings::format(const char* key) {
  MutexHold hold(fLock);
  std::vector<const char*> params;
  // The walk moves the list's own cursor, so even this reading needs the lock. The collected
  // pointers refer to texts inside the list and hold only while it is unchanged.
  fParams.toHead();
  for (MString* p; !fParams.offRight() && (p = fParams.item()); fParams.next()) params.push_back(p->c_str());
  return formatMessage(fTable, key, params);
}

MString InfoStrings::format(const char* key, const std::vector<const char*>& params) {
  MutexHold hold(fLock);
  return formatMessage(fTable, key, params);
}

MString InfoStrings::message() {
  MutexHold hold(fLock);
  // format takes fLock a second time, so it must be a lock its holder may re-enter. The text has
  // to be built before the parameters and the key are cleared.
  MString text = format(fKey.c_str());
  fParams.clear();
  fKey = "";
  return text;
}

// An empty or null key gives an empty text, and a key without an entry gives the key itself, so a
// message still shows something. Inserted parameters are not scanned again: a "%2" inside one is
// written as it is.
MString formatMessage(StringTable* table, const char* key, const std::vector<const char*>& params) {
  if (!key || !*key) return MString();
  MString* text = table ? table->item(MString(key)) : nullptr;
  if (!text) return MString(key);
  const char* t = text->c_str() ? text->c_str() : "";
  std::string out;
  size_t n = std::strlen(t);
  for (size_t i = 0; i < n;) {
    if (t[i] == '%' && i + 1 < n && t[i + 1] >= '1' && t[i + 1] <= '9') {
      // The longest run of digits that names a parameter.
      size_t best = 0, k = i + 1;
      uint64_t value = 0;
      while (k < n && t[k] >= '0' && t[k] <= '9' && k - i <= 10) {
        value = value * 10 + uint64_t(t[k] - '0');
        ++k;
        // With two parameters "%12" means parameter 1 followed by the character 2; with twelve it
        // means parameter 12. If no run of digits fits, as in "%3" with two parameters, the text
        // stays unchanged.
        if (value >= 1 && value <= params.size()) best = k;
      }
      if (best) {
        uint64_t index = 0;
        // value may have run on past the digits that count, so the number is worked out again up
        // to best.
        for (size_t d = i + 1; d < best; ++d) index = index * 10 + uint64_t(t[d] - '0');
        out += params[index - 1] ? params[index - 1] : "";
        i = best;
        continue;
      }
    }
    out += t[i++];
  }
  return MString(out.c_str());
}

// --- String files

void parseStringLines(const char* data, size_t n, const std::function<void(const MString&, const MString&)>& take) {
  // What exceeds this length is dropped, not taken as a further line, because the next search
  // starts after the line feed.
  constexpr size_t kMaxLine = 511;
  size_t at = 0;
  while (at < n) {
    const void* lf = std::memchr(data + at, '\n', n - at);
    size_t end = lf ? size_t(static_cast<const char*>(lf) - data) : n;
    std::string line(data + at, std::min(end - at, kMaxLine));
    at = lf ? end + 1 : n;
    line.resize(std::strlen(line.c_str()));  // a NUL byte ends the line's text
    // The marks are tested before trimming, so they make a comment only in the first column: " #
    // a=b" is an entry with the key "# a".
    if (line.empty() || line[0] == '#' || line[0] == '!') continue;
    MString text(line.c_str());
    text.trimLeft().trimRight();
    int32_t eq = text.find('=');
    if (eq < 0) continue;
    MString key = text.left(eq);
    key.trimRight();
    MString value = text.subString(eq + 1, 0);
    value.trimLeft();
    take(key, value);
  }
}

namespace krn {

namespace {

struct Name {
  const char* code;
  const char* name;
};

// These names become part of the string files' names, so changing one changes which file is looked
// for.
const Name kLanguages[] = {{"en", "English"}, {"de", "German"},   {"fr", "French"},  {"it", "Italian"},
                           {"es", "Spanish"}, {"ja", "Japanese"}, {"zh", "Chinese"}, {"ko", "Korean"},
                           {"nl", "Dutch"},   {"sv", "Swedish"},  {"pt", "Portuguese"}};

const Name kCountries[] = {{"US", "United States"}, {"GB", "United Kingdom"}, {"DE", "Germany"},
                           {"AT", "Austria"},       {"CH", "Switzerland"},    {"FR", "France"},
                           {"BE", "Belgium"},       {"CA", "Canada"},         {"IT", "Italy"},
                           {"ES", "Spain"},         {"MX", "Mexico"},         {"JP", "Japan"},
                           {"CN", "China"},         {"TW", "Taiwan"},         {"KR", "Korea"},
                           {"NL", "Netherlands"},   {"SE", "Sweden"},         {"PT", "Portugal"},
                           {"BR", "Brazil"},        {"AU", "Australia"},      {"IE", "Ireland"}};

MString lookup(const Name* table, size_t n, const MString& code) {
  for (size_t i = 0; i < n; ++i) {
    if (code == table[i].code) return MString(table[i].name);
  }
  return code;
}

}  // namespace

// The first variable that is set and not empty decides. "de_AT.UTF-8" loses the part from the dot
// on and gives the language "German" and the suffix "German_Austria"; plain "fr" gives "French"
// for both. Codes missing from the tables are used as they are.
bool userLocale(MString& localeSuffix, MString& language) {
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) {
      name = value;
      break;
    }
  }
  if (!name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 || std::strncmp(name, "C.", 2) == 0) {
    localeSuffix = language = "";
    return false;
  }
  MString locale(name);
  int32_t dot = locale.find('.');
  if (dot >= 0) locale = locale.left(dot);
  int32_t at = locale.find('@');
  if (at >= 0) locale = locale.left(at);
  int32_t us = locale.find('_');
  MString code = us >= 0 ? locale.left(us) : locale;
  language = lookup(kLanguages, std::size(kLanguages), code);
  localeSuffix = language;
  if (us >= 0) localeSuffix += "_" + lookup(kCountries, std::size(kCountries), locale.subString(us + 1, 0));
  return true;
}

}  // namespace krn

StringMap::StringMap(const char* baseName) : fBaseName(baseName) {}

StringMap::~StringMap() { delete fTable; }

// The caller becomes the owner and must delete the table. After a successful load a second call
// returns null, as the files are not read again.
StringTable* StringMap::table() {
  if (!fLoaded && !fTable) readStringFile();
  StringTable* t = fTable;
  fTable = nullptr;
  return t;
}

bool StringMap::readOne(const MString& path) {
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) return false;  // a file counts as read when it opens
  std::fclose(probe);
  std::string contents;
  fStatus = krn::readWholeFile(path.c_str(), contents) ? 0 : -1;
  parseStringLines(contents.data(), contents.size(), [&](const MString& key, const MString& text) {
    // The table takes data over only when the insertion succeeds, so a refused text must be
    // deleted here.
    MString* data = new MString(text);
    fTable->insertElement(key, data);
    if (fTable->status() != kHashOk) delete data;  // the first definition wins
  });
  return true;
}

void StringMap::readStringFile() {
  delete fTable;
  fTable = new StringTable(50);
  MString country, language;
  if (fLocaleOverride.isEmpty()) {
    krn::userLocale(country, language);
  } else {
    // An override sets the language alone; country stays empty, so no locale file is looked for.
    language = fLocaleOverride;
  }
  fEnglishName = fBaseName + "-English";
  fLanguageName = language.isEmpty() ? MString() : fBaseName + "-" + language;
  fLocaleName = country.isEmpty() ? MString() : fBaseName + "-" + country;
  fSameAsEnglish = !language.isEmpty() && language.compareNoCase("English") == 0;
  MString dir = AppPaths(true).langDir();
  auto place = [&](const MString& name) { return name.isEmpty() ? MString() : dir + "/" + name + ".properties"; };
  fEnglishPath = place(fEnglishName);
  fLanguagePath = place(fLanguageName);
  fLocalePath = place(fLocaleName);

  bool english = readOne(fEnglishPath);
  bool locale = !fLocalePath.isEmpty() && readOne(fLocalePath);
  // The language file is only a fallback for the locale file: for "de_AT" the German file is tried
  // only if the German_Austria one does not open. English is left out because it has been read
  // already.
  bool lang = !locale && !fLanguagePath.isEmpty() && !fSameAsEnglish && readOne(fLanguagePath);
  fLoaded = english || locale || lang;
  if (!fLoaded) {
    fStatus = -1;
    MString text = "Failed to open any String File.\n   " + fEnglishPath + "\n   " + fLanguagePath + "\n   " + fLocalePath;
    LogError("StringMap", "readStringFile").setMessage(text.c_str()).logAppError();
  }
}

/*
 * Holds an INI file in memory as an ordered list of sections, each with its ordered entries. The
 * constructor parses the file once, lookups and changes then work on those lists alone, and
 * nothing reaches the disk until Save writes the whole text back. Values stay strings, so integers
 * are converted on each read and each set. Comment lines are dropped in parsing, so a saved file
 * has none.
 */
#include "platform/win32/IniFile.h"

#include "platform/toolbox/Files.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string Trim(const std::string& s) {
  // Carriage return counts as blank, so a file with CRLF line ends parses like one with plain
  // newlines.
  size_t b = s.find_first_not_of(" \t\r");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

IniFile::IniFile(std::string path) : fPath(std::move(path)) {
  std::ifstream in(fPath);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    // One character cannot be both brackets, so the size is at least 2 here and the subtraction
    // cannot wrap; "[]" gives an empty name.
    if (line.front() == '[' && line.back() == ']') {
      fSections.push_back({line.substr(1, line.size() - 2), {}});
    } else if (size_t eq = line.find('='); eq != std::string::npos && !fSections.empty()) {
      // The first "=" splits the line: "a = b=c" gives key "a" and value "b=c".
      fSections.back().entries.push_back({Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
  }
}

const IniFile::Entry* IniFile::Find(const std::string& section, const std::string& key) const {
  for (const Section& s : fSections) {
    if (!SameName(s.name, section)) continue;
    for (const Entry& e : s.entries) {
      if (SameName(e.key, key)) return &e;
    }
  }
  return nullptr;
}

int32_t IniFile::GetInt(const std::string& section, const std::string& key, int32_t fallback) const {
  const Entry* e = Find(section, key);
  if (!e) return fallback;
  const char* text = e->value.c_str();
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  // strtoll clamps a number too large for it to its own limits, which lie outside the int32_t
  // range, so overflow takes the fallback too. Trailing text is ignored: "12px" gives 12.
  if (end == text || value < INT32_MIN || value > INT32_MAX) return fallback;
  return int32_t(value);
}

std::string IniFile::GetString(const std::string& section, const std::string& key, const std::string& fallback) const {
  const Entry* e = Find(section, key);
  return e ? e->value : fallback;
}

void IniFile::SetInt(const std::string& section, const std::string& key, int32_t value) {
  SetString(section, key, std::to_string(value));
}

void IniFile::SetString(const std::string& section, const std::string& key, const std::string& value) {
  Section* target = nullptr;
  for (Section& s : fSections) {
    if (SameName(s.name, section)) target = &s;
  }
  if (!target) {
    fSections.push_back({section, {}});
    target = &fSections.back();
  }
  for (Entry& e : target->entries) {
    if (SameName(e.key, key)) {
      e.value = value;
      return;
    }
  }
  target->entries.push_back({key, value});
}

OSErr IniFile::Save() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path(fPath);
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ostringstream text;
  for (const Section& s : fSections) {
    text << '[' << s.name << "]\n";
    for (const Entry& e : s.entries) text << e.key << '=' << e.value << '\n';
  }
  const std::string bytes = text.str();
  // The byte count is passed on as an int32_t, so a larger text is refused before the file is
  // touched.
  if (bytes.size() > size_t(INT32_MAX)) return paramErr;
  const FSSpec spec = MakeFSSpec(fPath);
  return FSpReplaceContents(&spec, bytes.data(), int32_t(bytes.size()));
}

std::string UserConfigFolder() {
  // The rule of the preference folder (FindFolder), so that the program's
  // files stay together whatever HOME says.
  const std::string base = UserConfigBase();
  return (base.empty() ? std::string(".config") : base) + "/Ampliscribe";
}

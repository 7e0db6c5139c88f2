/*
 * Answers the checksum salt and the cipher tables from one shared state that a single mutex
 * guards. The first request that finds no override reads the properties file and caches the
 * result; later requests use the cache until it is dropped. Loading starts from the defaults and
 * replaces a value only once its new text or table file has passed the checks.
 */
#include "core/krnLib/Settings.h"

#include <mutex>
#include <optional>
#include <string>

#include "core/krnLib/AppPaths.h"
#include "core/krnLib/InfoStrings.h"
#include "core/krnLib/LogError.h"
#include "core/krnLib/OSEnv.h"

namespace krn {
namespace {

constexpr const char kDefaultSalt[] = "40271958";

struct Settings {
  MString salt = kDefaultSalt;
  std::shared_ptr<const CipherTables> tables;
};

struct SettingsState {
  std::mutex lock;
  std::optional<Settings> loaded;
  std::optional<MString> saltOverride;
  std::shared_ptr<const CipherTables> tablesOverride;
};

SettingsState& state() {
  static SettingsState* s = new SettingsState;  // lives as long as the process
  return *s;
}

std::shared_ptr<const CipherTables> compiledTables() {
  // The deleter does nothing because this pointer does not own the default tables; it only gives
  // them the same type as tables read from a file.
  static const std::shared_ptr<const CipherTables> tables(&defaultCipherTables(), [](const CipherTables*) {});
  return tables;
}

void report(const std::string& text) { LogError("Settings", "load").setMessage(text.c_str()).logAppError(); }

Settings load() {
  Settings s;
  s.tables = compiledTables();
  MString path = AppPaths(true).configDir() + "/Kestrix.properties";
  std::string contents;
  if (!krn::readWholeFile(path.c_str(), contents)) return s;
  parseStringLines(contents.data(), contents.size(), [&](const MString& key, const MString& value) {
    if (key == "ChecksumSalt") {
      bool digits = value.length() == 8;
      // The length test comes first, so charAt stays within the value; a value of 7 digits is
      // refused before any character is read.
      for (int32_t i = 0; digits && i < 8; ++i) digits = value.charAt(i) >= '0' && value.charAt(i) <= '9';
      if (digits) {
        s.salt = value;
      } else {
        report("ChecksumSalt in " + std::string(path.c_str()) +
               " is not exactly 8 decimal digits; the default salt is kept.");
      }
    } else if (key == "CipherTables") {
      std::string bytes, why;
      // Parsed into a new object, so a file that fails halfway leaves s.tables as it was.
      auto tables = std::make_shared<CipherTables>();
      if (!krn::readWholeFile(value.c_str(), bytes)) {
        report("The cipher table file " + std::string(value.c_str()) + " cannot be read; the default tables are kept.");
      } else if (!tables->fromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), why)) {
        report("The cipher table file " + std::string(value.c_str()) + " is not valid (" + why +
               "); the default tables are kept.");
      } else {
        s.tables = tables;
      }
    }
  });
  return s;
}

// The caller holds st.lock, so the file is read while other threads wait. Nothing that load()
// calls may ask for the salt or the tables, because std::mutex cannot be locked twice by one
// thread. A missing file is cached as well, as a set of defaults.
Settings& loaded(SettingsState& st) {
  if (!st.loaded) st.loaded = load();
  return *st.loaded;
}

}  // namespace

MString checksumSalt() {
  SettingsState& st = state();
  std::lock_guard<std::mutex> hold(st.lock);
  // An override is answered before loaded() is called, so it does not cause the file to be read.
  if (st.saltOverride) return *st.saltOverride;
  return loaded(st).salt;
}

std::shared_ptr<const CipherTables> cipherTables() {
  SettingsState& st = state();
  std::lock_guard<std::mutex> hold(st.lock);
  if (st.tablesOverride) return st.tablesOverride;
  // The caller shares ownership, so tables it still holds outlive a reload or a new override.
  return loaded(st).tables;
}

namespace test {
void setChecksumSalt(const char* salt) {
  SettingsState& st = state();
  std::lock_guard<std::mutex> hold(st.lock);
  if (salt) {
    st.saltOverride = MString(salt);
  } else {
    st.saltOverride.reset();
  }
}
void setCipherTables(std::shared_ptr<const CipherTables> tables) {
  SettingsState& st = state();
  std::lock_guard<std::mutex> hold(st.lock);
  st.tablesOverride = std::move(tables);
}
void reloadSettings() {
  SettingsState& st = state();
  std::lock_guard<std::mutex> hold(st.lock);
  // Overrides stay in force; only the cached file values go.
  st.loaded.reset();
}
}  // namespace test

}  // namespace krn

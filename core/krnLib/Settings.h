// Kestrix's settings, read once from <home>/Config/Kestrix.properties with
// the string-file line rules (key = value; '#' and '!' comments). A missing
// file keeps every default.
//
//   ChecksumSalt = 8 decimal digits: the salt of secure checksums.
//   CipherTables = path of a cipher table file (CipherTables.h).
//
// The defaults are the project's own values: the salt 40271958 and the
// compiled-in tables. Changing either makes existing salted checksums, or
// existing cipher texts, unreadable. A value that is not valid is reported
// (never with the value itself) and the default is kept.
#pragma once

#include <memory>

#include "core/krnLib/CipherTables.h"
#include "core/krnLib/MString.h"

namespace krn {

MString checksumSalt();
std::shared_ptr<const CipherTables> cipherTables();

namespace test {
// Set the salt or the tables directly; null restores the settings' value.
void setChecksumSalt(const char* salt);
void setCipherTables(std::shared_ptr<const CipherTables> tables);
// Forgets what was read, so that the next use reads the file again.
void reloadSettings();
}  // namespace test

}  // namespace krn

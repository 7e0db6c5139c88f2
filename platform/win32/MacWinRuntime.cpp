/*
 * Decodes two packed table images into vectors of records and keeps them in process-wide
 * variables, which the extension lookup and the getters read. Until ASI_Set_MacWin has run, both
 * are empty and each lookup answers 0.
 */
#include "platform/win32/MacWinRuntime.h"

#include "platform/toolbox/ByteOrder.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr size_t kMaxRows = 256;

std::vector<FileTypeRow> gFileTypes;
std::vector<MenuRecord> gMenuRecords;

std::string ZeroPadded(const uint8_t* p, size_t size) {
  // A text filling its whole field has no zero byte, so the field size bounds it: "OVX" in ten
  // bytes gives three characters, ten non-zero bytes give ten.
  const void* end = std::memchr(p, 0, size);
  return std::string(reinterpret_cast<const char*>(p), end ? static_cast<const uint8_t*>(end) - p : size);
}

}  // namespace

std::vector<FileTypeRow> ReadFileTypeTable(const uint8_t* table) {
  std::vector<FileTypeRow> rows;
  for (size_t i = 0; table && i < kMaxRows; ++i) {
    const uint8_t* row = table + i * kFileTypeRowSize;
    const OSType type = bytes::GetHost32(row);
    if (type == 0) break;
    rows.push_back({type, ZeroPadded(row + 4, 10), ZeroPadded(row + 14, 34)});
  }
  return rows;
}

std::vector<MenuRecord> ReadMenuRecords(const uint8_t* records) {
  std::vector<MenuRecord> out;
  for (size_t i = 0; records && i < kMaxRows; ++i) {
    const uint8_t* r = records + i * kMenuRecordSize;
    const uint16_t flags = bytes::GetHost16(r);
    if (flags == kMenuRecordsEnd) break;
    out.push_back({flags, int16_t(bytes::GetHost16(r + 2)), int16_t(bytes::GetHost16(r + 4)), char(r[6]), ZeroPadded(r + 8, 64)});
  }
  return out;
}

// The rows are copied, so the images need not outlive the call; a null pointer leaves that table
// empty.
void ASI_Set_MacWin(const uint8_t* fileTypeTable, const uint8_t* menuRecords) {
  gFileTypes = ReadFileTypeTable(fileTypeTable);
  gMenuRecords = ReadMenuRecords(menuRecords);
}

const std::vector<FileTypeRow>& GetFileTypeTable() { return gFileTypes; }
const std::vector<MenuRecord>& GetRuntimeMenuRecords() { return gMenuRecords; }

OSType FileTypeForPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "dir.ovx/noext" has its dot at 3 and its
  // slash at 7.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  const std::string extension = path.substr(dot + 1);
  for (const FileTypeRow& row : gFileTypes) {
    if (::strcasecmp(row.extension.c_str(), extension.c_str()) == 0) return row.fileType;
  }
  return 0;
}

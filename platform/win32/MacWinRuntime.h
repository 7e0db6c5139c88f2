// The two static tables a program hands the runtime before its frame window
// exists (ASI_Set_MacWin): the file-type table, which maps a file's
// extension (compared without regard to case) to a Macintosh file type and
// gives the filter texts of the Open and Save dialogs, and the runtime
// menu records. Both are memory images:
//
// File-type row, 48 bytes; the table ends with a row of type 0:
//   offset  size  field
//        0     4  file type, the four-character code in host order
//        4    10  extension, upper case, zero-padded
//       14    34  filter text, zero-padded
//
// Menu record, 72 bytes; the table ends with a record whose first word is
// 0x8000:
//        0     2  flags (0x0200: the position counts back from the menu's
//                 last item), host order
//        2     2  menu index, host order
//        4     2  item position, host order
//        6     1  key character
//        7     1  0
//        8    64  item text, zero-terminated
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kFileTypeRowSize = 48;
constexpr size_t kMenuRecordSize = 72;
constexpr uint16_t kMenuRecordsEnd = 0x8000;
constexpr uint16_t kMenuCountsFromEnd = 0x0200;

struct FileTypeRow {
  OSType fileType = 0;
  std::string extension;
  std::string filter;
};

struct MenuRecord {
  uint16_t flags = 0;
  int16_t menuIndex = 0;
  int16_t itemPosition = 0;
  char key = 0;
  std::string text;
};

// Reads the tables up to their end rows (at most 256 rows each).
std::vector<FileTypeRow> ReadFileTypeTable(const uint8_t* table);
std::vector<MenuRecord> ReadMenuRecords(const uint8_t* records);

// Keeps both tables for the process.
void ASI_Set_MacWin(const uint8_t* fileTypeTable, const uint8_t* menuRecords);
const std::vector<FileTypeRow>& GetFileTypeTable();
const std::vector<MenuRecord>& GetRuntimeMenuRecords();
// The file type of a path by its extension (the text after the last "." of
// the leaf name, any case); 0 when the table has no such extension.
OSType FileTypeForPath(const std::string& path);

#include "converter/import/FileTypes.h"

#include "platform/toolbox/Files.h"

#include <string>

namespace {

// Extensions are matched without regard to case; a ".phylip" alignment is
// a text file.
constexpr FileTypeEntry kFileTypes[] = {
    {kMainFileType, "pcr", "Archive (*.pcr)"},
    {kExportFileType, "ovx", "Export files (*.ovx)"},
    {kPreferenceFileType, "ovp", "Preferences (*.ovp)"},
    {kDNAFileType, "dna", "DNA files (*.dna)"},
    {kTextFileType, "txt", "Text files (*.txt)"},
    {kNRV1FileType, "nr1", "NRV files (*.nr1)"},
    {kNRVIFileType, "nrv", "NRV-2 files (*.nrv)"},
    {kLayoutFileType, "lay", "Layout files (*.lay)"},
    {kTextFileType, "phylip", "PHYLIP files (*.phylip)"},
    {0, "", ""},
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  name.remove_prefix(name.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i)
    if (Lower(name[i]) != suffix[i]) return false;
  return true;
}

}  // namespace

const FileTypeEntry* ProgramFileTypeTable() { return kFileTypes; }

void InstallFileTypeTable() { gFileTypeTable = kFileTypes; }

OSType FileTypeFromName(std::string_view name) {
  for (const FileTypeEntry* row = kFileTypes; row->fFileType != 0; ++row) {
    const std::string extension = "." + std::string(row->fExtension);
    if (EndsWithIgnoringCase(name, extension)) return row->fFileType;
  }
  return 0;
}

OSType ImportFileType(const FSSpec& spec) {
  FInfo info;
  if (FSpGetFInfo(&spec, &info) == noErr && info.fdType != 0) return info.fdType;
  const OSType byExtension = FileTypeFromName(std::string_view(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]));
  return byExtension != 0 ? byExtension : kTextFileType;
}

bool IsImportableFileType(OSType type) {
  return type == kNRV1FileType || type == kNRVIFileType || type == kDNAFileType || type == kTextFileType;
}

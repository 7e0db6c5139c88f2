#include "converter/import/FileTypes.h"

#include "platform/toolbox/FileTypeTable.h"

namespace {

// Extensions are matched without regard to case; a ".phylip" alignment is
// a text file, a ".pct" file a picture, which the attach-picture window
// takes.
constexpr FileTypeEntry kFileTypes[] = {
    {kMainFileType, "pcr", "Archive (*.pcr)"},
    {kExportFileType, "ovx", "Export files (*.ovx)"},
    {kPreferenceFileType, "ovp", "Preferences (*.ovp)"},
    {kDNAFileType, "dna", "DNA files (*.dna)"},
    {kTextFileType, "txt", "Text files (*.txt)"},
    {kPictureFileType, "pct", "Pictures (*.pct)"},
    {kNRV1FileType, "nr1", "NRV files (*.nr1)"},
    {kNRVIFileType, "nrv", "NRV-2 files (*.nrv)"},
    {kLayoutFileType, "lay", "Layout files (*.lay)"},
    {kTextFileType, "phylip", "PHYLIP files (*.phylip)"},
    {0, "", ""},
};

// The headers a dropped file of no known extension is known by: a trace
// file begins with its magic in one of its three byte orders
// (converter/import/trace/TraceFile.h).
constexpr FileHeaderEntry kFileHeaders[] = {
    {kNRV1FileType, {'F', 'V', 'R', 'N'}},
    {kNRV1FileType, {'V', 'F', 'N', 'R'}},
    {kNRV1FileType, {'N', 'R', 'V', 'F'}},
    {0, {}},
};

}  // namespace

const FileTypeEntry* ProgramFileTypeTable() { return kFileTypes; }

void InstallFileTypeTable() {
  gFileTypeTable = kFileTypes;
  gFileHeaderTable = kFileHeaders;
}

OSType ImportFileType(const FSSpec& spec) { return FileTypeOf(spec); }

bool IsImportableFileType(OSType type) {
  return type == kNRV1FileType || type == kNRVIFileType || type == kDNAFileType || type == kTextFileType;
}

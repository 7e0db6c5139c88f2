// The document kinds of the application: which class each kind command
// makes and how it is initialised. The application's DoMakeDocument is
// this table; it makes and initialises the document and opens or shows
// nothing.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class TDocument;
class TFile;

// Error of a kind whose document class this program does not make yet.
constexpr OSErr kKindNotBuiltErr = -4;  // unimpErr

// One row of the kind table: the command that makes a new document of the
// kind, the command that makes one to be filled from a stored record (0:
// none), the class, and the value gLastDocumentKind takes (0: unchanged).
struct DocumentKindRow {
  int32_t newCommand;
  int32_t storedCommand;
  std::string_view className;
  int32_t lastKind;
};
std::span<const DocumentKindRow> DocumentKindTable();


// The row of a command (10 and 41 count as 10001), or null.
const DocumentKindRow* FindDocumentKind(int32_t command);

// Makes and initialises the document of a kind command; null for a
// command the table does not know. A kind whose class is not built raises
// kKindNotBuiltErr. Sets gLastDocumentKind for the design kinds.
TDocument* MakeDocumentForCommand(int32_t command, TFile* file);
// Enters a maker of the application's DoMakeDocument for every command of
// the table whose class is built (10 and 41 among them).
void RegisterDocumentKinds();

// The title of a document opened from the archive among the windows
// already shown: for each other document in turn, when one of its shown
// windows has exactly this title (PStringCompare), " #<<<>>>" is appended
// and the marker replaced by gDuplicateNameCount (which then grows).
// `shownTitles` holds, per document, the titles of its shown windows.
void MakeTitleUnique(StringPtr title, const std::vector<std::vector<std::string>>& shownTitles);

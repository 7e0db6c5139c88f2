// The application's side of the database documents: file objects for their
// commands, the preference file's folder, its "DatabaseIsOpen" flag and its
// archive aliases, design documents made, filled and shown for stored
// records, and the confirmations. Installed at start-up.
#pragma once

#include "converter/archive/ArchiveDocument.h"
#include "converter/archive/DatabaseDocument.h"

// The dialog that confirms a deletion from the archive, and its answer.
constexpr int16_t kDeleteDialogView = 2200;
constexpr IDType kDeleteItem = 0x64656C65;  // 'dele'

class TApplicationArchiveHost : public TArchiveHost, public TOVDatabaseHost {
 public:
  // Becomes gArchiveHost and gDatabaseHost; the previous hosts come back
  // when it goes.
  TApplicationArchiveHost();
  ~TApplicationArchiveHost() override;

  // TOVDatabaseHost.
  TFile* DoMakeFile(int16_t command, OSType fileType) override;
  std::string GetPreferenceFolder() override;
  void SetDatabaseIsOpen(bool open) override;

  // TArchiveHost.
  AliasHandle GetDatabaseAlias(bool current) override;
  void WriteDatabaseAlias(AliasHandle alias, bool current) override;
  void PostNewDocumentCommand(int32_t command) override;
  void ShowOpenDocument(MOpenDocument* document) override;
  // Makes the design document of the kind, has it attach and read the
  // record, names it as a new untitled document and shows it. A failure
  // frees the half-made document and goes on to the caller.
  void OpenDocumentOnRecord(int16_t kind, CNeoPersist* record) override;
  // Poses dialog 2200 (titled "Delete Document" or "Delete Results"): true
  // when it is answered with 'dele'.
  bool ConfirmDelete(ConstStr255Param kind, const std::string& name) override;

 private:
  TArchiveHost* fPreviousArchiveHost;
  TOVDatabaseHost* fPreviousDatabaseHost;
};

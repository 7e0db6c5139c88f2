// The application's side of the archive document: the archive's aliases in
// the preference file, design documents made, filled and shown for stored
// records, and the delete confirmation. Installed at start-up.
#pragma once

#include "converter/archive/ArchiveDocument.h"

class TApplicationArchiveHost : public TArchiveHost {
 public:
  // Becomes gArchiveHost; the previous host comes back when it goes.
  TApplicationArchiveHost();
  ~TApplicationArchiveHost() override;

  AliasHandle GetDatabaseAlias(bool current) override;
  void WriteDatabaseAlias(AliasHandle alias, bool current) override;
  void PostNewDocumentCommand(int32_t command) override;
  void ShowOpenDocument(MOpenDocument* document) override;
  // Makes the design document of the kind, has it attach and read the
  // record, names it as a new untitled document and shows it. A failure
  // frees the half-made document and goes on to the caller.
  void OpenDocumentOnRecord(int16_t kind, CNeoPersist* record) override;
  bool ConfirmDelete(ConstStr255Param kind, ConstStr255Param name) override;

 private:
  TArchiveHost* fPrevious;
};

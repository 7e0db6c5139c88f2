// An entry of a sequence file as the readers (SequenceReaders.h) fill it:
// its data source, the document it belongs to, which a reader names after
// the file's first entry, and for the formats of several entries (IG,
// FASTA, '*seq:') the further entries a file holds. The temporary import
// document (TempDNADocument.h) is the entry the program reads into.
#pragma once

#include "converter/import/ImportDataSource.h"
#include "platform/toolbox/MacTypes.h"

class TList;

class MImportEntry : public MTempDataSource {
 public:
  // The title of the entry's document.
  virtual void NameDocument(ConstStr255Param name) = 0;
  // Whether the entry was read as IG (its terminator line).
  virtual void SetIGFlag(bool set) = 0;
  // A new further entry (a record of the entry alone, no document),
  // with the IG flag given, appended to `list`, which owns it from then on
  // (freed with TObject::Free).
  virtual MImportEntry& AddFurtherEntry(TList& list, bool igFlag) = 0;
};

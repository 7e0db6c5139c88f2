// TExportDocument: the database document of an export file, a small
// archive database of file type 'OVEX' (extension ".ovx") that carries one
// design document out of the archive as a document record. The converter
// and the program's open open an existing export file hidden (read-only,
// never written, no alert), refuse it unless it holds one design, and
// read the kind of that design's record; the export
// command creates a new file named from gExportFileName beside the
// preference file, adds its records and closes it, which puts it in the
// place of an earlier file of that name.
#pragma once

#include "converter/archive/DatabaseDocument.h"

#include <string>

constexpr OSType kExportFileType = FourCharCode("OVEX");
constexpr int16_t kNewExportFileCommand = 9990;
constexpr int16_t kOpenExportFileCommand = 9991;
constexpr int16_t kExportPutFileDialog = 6143;

// The name the next new export file takes (empty at start).
extern Str255 gExportFileName;

// An export file opened to read its one design that holds no design or
// more than one (the program's archive, say), refused before any record of
// it is read; the error is that of a refused file.
class CDesignCountFailure : public Failure {
 public:
  explicit CDesignCountFailure(int32_t designs) : Failure(kRefusedArchiveErr, kNoMessage), fDesigns(designs) {}
  int32_t GetDesignCount() const { return fDesigns; }

 private:
  int32_t fDesigns;
};

// What a file of `designs` design records holds, beside what an export
// holds: "holds 9 designs (an export holds one)", "holds no design (...)".
// The words of every refusal of such a file.
std::string DesignCountWords(int32_t designs);

class TExportDocument : public TOVDatabaseParent {
  CL_DECLARE_CLASS(TExportDocument, TOVDatabaseParent)

 public:
  TExportDocument() = default;

  // With a file (a database file object, taken over by the document): the
  // document of that file, opened hidden when `hide`. Without one: a new
  // file is created (CreateDatabaseFile 9990) beside its place and opened,
  // without an alert of its own; when none could be made the document stays
  // without a database. Every stored object is verified. On a failure after
  // the database was given to the document, the database is closed
  // (nothing is committed), a new file is deleted and the failure raised;
  // a new file's failure comes as a CDatabaseFileFailure naming its place.
  // With `oneDesign`, a file that does not hold exactly one design record
  // (CountDesignRecords) fails with a CDesignCountFailure once it is open,
  // before its records are verified.
  void IExportDocument(TFile* file, bool hide, bool oneDesign = false);
  // A new export document initialised by IExportDocument; on failure the
  // document (and with it the file object) is freed and the failure raised.
  static TExportDocument* MakeExportDocument(TFile* file, bool hide, bool oneDesign = false);

  // Prompt "Export this document as:", dialog 6143, default name
  // gExportFileName.
  void GetNewFileInfo(int16_t command, NewFileInfo& info) override;
  // A new export file is written whole beside the file of its name, which
  // it replaces when the document closes (nobody asked).
  bool PlacesNewFileWhenClosed() const override;
};

// Registers TExportDocument (and its base) with the class library.
void RegisterExportDocumentClass();

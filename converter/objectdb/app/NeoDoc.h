// The document adapters of the engine. CNeoDoc numbers every database
// document and keeps the ring of open ones, headed by the document of the
// current database; CNeoDocMA is a document whose file object is its
// database, and CNeoFileHandler saves it by committing the database in
// place.
#pragma once

#include "converter/objectdb/NeoTypes.h"
#include "platform/classlib/TDocument.h"

class CNeoDatabase;

class CNeoDoc : public TEditionDocument {
  CL_DECLARE_CLASS(CNeoDoc, TEditionDocument)

 public:
  // Numbered from a program-wide counter; enters the ring just after the
  // head and becomes the head.
  CNeoDoc();
  CNeoDoc(const CNeoDoc&) = delete;
  CNeoDoc& operator=(const CNeoDoc&) = delete;
  // Leaves the ring; a head that leaves hands over to the next document.
  ~CNeoDoc() override;

  virtual CNeoDatabase* getDatabase() const { return nullptr; }

  // Makes the document of the current database the head of the ring.
  static void makeCurrentFirst();

  int32_t fDocNumber;
  CNeoDoc* fNextDocument = nullptr;

  static CNeoDoc* FDocumentList;
  static int32_t FDocCount;
};

class CNeoDocMA : public CNeoDoc {
  CL_DECLARE_CLASS(CNeoDocMA, CNeoDoc)

 public:
  CNeoDocMA() = default;
  // The current database is never left pointing at this document's
  // database.
  ~CNeoDocMA() override;

  // Keeps typeCode, gives the document its file handler for `file` (a new
  // database from the application when nil) with fileType and scrapType,
  // and takes the handler's file object as the database.
  void initDocument(TFile* file, OSType typeCode, OSType fileType, OSType scrapType);

  TFileHandler* DoMakeFileHandler(TFile* file) override;
  // The class library's answer with the data fork set to the database's
  // length.
  void DoNeedDiskSpace(TFile* file, int32_t& dataForkBytes, int32_t& rsrcForkBytes) override;
  // Commits the database in place.
  void DoWrite(TFile* file, bool makingCopy) override;
  // The database stays open while the document is open.
  bool KeepsFileOpen() const override { return true; }

  CNeoDatabase* getDatabase() const override { return fDatabase; }
  void setDatabase(CNeoDatabase* database);
  OSType getTypeCode() const { return fTypeCode; }
  bool isChanged() const { return GetChangeCount() > 0; }
  void changeCount(bool increase) { SetChangeCount(increase ? GetChangeCount() + 1 : 0); }
  // Asks the database to purge `bytes`; lowers `bytes` by what was freed
  // and answers whether it fell below 1.
  bool purgeDatabase(int32_t& bytes);

 private:
  CNeoDatabase* fDatabase = nullptr;
  OSType fTypeCode = 0;
};

class CNeoFileHandler : public TFileHandler {
  CL_DECLARE_CLASS(CNeoFileHandler, TFileHandler)

 public:
  CNeoFileHandler(CNeoDocMA* document, TFile* file) : TFileHandler(document, file) {}

  // An open database is closed (its FSSpec kept) before the class
  // library's read opens it again.
  void ReadDocument(bool forPrinting) override;
  // Save, save as and save a copy without a temporary file, after the
  // disk-space check; failures are raised again with the message of the
  // mode (0x00820002, 0x00820007, 0x00820008).
  void SaveDocument(SaveMode mode, const FSSpec* target) override;
  // Only the document's own write runs.
  void WriteDocument(TFile* file, bool makingCopy) override;

 protected:
  // The free bytes of the volume that holds `spec`.
  virtual OSErr getVolumeFreeBytes(const FSSpec& spec, int64_t& freeBytes);
  // Fails with -34 when the document does not fit on the volume of
  // `target`, counting the space of the file it replaces.
  void checkDiskSpace(const FSSpec& target);
};

constexpr int32_t kNeoSaveMessage = 0x00820002;
constexpr int32_t kNeoSaveAsMessage = 0x00820007;
constexpr int32_t kNeoSaveACopyMessage = 0x00820008;
// Disk space is counted in blocks of this size.
constexpr int32_t kNeoAllocationBlock = 4096;

// Documents of the class library, headless:
//
//   TDocument            change count, scrap type; enters itself in the
//                        current application's document list
//    └ TFileBasedDocument  a document kept in a file, read and saved
//                          through its file handler
//       └ TEditionDocument
//
// TFileHandler owns the document's file object and runs the read and save
// sequences; documents say what to read and write (DoRead, DoWrite) and
// how much disk space they need (DoNeedDiskSpace).
#pragma once

#include "platform/classlib/TObject.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

class TApplication;
class TCommand;
class TFile;
class TFileHandler;

class TDocument : public TObject {
  CL_DECLARE_CLASS(TDocument, TObject)

 public:
  TDocument();
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;
  ~TDocument() override;

  // Modifications since the document was last saved or read.
  virtual int32_t GetChangeCount() const { return fChangeCount; }
  virtual void SetChangeCount(int32_t count) { fChangeCount = count; }
  OSType GetScrapType() const { return fScrapType; }
  void SetScrapType(OSType type) { fScrapType = type; }

  // A change of the document's contents: counts one modification.
  virtual void Changed(int32_t change, TObject* changedObject);
  // The title its windows show (a length-prefixed string).
  void GetTitle(StringPtr title) const;
  virtual void SetTitle(ConstStr255Param title);
  // Posts a command for this document to the application's queue.
  void PostCommand(TCommand* command);
  // Closes the document's windows; the document stays.
  virtual void Close() {}
  // Closes, then frees the document.
  virtual void CloseAndFree();

 private:
  friend class TApplication;
  TApplication* fApplication = nullptr;
  int32_t fChangeCount = 0;
  Str255 fTitle = {0};
  OSType fScrapType = 0;
};

// Save modes of the file handler.
enum SaveMode : int16_t { kSaveDocument = 0, kSaveDocumentAs = 1, kSaveACopy = 2 };

class TFileBasedDocument : public TDocument {
  CL_DECLARE_CLASS(TFileBasedDocument, TDocument)

 public:
  TFileBasedDocument() = default;
  // Frees the file handler and with it the file object.
  ~TFileBasedDocument() override;

  // Gives the document its file handler for `file` (a new file object from
  // the current application when nil) and keeps the file type.
  void IFileBasedDocument(TFile* file, OSType fileType, OSType scrapType);

  virtual TFileHandler* DoMakeFileHandler(TFile* file);
  virtual void DoRead(TFile* file, bool forPrinting);
  virtual void DoWrite(TFile* file, bool makingCopy);
  // The bytes the document needs on disk, per fork.
  virtual void DoNeedDiskSpace(TFile* file, int32_t& dataForkBytes, int32_t& rsrcForkBytes);
  // Whether the file stays open after the document was read.
  virtual bool KeepsFileOpen() const { return false; }

  void ReadFromFile(bool forPrinting);
  void Save();
  void SaveAs(const FSSpec& target);
  void SaveACopy(const FSSpec& target);

  TFileHandler* GetFileHandler() const { return fFileHandler; }
  TFile* GetFile() const;
  OSType GetFileType() const { return fFileType; }
  int8_t GetOpenPermission() const { return fOpenPermission; }
  void SetOpenPermission(int8_t permission) { fOpenPermission = permission; }

 private:
  TFileHandler* fFileHandler = nullptr;
  OSType fFileType = 0;
  int8_t fOpenPermission = fsRdWrPerm;
};

class TEditionDocument : public TFileBasedDocument {
  CL_DECLARE_CLASS(TEditionDocument, TFileBasedDocument)

 public:
  TEditionDocument() = default;
};

class TFileHandler : public TObject {
  CL_DECLARE_CLASS(TFileHandler, TObject)

 public:
  // Takes over the file object.
  TFileHandler(TFileBasedDocument* document, TFile* file);
  TFileHandler(const TFileHandler&) = delete;
  TFileHandler& operator=(const TFileHandler&) = delete;
  ~TFileHandler() override;

  // Opens the file with the document's permission, has the document read
  // it, and closes it unless the document keeps it open.
  virtual void ReadDocument(bool forPrinting);
  // Saves in place (kSaveDocument) or into `target` (the other modes).
  virtual void SaveDocument(SaveMode mode, const FSSpec* target);
  // Opens the file for writing, has the document write it, closes it.
  virtual void WriteDocument(TFile* file, bool makingCopy);

  TFileBasedDocument* GetDocument() const { return fDocument; }
  TFile* GetFile() const { return fFile; }
  bool HasFile() const { return fHasFile; }
  void SetHasFile(bool hasFile) { fHasFile = hasFile; }

 private:
  TFileBasedDocument* fDocument;
  TFile* fFile;
  bool fHasFile = false;
};

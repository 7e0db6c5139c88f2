// The object layer over the trace-file library (trace/TraceFile.h):
//
//   TNRVFFile           a file object that owns one open trace structure on
//                       its data fork; every operation forwards to the
//                       library and raises a non-zero result as a failure,
//                       except where an answer of false stands for "absent",
//                       and except CloseTraceData and the close, which
//                       return the code
//    └ TUntypedNRVFFile  the importer's file object (application kind
//                        9993): type 'NRV1', creator 'PCR ', with a format
//                        code (-1 when made; 1 or 2 set by the importer)
//   TNRVFDocument       the document kind of trace files, with the three
//                       hooks its file handler asks while copying entries
//    └ TTempNRVFDocument the import document: reads bases and the clear
//                        range into its import data source
//   TFixedFileHandler, TSimpleNRVFFileHandler, TNRVFFileHandler
//                       save a document through a new file beside the
//                       destination that then replaces it in one step
//   TFileFormatter      two values and four hooks, made only by class name
//
// The trace-file types: an application-wide sorted list made by
// InitTraceFileTypes ('NRV1'); the application's start-up then adds 'NRVI'.
//
// Saving: the folder of temporary items is asked for (FindFolder 'temp'),
// and no volume here has one, so the new file is always made beside the
// destination and replaces it by one rename, keeping its permission bits;
// the data and the folder are flushed. A failure while writing leaves the
// destination as it was.
//
// Opening: the pre-reading opens a candidate trace file for reading only;
// a structure cannot be made in an empty data fork opened so (the file
// layer refuses the write with wrPermErr), and that failure is the
// pre-reading's to swallow.
#pragma once

#include "converter/import/ImportDataSource.h"
#include "converter/import/trace/TraceFile.h"
#include "platform/classlib/Scripting.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>

// ---- the list of trace-file types -------------------------------------------------------

void InitTraceFileTypes();
// Inserts a type into the list (made when missing).
void AddTraceFileType(OSType type);
bool IsListedTraceFileType(OSType type);
// Frees the list (the end of the program, and tests).
void FreeTraceFileTypes();

// ---- file objects --------------------------------------------------------------------

// The class library's resource-fork usage codes.
enum : int16_t { kNoResourceFork = 0, kReadResourceFork = 1, kReadWriteResourceFork = 2 };

class TNRVFFile : public TFile, public MScriptableObject {
  CL_DECLARE_CLASS(TNRVFFile, TFile)

 public:
  TNRVFFile() = default;
  TNRVFFile(const TNRVFFile&) = delete;
  TNRVFFile& operator=(const TNRVFFile&) = delete;
  // Closes the structure (and the file) when still open.
  ~TNRVFFile() override;

  DescType GetObjectClass() const override { return FourCharCode("file"); }

  // The class library's file initialisation.
  virtual void IFile(OSType fileType, OSType creator, bool usesDataFork, int16_t resourceUsage, bool keepsDataOpen,
                     bool keepsResourceOpen);
  // Write-through off, every entry the filter accepts copied into the
  // destination's structure, write-through on again; the library's code.
  virtual OSErr CopyEntriesTo(TNRVFFile& destination, TraceEntryFilter filter, void* userData);
  // Opens the data fork (read only) when it is not open; 0 on error.
  virtual OSErr GetDataForkLength(int32_t& length);
  virtual OSErr MakeAlias(AliasHandle& alias);
  virtual bool IsTraceFileType(OSType type);
  virtual void CreateTraceData(int32_t initialSize, int32_t capacity);
  virtual void OpenTraceData();
  virtual void CompactTraceData(int32_t threshold);
  // The handle becomes empty whatever the code, which is returned.
  virtual OSErr CloseTraceData();
  virtual TraceRef GetTraceHandle() const { return fTrace; }
  virtual void GetGrowthSettings(int32_t& growth, int16_t& dirGrowth, int32_t& userValue);
  virtual void SetGrowthSettings(int32_t growth, int16_t dirGrowth);
  virtual void SetFlushMode(int32_t mode);
  virtual void PutItem(OSType tag, int32_t number, int16_t type, int16_t elementSize, int32_t count, int32_t dataSize,
                       Handle data);
  virtual void PutItemDetached(OSType tag, int32_t number, int16_t type, int16_t elementSize, int32_t count,
                               int32_t dataSize, Handle data);
  virtual void WriteItemData(OSType tag, int32_t number, int16_t type, int16_t elementSize, int32_t count,
                             int32_t dataSize, const void* buffer);
  virtual void SetWriteThrough(bool on);
  virtual void FlushTraceData();
  // False without a failure when the item is absent.
  virtual bool GetItem(OSType tag, int32_t number, Handle& data);
  virtual bool GetItemDetached(OSType tag, int32_t number, Handle& data);
  // Count 0 first; false when absent; true when present, also when empty.
  virtual bool ReadItemData(OSType tag, int32_t number, int32_t maxCount, void* buffer, int32_t& count);
  virtual void RemoveEntry(OSType tag, int32_t number);
  virtual void PurgeRemovedEntries();
  // Never fails.
  virtual bool HasEntry(OSType tag, int32_t number);
  // Each variable may be null and is cleared first; false when absent.
  virtual bool GetEntryInfo(OSType tag, int32_t number, int16_t* type, int16_t* elementSize, int32_t* count,
                            int32_t* dataSize, Handle* data);
  virtual bool GetElementCount(OSType tag, int32_t number, int32_t& count);
  virtual void GetNextEntryNumber(OSType tag, int32_t& number);
  virtual void RenameEntry(OSType tag, int32_t number, OSType newTag, int32_t newNumber);

  // A file of a trace type: after the class library's open, an empty data
  // fork gets a new structure (1024 bytes, 32 entries) and any other is
  // opened; a structure that fails closes the file again and answers its
  // code.
  OSErr OpenFile(int8_t permission) override;
  // The structure first, then the file; the structure's code wins.
  OSErr CloseFile() override;
  // Raw reads and writes of a trace type's data fork do nothing.
  OSErr ReadData(void* buffer, int32_t& count) override;
  OSErr WriteData(const void* buffer, int32_t& count) override;

  int16_t GetResourceUsage() const { return fResourceUsage; }

 private:
  TraceRef fTrace = nullptr;
  int16_t fResourceUsage = kNoResourceFork;
  bool fUsesDataFork = true;
  bool fKeepsDataOpen = false;
  bool fKeepsResourceOpen = false;
};

class TUntypedNRVFFile : public TNRVFFile {
  CL_DECLARE_CLASS(TUntypedNRVFFile, TNRVFFile)

 public:
  TUntypedNRVFFile() = default;
  // Type 'NRV1', creator 'PCR ', the data fork, resource usage 2, neither
  // fork kept open.
  void IUntypedNRVFFile();
  void SetFormatCode(int16_t code) { fFormatCode = code; }
  int16_t GetFormatCode() const { return fFormatCode; }
  // Any type once a code is set; with -1, the list decides.
  bool IsTraceFileType(OSType type) override;

 private:
  int16_t fFormatCode = -1;
};

// A new TUntypedNRVFFile, initialised: the application's file of kind 9993.
TUntypedNRVFFile* NewUntypedNRVFFile();

// ---- documents --------------------------------------------------------------------

class TNRVFDocument : public TEditionDocument {
  CL_DECLARE_CLASS(TNRVFDocument, TEditionDocument)

 public:
  TNRVFDocument() = default;
  TFileHandler* DoMakeFileHandler(TFile* file) override;

  // The hooks of the entry copy of a save: a value before, whether each
  // entry is copied, the value back after.
  virtual int32_t BeforeCopyingEntries() { return 0; }
  virtual bool ShouldCopyEntry(const TraceEntry& entry, int32_t value);
  virtual void AfterCopyingEntries(int32_t value);
};

class TTempNRVFDocument : public TNRVFDocument, public MTempDataSource {
  CL_DECLARE_CLASS(TTempNRVFDocument, TNRVFDocument)

 public:
  TTempNRVFDocument() = default;
  // The file is taken over; type 'NRV1', an empty feature list, no
  // intron list; the file is only read.
  void ITempNRVFDocument(TFile* file, int16_t formatCode);
  // The bases of ('PBAS', 1), or ('SSEQ', 1) for code 2 or a file of type
  // 'NRVI': letters folded to upper case, the fifteen base letters kept,
  // anything else skipped. For a file of type 'NRV1' with ('FVoc', 1),
  // ('FTab', 1) and ('Feat', 1), the clear range's ignore placeholders.
  void DoRead(TFile* file, bool forPrinting) override;
  int16_t GetFormatCode() const { return fFormatCode; }

 private:
  int16_t fFormatCode = -1;
};

// ---- file handlers ------------------------------------------------------------------

class TFixedFileHandler : public TFileHandler {
  CL_DECLARE_CLASS(TFixedFileHandler, TFileHandler)

 public:
  TFixedFileHandler(TFileBasedDocument* document, TFile* file) : TFileHandler(document, file) {}
  // Every save writes a new file beside the destination (the document's
  // file for kSaveDocument), which then replaces it in one step.
  void SaveDocument(SaveMode mode, const FSSpec* target) override;

 protected:
  // The safe save into `destination`. A destination that exists and that
  // nobody may write counts as locked (fLckdErr, before anything is
  // written); a failure while writing leaves it as it was.
  void SafeSave(const FSSpec& destination, bool makingCopy);
  // Writes the document into the new file, open for writing.
  virtual void WriteNewFile(TFile& newFile, bool makingCopy);
  // A new file object of the document's file's kind.
  virtual TFile* MakeNewFile();
};

class TSimpleNRVFFileHandler : public TFixedFileHandler {
  CL_DECLARE_CLASS(TSimpleNRVFFileHandler, TFixedFileHandler)

 public:
  TSimpleNRVFFileHandler(TFileBasedDocument* document, TFile* file);
  // Asks for the destination with the put-file dialog, then saves there
  // (a cancel raises the cancel failure, which shows no alert).
  void SaveAs();

 protected:
  // Every entry of the document's current trace file goes into the new
  // one (CopyEntries) before the document writes itself.
  void WriteNewFile(TFile& newFile, bool makingCopy) override;
  TFile* MakeNewFile() override;
  virtual OSErr CopyEntries(TNRVFFile& source, TNRVFFile& destination);

  TNRVFFile* GetSourceFile() const;
};

class TNRVFFileHandler : public TSimpleNRVFFileHandler {
  CL_DECLARE_CLASS(TNRVFFileHandler, TSimpleNRVFFileHandler)

 public:
  TNRVFFileHandler(TNRVFDocument* document, TFile* file) : TSimpleNRVFFileHandler(document, file), fNRVFDocument(document) {}

 protected:
  // Through the document's hooks.
  OSErr CopyEntries(TNRVFFile& source, TNRVFFile& destination) override;

 private:
  TNRVFDocument* fNRVFDocument;
};

class TFileFormatter : public TObject {
  CL_DECLARE_CLASS(TFileFormatter, TObject)

 public:
  TFileFormatter() = default;
  void Init(int32_t a, int32_t b) {
    fA = a;
    fB = b;
  }
  virtual void BeginFormatting() {}
  virtual void FormatItem() {}
  virtual void EndFormatting() {}
  virtual bool CanFormat() { return true; }

  int32_t fA = 0;
  int32_t fB = 0;
};

// Enters the trace classes in the class registry.
void RegisterTraceClasses();

// Documents of the class library, headless:
//
//   TDocument            change count, scrap type, title, windows; enters
//                        itself in the current application's document list
//                        and passes unhandled commands to the application
//    └ TFileBasedDocument  a document kept in a file, read and saved
//                          through its file handler
//       └ TEditionDocument
//
// TFileHandler owns the document's file object and runs the read and save
// sequences; documents say what to read and write (DoRead, DoWrite) and
// how much disk space they need (DoNeedDiskSpace).
#pragma once

#include "platform/classlib/Scripting.h"
#include "platform/classlib/TEventHandler.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

#include <string>
#include <vector>

class TApplication;
class TCommand;
class TFile;
class TFileHandler;
class TWindow;

class TDocument : public TEventHandler, public MScriptableObject {
  CL_DECLARE_CLASS(TDocument, TEventHandler)

 public:
  TDocument();
  // Frees the windows still open and leaves the application (commands of
  // the document that could still be undone are committed first).
  ~TDocument() override;

  // Modifications since the document was last saved or read.
  virtual int32_t GetChangeCount() const { return fChangeCount; }
  virtual void SetChangeCount(int32_t count) { fChangeCount = count; }
  bool IsChanged() const { return GetChangeCount() > 0; }
  OSType GetScrapType() const { return fScrapType; }
  void SetScrapType(OSType type) { fScrapType = type; }

  // A change announced to the document's dependents: counts one
  // modification when it alters what the document holds (ChangeAltersContents),
  // then tells the dependents.
  void Changed(ChangeID change, TObject* changedBy = nullptr) override;
  // Whether an announced change alters the document's contents, which a
  // save keeps; every change does by default. A document whose dependents
  // are also told of what alters nothing it keeps (a selection, a sort)
  // answers false for those, so that they make no modification to save.
  virtual bool ChangeAltersContents(ChangeID change) const;
  // The title its windows show (a length-prefixed string).
  void GetTitle(StringPtr title) const;
  virtual void SetTitle(ConstStr255Param title);

  // The title of a new document that has none yet: fills `title` and
  // answers true, or answers false to keep the document untitled (the
  // base does).
  virtual bool MakeUntitledName(StringPtr title);

  // Making a new document: its initial contents, then its windows, shown.
  virtual void DoInitialState();
  virtual void MakeWindows();
  virtual void ShowWindows();

  // The document's windows, in the order made.
  void AddWindow(TWindow* window);
  void ForgetWindow(TWindow* window);
  int32_t CountWindows() const { return int32_t(fWindows.size()); }
  TWindow* WindowAt(int32_t index) const { return fWindows.at(size_t(index)); }

  // Closes every window of the document; the document stays.
  virtual void Close();
  // The person closes `window` of the document (its close box, File >
  // Close): the document closes through its close command when the window
  // closes it (fClosesDocument) and is its last, else the window alone.
  virtual void CloseWindow(TWindow* window);
  // Closes, then frees the document (it leaves the application).
  virtual void CloseAndFree();
  // The command that closes the document (TCloseDocCommand by default).
  virtual TCommand* MakeCloseCommand(CommandNumber command);
  // Saves the document; the base has nothing to save.
  virtual void SaveDocument();
  // Hands the document what its windows hold and give it only when they
  // are left (a page's typed fields), so that a question to save sees it;
  // false when a value was refused (its alert shown). The base's windows
  // hold nothing of the kind.
  virtual bool CommitWindowEdits() { return true; }
  // At the system's request to end, which does not wait for a value to be
  // mended: what the windows hold and refuse is given up without an alert
  // (a field shows its last accepted text again), so that CommitWindowEdits
  // then hands the rest over. The base's windows hold nothing of the kind.
  virtual void GiveUpRefusedEdits() {}

  // The document stays open when its windows close (the quit command
  // closes such a document's windows alone).
  bool fKeepsOpenWithoutWindows = false;

  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;

  // Scripting: a document ('docu') answers its name ('pnam', its title);
  // a set of any property changes the document and is undoable.
  DescType GetObjectClass() const override { return cDocument; }
  OSErr GetProperty(AEDesc& reply, DescType property) const override;
  void GetPropertyInfo(DescType property, ScriptPropertyInfo& info) const override;

 private:
  friend class TApplication;
  TApplication* fApplication = nullptr;
  int32_t fChangeCount = 0;
  OSType fScrapType = 0;
  // The title's characters (at most 255), kept at their own length: a
  // program may hold many documents without a title (the entries of an
  // import).
  std::string fTitle;
  std::vector<TWindow*> fWindows;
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
  void SaveDocument() override { Save(); }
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

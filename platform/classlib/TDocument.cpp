/*
 * Keeps a document's windows, title and change count, and moves file-based documents to and from
 * disk. A document enters the application's list when constructed and leaves it when destroyed.
 * Reading and saving go from the document to its file handler, which opens the file, calls back
 * DoRead or DoWrite for the contents and closes it again. IFileBasedDocument must run first, since
 * reading and saving fail without a handler.
 */
#include "platform/classlib/TDocument.h"

#include "platform/classlib/base/Failure.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/base/TFile.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TView.h"

#include <algorithm>
#include <cstring>

TDocument::TDocument() {
  if (gApplication) {
    gApplication->AddDocument(this);
    SetNextHandler(gApplication);
  }
}

TDocument::~TDocument() {
  std::vector<TWindow*> windows;
  // Emptied before any window is freed, so that a window calling ForgetWindow on its way out
  // cannot disturb the loop.
  windows.swap(fWindows);
  for (TWindow* w : windows) {
    // Cut loose first, so the window does not reach back into a document that is being destroyed.
    w->SetDocument(nullptr);
    w->Free();
  }
  if (gApplication) gApplication->ForgetCommandsOf(this);
  if (fApplication) fApplication->ForgetDocument(this);
}

bool TDocument::MakeUntitledName(StringPtr) { return false; }

void TDocument::DoInitialState() {}
void TDocument::MakeWindows() {}

void TDocument::ShowWindows() {
  // A copy: opening may reorder nothing here, but windows may close.
  std::vector<TWindow*> windows = fWindows;
  for (TWindow* w : windows) {
    if (std::find(fWindows.begin(), fWindows.end(), w) != fWindows.end()) w->Open();
  }
}

void TDocument::AddWindow(TWindow* window) {
  FailNIL(window);
  // Adding the same window twice keeps one entry; CloseWindow relies on the count to recognise the
  // last window.
  if (std::find(fWindows.begin(), fWindows.end(), window) == fWindows.end()) fWindows.push_back(window);
}

void TDocument::ForgetWindow(TWindow* window) { std::erase(fWindows, window); }

void TDocument::Changed(ChangeID change, TObject* changedBy) {
  // Counted before the dependents are told, so that they find IsChanged already up to date.
  if (ChangeAltersContents(change)) ++fChangeCount;
  TEventHandler::Changed(change, changedBy);
}

bool TDocument::ChangeAltersContents(ChangeID) const { return true; }

void TDocument::GetTitle(StringPtr title) const {
  // The length byte cannot overflow, because SetTitle takes at most 255 characters. A title of
  // four characters is stored as 4 and then the characters, with no terminating zero.
  title[0] = uint8_t(fTitle.size());
  std::memcpy(title + 1, fTitle.data(), fTitle.size());
}

void TDocument::SetTitle(ConstStr255Param title) { fTitle.assign(reinterpret_cast<const char*>(title + 1), title[0]); }

// Takes the last window each time and rereads the list, since closing one window may close others.
// The loop ends only when every window has left fWindows.
void TDocument::Close() {
  while (!fWindows.empty()) fWindows.back()->Close();
}

void TDocument::CloseWindow(TWindow* window) {
  FailNIL(window);
  // With two windows open, closing one closes just that window; closing the remaining one closes
  // the document, with its question to save.
  if (window->fClosesDocument && CountWindows() <= 1) {
    TCommand* close = MakeCloseCommand(cClose);
    FailNIL(close);
    gApplication->PerformCommand(close);
  } else {
    window->Close();
  }
}

void TDocument::CloseAndFree() {
  Close();
  // The document is gone after this; callers must not touch it again.
  Free();
}

TCommand* TDocument::MakeCloseCommand(CommandNumber command) {
  auto* close = new TCloseDocCommand;
  close->ICloseDocCommand(command, this);
  return close;
}

void TDocument::SaveDocument() {}

bool TDocument::DoMenuCommand(CommandNumber command) {
  switch (command) {
    case cClose: {
      TCommand* close = MakeCloseCommand(command);
      FailNIL(close);
      FailNIL(gApplication);
      gApplication->PerformCommand(close);
      return true;
    }
    case cSave:
      SaveDocument();
      return true;
    default:
      return TEventHandler::DoMenuCommand(command);
  }
}

void TDocument::DoSetupMenus() {
  TEventHandler::DoSetupMenus();
  Enable(cClose, true);
  // Follows the inherited setup, so the document's own answer stands: Save is offered only while
  // the change count is above 0.
  Enable(cSave, IsChanged());
}

// ---------------------------------------------------------------------------

TFileBasedDocument::~TFileBasedDocument() {
  delete fFileHandler;
  fFileHandler = nullptr;
}

void TFileBasedDocument::IFileBasedDocument(TFile* file, OSType fileType, OSType scrapType) {
  fFileType = fileType;
  SetScrapType(scrapType);
  if (!file) {
    FailNIL(gApplication);
    file = gApplication->DoMakeFile(fileType);
    FailNIL(file);
  }
  TFileHandler* handler = nullptr;
  try {
    handler = DoMakeFileHandler(file);
    FailNIL(handler);
  } catch (...) {
    // The file is this method's to free until a handler has taken it over, whether the caller
    // passed it or the application made it.
    file->Free();
    throw;
  }
  // Replaced only once the new handler exists, so a failure above leaves the document with its old
  // one. Deleting a handler frees its file object too.
  delete fFileHandler;
  fFileHandler = handler;
}

TFileHandler* TFileBasedDocument::DoMakeFileHandler(TFile* file) { return new TFileHandler(this, file); }

void TFileBasedDocument::DoRead(TFile*, bool) {}
void TFileBasedDocument::DoWrite(TFile*, bool) {}

void TFileBasedDocument::DoNeedDiskSpace(TFile*, int32_t& dataForkBytes, int32_t& rsrcForkBytes) {
  dataForkBytes = 0;
  rsrcForkBytes = 0;
}

TFile* TFileBasedDocument::GetFile() const { return fFileHandler ? fFileHandler->GetFile() : nullptr; }

void TFileBasedDocument::ReadFromFile(bool forPrinting) {
  FailNIL(fFileHandler);
  fFileHandler->ReadDocument(forPrinting);
}

void TFileBasedDocument::Save() {
  FailNIL(fFileHandler);
  fFileHandler->SaveDocument(kSaveDocument, nullptr);
}

void TFileBasedDocument::SaveAs(const FSSpec& target) {
  FailNIL(fFileHandler);
  fFileHandler->SaveDocument(kSaveDocumentAs, &target);
}

void TFileBasedDocument::SaveACopy(const FSSpec& target) {
  FailNIL(fFileHandler);
  fFileHandler->SaveDocument(kSaveACopy, &target);
}

// ---------------------------------------------------------------------------

TFileHandler::TFileHandler(TFileBasedDocument* document, TFile* file) : fDocument(document), fFile(file) {}

TFileHandler::~TFileHandler() {
  if (fFile) fFile->Free();
  fFile = nullptr;
}

void TFileHandler::ReadDocument(bool forPrinting) {
  FailNIL(fFile);
  FailOSErr(fFile->OpenFile(fDocument->GetOpenPermission()));
  try {
    fDocument->DoRead(fFile, forPrinting);
  } catch (...) {
    // The result of closing is dropped here so that the failure from DoRead is the one reported;
    // after a good read, a failed close is itself raised.
    if (!fDocument->KeepsFileOpen()) (void)fFile->CloseFile();
    throw;
  }
  if (!fDocument->KeepsFileOpen()) FailOSErr(fFile->CloseFile());
  fHasFile = true;
}

void TFileHandler::WriteDocument(TFile* file, bool makingCopy) {
  FailOSErr(file->OpenFile(fsRdWrPerm));
  try {
    // Emptied first, or shorter contents would leave an old tail: 200 bytes written over 500 would
    // keep the last 300.
    FailOSErr(file->SetDataLength(0));
    fDocument->DoWrite(file, makingCopy);
  } catch (...) {
    (void)file->CloseFile();
    throw;
  }
  FailOSErr(file->CloseFile());
}

void TFileHandler::SaveDocument(SaveMode mode, const FSSpec* target) {
  FailNIL(fFile);
  if (mode == kSaveDocument) {
    // A new document's file may not exist on disk yet, and opening it for writing needs one.
    if (!FSpExists(fFile->GetFileSpec())) FailOSErr(fFile->CreateFile());
    WriteDocument(fFile, false);
    fHasFile = true;
    return;
  }
  FailNIL(target);
  TFile copy(fFile->GetFileType(), fFile->GetFileCreator());
  // A copy is written through a temporary file object of the same type and creator, so the
  // document stays with its own file. Save As points the document's own file object at the target,
  // and later saves go there.
  TFile* file = mode == kSaveACopy ? &copy : fFile;
  file->Specify(*target);
  if (!FSpExists(*target)) FailOSErr(file->CreateFile());
  WriteDocument(file, mode == kSaveACopy);
  // Making a copy leaves this flag alone, since the document itself gained no file.
  if (mode == kSaveDocumentAs) fHasFile = true;
}

OSErr TDocument::GetProperty(AEDesc& reply, DescType property) const {
  if (property != pName) return MScriptableObject::GetProperty(reply, property);
  Str255 title;
  GetTitle(title);
  return AECreateTextDesc(title, &reply);
}

void TDocument::GetPropertyInfo(DescType, ScriptPropertyInfo& info) const {
  // Starts from a fresh record, so nothing the caller left in it survives; the answer is the same
  // for every property.
  info = ScriptPropertyInfo{};
  info.canUndo = true;
  info.causesChange = true;
  info.notify = const_cast<TDocument*>(this);
}

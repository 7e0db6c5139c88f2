/*
 * Connects the archive and database documents to the running application, through two global host
 * pointers that one object takes over while it lives. Calls about files, preferences and commands
 * pass on to gApplication or gPreferenceDocument, with a harmless answer when that global is null.
 * Alias handles are copied in both directions, so the two sides do not share one. Opening a stored
 * design and confirming a deletion build objects that an owner holds, so leaving early by return
 * or failure frees them.
 */
#include "converter/documents/ApplicationArchiveHost.h"

#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/ProgramResources.h"
#include "converter/documents/ToolDialogs.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDialogView.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"

namespace {

constexpr IDType kDeleteTextID = 0x54455854;  // 'TEXT'

}  // namespace

TApplicationArchiveHost::TApplicationArchiveHost()
    : fPreviousArchiveHost(gArchiveHost), fPreviousDatabaseHost(gDatabaseHost) {
  // The initialiser list has already saved both old hosts; had these assignments come first, the
  // object would have saved itself as its own predecessor.
  gArchiveHost = this;
  gDatabaseHost = this;
}

TApplicationArchiveHost::~TApplicationArchiveHost() {
  // Each global is put back only while it still points here, so a host installed later keeps its
  // place.
  if (gArchiveHost == this) gArchiveHost = fPreviousArchiveHost;
  if (gDatabaseHost == this) gDatabaseHost = fPreviousDatabaseHost;
}

TFile* TApplicationArchiveHost::DoMakeFile(int16_t, OSType fileType) {
  return gApplication ? gApplication->DoMakeFile(fileType) : nullptr;
}

std::string TApplicationArchiveHost::GetPreferenceFolder() {
  TFile* file = gPreferenceDocument ? gPreferenceDocument->GetFile() : nullptr;
  if (!file) return ".";
  const std::string& path = file->GetFileSpec().path;
  // A path of "/home/a/Prefs" gives "/home/a"; a bare "Prefs" has no slash and gives ".".
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void TApplicationArchiveHost::SetDatabaseIsOpen(bool open) {
  if (gPreferenceDocument) gPreferenceDocument->SetDatabaseIsOpen(open);
}

AliasHandle TApplicationArchiveHost::GetDatabaseAlias(bool current) {
  Handle alias = gPreferenceDocument ? gPreferenceDocument->GetDatabaseAlias(current) : nullptr;
  if (!alias) return nullptr;
  Handle copy = alias;
  // HandToHand puts a new handle into copy, so the caller gets its own and the preference document
  // keeps the original. A failed copy looks the same to the caller as no alias: null.
  return HandToHand(&copy) == noErr ? copy : nullptr;
}

void TApplicationArchiveHost::WriteDatabaseAlias(AliasHandle alias, bool current) {
  if (!gPreferenceDocument) return;
  // The preference file takes the handle it is given: it gets a copy.
  Handle copy = alias;
  // A null alias is passed on as null. A failed copy raises here, before the preference document
  // is touched.
  if (copy) FailOSErr(HandToHand(&copy));
  gPreferenceDocument->WriteDatabaseAlias(copy, current);
}

void TApplicationArchiveHost::PostNewDocumentCommand(int32_t command) {
  if (gApplication) gApplication->PostCommandNumber(command);
}

void TApplicationArchiveHost::ShowOpenDocument(MOpenDocument* document) {
  if (auto* open = dynamic_cast<TOVDocument*>(document)) open->ShowDocumentWindow();
}

void TApplicationArchiveHost::OpenDocumentOnRecord(int16_t kind, CNeoPersist* record) {
  TDocument* made = MakeDocumentForCommand(kind, nullptr);
  auto* document = dynamic_cast<TDNAPCRDocument*>(made);
  if (!document) {
    // The cast gives null both for no document and for one of another class; only the second has
    // something to free.
    if (made) made->Free();
    RaiseFailure(kKindNotBuiltErr);
  }
  CObjectOwner<TDNAPCRDocument> owner(document);
  try {
    document->OpenFromRecord(record);
  } catch (const CStoredDesignFailure& failure) {
    // Said with the design's name and why; nothing opens.
    ShowStoredDesignFailure(failure);
    // The owner still holds the document, so this return frees it. Other failures free it too but
    // go on to the caller.
    return;
  }
  document->MakeWindows();
  Str255 title;
  if (document->MakeUntitledName(title)) document->SetTitle(title);
  document->ShowDocumentWindow();
  owner.HandOn();  // the document stays open
}

bool TApplicationArchiveHost::ConfirmDelete(ConstStr255Param kind, const std::string& name) {
  EnsureProgramResource(kViewResourceType, kDeleteDialogView);
  TView* root = DoCreateViews(nullptr, nullptr, kDeleteDialogView);
  FailNIL(root);
  CObjectOwner<TView> owner(root);
  auto* window = dynamic_cast<TWindow*>(root);
  auto* dialog = window ? dynamic_cast<TDialogView*>(window->FindSubView(kDialogViewID)) : nullptr;
  FailNIL(dialog);
  // Delete is what the dialog asks about, so it is the item Return chooses.
  dialog->fDefaultItem = kDeleteItem;
  const std::string kindText = PStrToString(kind);
  // The match is exact: any kind text but "document" gets the results title.
  window->SetTitle(kindText == "document" ? "Delete Document" : "Delete Results");
  if (auto* text = dynamic_cast<TStaticText*>(window->FindSubView(kDeleteTextID))) {
    text->SetText(WithParams(text->GetText(), {kindText, name}), false);
    text->GrowToItsLines();
  }
  return PoseModally(window) == kDeleteItem;
}

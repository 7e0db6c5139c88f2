#include "converter/documents/ApplicationArchiveHost.h"

#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/PreferenceDocument.h"
#include "platform/classlib/Failure.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TFile.h"
#include "platform/toolbox/Memory.h"

TApplicationArchiveHost::TApplicationArchiveHost()
    : fPreviousArchiveHost(gArchiveHost), fPreviousDatabaseHost(gDatabaseHost) {
  gArchiveHost = this;
  gDatabaseHost = this;
}

TApplicationArchiveHost::~TApplicationArchiveHost() {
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
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void TApplicationArchiveHost::SetDatabaseIsOpen(bool open) {
  if (gPreferenceDocument) gPreferenceDocument->SetDatabaseIsOpen(open);
}

bool TApplicationArchiveHost::ConfirmReplace(const FSSpec&) { return false; }

AliasHandle TApplicationArchiveHost::GetDatabaseAlias(bool current) {
  Handle alias = gPreferenceDocument ? gPreferenceDocument->GetDatabaseAlias(current) : nullptr;
  if (!alias) return nullptr;
  Handle copy = alias;
  return HandToHand(&copy) == noErr ? copy : nullptr;
}

void TApplicationArchiveHost::WriteDatabaseAlias(AliasHandle alias, bool current) {
  if (!gPreferenceDocument) return;
  // The preference file takes the handle it is given: it gets a copy.
  Handle copy = alias;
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
    if (made) made->Free();
    RaiseFailure(kKindNotBuiltErr);
  }
  CObjectOwner<TDNAPCRDocument> owner(document);
  document->OpenFromRecord(record);
  document->MakeWindows();
  Str255 title;
  if (document->MakeUntitledName(title)) document->SetTitle(title);
  document->ShowDocumentWindow();
  owner.HandOn();  // the document stays open
}

bool TApplicationArchiveHost::ConfirmDelete(ConstStr255Param, ConstStr255Param) {
  // Dialog 2200 has no answer on the headless layer: nothing is deleted.
  return false;
}

#include "converter/documents/ApplicationArchiveHost.h"

#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "platform/classlib/Failure.h"

TApplicationArchiveHost::TApplicationArchiveHost() : fPrevious(gArchiveHost) { gArchiveHost = this; }

TApplicationArchiveHost::~TApplicationArchiveHost() {
  if (gArchiveHost == this) gArchiveHost = fPrevious;
}

AliasHandle TApplicationArchiveHost::GetDatabaseAlias(bool) {
  // The preference document keeps the aliases; without it there are none.
  return nullptr;
}

void TApplicationArchiveHost::WriteDatabaseAlias(AliasHandle, bool) {}

void TApplicationArchiveHost::PostNewDocumentCommand(int32_t) {}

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
  try {
    document->OpenFromRecord(record);
    Str255 title;
    if (document->MakeUntitledName(title)) document->SetTitle(title);
    document->ShowDocumentWindow();
  } catch (...) {
    document->Free();
    throw;
  }
}

bool TApplicationArchiveHost::ConfirmDelete(ConstStr255Param, ConstStr255Param) {
  // Dialog 2200 is posed by the dialog layer; nobody answers it here.
  return false;
}

/*
 * Builds a report document from the archive's selected result, titles its window from the sequence
 * name and date, and leads back to the source document. IResultsDocument must run first, since it
 * fills the fields that the other methods read. The report text and the picture copy belong to the
 * document, and its destructor frees whatever it still holds.
 */
#include "converter/archive/ResultsDocument.h"

#include "converter/archive/ResultRecords.h"
#include "converter/objectdb/NeoPersist.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TView.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

TResultsDocument::~TResultsDocument() {
  if (fPicture) DisposeHandle(fPicture);
  if (fReportText) DisposeHandle(fReportText);
  // fRegistered is set only after AddResultsDocument returns, so a document whose set-up failed
  // earlier does not ask to be removed.
  if (fRegistered && gDatabaseDocument) gDatabaseDocument->RemoveResultsDocument(this);
}

void TResultsDocument::IResultsDocument() {
  IFileBasedDocument(nullptr, kResultsFileType, kResultsFileType);
  FailNIL(gDatabaseDocument);
  CResultsData* result = gDatabaseDocument->GetSelectedResults();
  FailNIL(result);
  fReportText = result->GetReportText();
  if (Handle picture = result->GetPicture()) {
    // HandToHand works on a local, so if it fails fPicture stays null and the destructor cannot
    // dispose of the record's own picture.
    Handle copy = picture;
    FailOSErr(HandToHand(&copy));
    fPicture = copy;
  }
  fSourceDocumentID = result->GetSourceDocumentID();
  fResultsID = result->fID;
  result->GetSequenceName(fSequenceName);
  fDate = result->GetDate();
  gDatabaseDocument->AddResultsDocument(this);
  fRegistered = true;
}

void TResultsDocument::MakeWindows() {
  TView* root = DoCreateViews(this, nullptr, kResultsWindowViewID);
  FailNIL(root);
  if (auto* window = dynamic_cast<TWindow*>(root)) {
    Str255 title;
    GetTitle(title);
    window->SetTitle(PStrToString(title));
  }
}

bool TResultsDocument::MakeUntitledName(StringPtr title) {
  Str255 date;
  IUDateString(fDate, shortDate, date);
  PStrFromBytes(title, PStrToString(fSequenceName) + " " + PStrToString(date));
  return true;
}

void TResultsDocument::DoSetupMenus() {
  // The inherited set-up runs first, so that the two disabled items below have the last word.
  TFileBasedDocument::DoSetupMenus();
  Enable(cSave, false);
  Enable(cSaveAs, false);
}

Handle TResultsDocument::TakeReportText() {
  Handle text = fReportText;
  // Clearing the field passes ownership to the caller: the destructor will not free the text, and
  // a second call returns null.
  fReportText = nullptr;
  return text;
}

bool TResultsDocument::HasSourceDocument() const {
  // An ID of 0 means the result has no source, so no lookup is made.
  if (fSourceDocumentID == 0 || !gDatabaseDocument) return false;
  CRecordRef<CNeoPersist> record(gDatabaseDocument->FindDocument(fSourceDocumentID));
  return record.Get() != nullptr;
}

void TResultsDocument::OpenSourceDocument() {
  if (fSourceDocumentID != 0 && gDatabaseDocument) gDatabaseDocument->OpenStoredDocument(fSourceDocumentID);
}

void TResultsDocument::SelectWindows() {
  for (int32_t i = 0; i < CountWindows(); ++i) {
    TWindow* window = WindowAt(i);
    if (!window->IsShown()) window->Show(true, true);
    window->Select();
  }
}

#include "platform/classlib/TApplication.h"

#include "platform/classlib/Failure.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/TFile.h"

TApplication* gApplication = nullptr;

TApplication::TApplication(OSType creator, OSType mainFileType) : fCreator(creator), fMainFileType(mainFileType) {
  gApplication = this;
}

TApplication::~TApplication() {
  for (ArrayIndex i = 1; i <= fDocuments.GetSize(); ++i) static_cast<TDocument*>(fDocuments.At(i))->fApplication = nullptr;
  fDocuments.DeleteAll();
  if (gApplication == this) gApplication = nullptr;
}

bool TApplication::DoIdle(IdlePhase) { return false; }

TFile* TApplication::DoMakeFile(OSType fileType) { return new TFile(fileType, fCreator); }

TDocument* TApplication::DocumentAt(ArrayIndex index) const { return static_cast<TDocument*>(fDocuments.At(index)); }

void TApplication::AddDocument(TDocument* document) {
  FailNIL(document);
  if (document->fApplication == this) return;
  if (document->fApplication) document->fApplication->ForgetDocument(document);
  fDocuments.InsertLast(document);
  document->fApplication = this;
}

void TApplication::ForgetDocument(TDocument* document) {
  if (!document || document->fApplication != this) return;
  fDocuments.Delete(document);
  document->fApplication = nullptr;
}

#include "platform/classlib/TApplication.h"

#include "platform/classlib/Failure.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/TFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

TApplication* gApplication = nullptr;

void TApplication::GetProcessName(Str255 name) {
  const char* text = program_invocation_short_name;
  size_t length = text ? std::min<size_t>(std::strlen(text), 255) : 0;
  name[0] = uint8_t(length);
  if (length) std::memcpy(name + 1, text, length);
}

TApplication::TApplication(OSType creator, OSType mainFileType) : fCreator(creator), fMainFileType(mainFileType) {
  gApplication = this;
}

TApplication::~TApplication() {
  for (ArrayIndex i = 1; i <= fDocuments.GetSize(); ++i) static_cast<TDocument*>(fDocuments.At(i))->fApplication = nullptr;
  fDocuments.DeleteAll();
  while (fPendingCommands.GetSize()) {
    TObject* command = fPendingCommands.At(1);
    fPendingCommands.Delete(command);
    command->Free();
  }
  FreeIfObject(fLastCommand);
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

void TApplication::PostCommand(TCommand* command) {
  FailNIL(command);
  fPendingCommands.InsertLast(command);
}

int32_t TApplication::RunPendingCommands() {
  int32_t ran = 0;
  while (fPendingCommands.GetSize()) {
    auto* command = static_cast<TCommand*>(fPendingCommands.At(1));
    fPendingCommands.Delete(command);
    try {
      command->DoIt();
    } catch (...) {
      command->Free();
      throw;
    }
    ++ran;
    TDocument* context = command->GetContext();
    if (command->CausesChange() && context) context->SetChangeCount(context->GetChangeCount() + 1);
    if (command->CanUndo()) {
      FreeIfObject(fLastCommand);
      fLastCommand = command;
    } else {
      command->Free();
    }
  }
  return ran;
}

void TApplication::ForgetCommandsOf(TDocument* document) {
  for (ArrayIndex i = fPendingCommands.GetSize(); i >= 1; --i) {
    auto* command = static_cast<TCommand*>(fPendingCommands.At(i));
    if (command->GetContext() == document) {
      fPendingCommands.Delete(command);
      command->Free();
    }
  }
  if (fLastCommand && fLastCommand->GetContext() == document) fLastCommand = static_cast<TCommand*>(FreeIfObject(fLastCommand));
}

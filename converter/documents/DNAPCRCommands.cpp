#include "converter/documents/DNAPCRCommands.h"

#include "converter/documents/OVDocument.h"

void TZeroChangeCountCommand::IZeroChangeCountCommand(TOVDocument* document) {
  ICommand(0, document, false, false);
  fDocument = document;
}

void TZeroChangeCountCommand::DoIt() {
  if (fDocument) fDocument->SetChangeCount(0);
}

void TChangedCommand::IChangedCommand(TOVDocument* document, int32_t change) {
  ICommand(0, document, false, false);
  fDocument = document;
  fChange = change;
}

void TChangedCommand::DoIt() {
  if (fDocument) fDocument->Changed(fChange, nullptr);
}

void RegisterDocumentCommands() {
  RegisterClass<TZeroChangeCountCommand>();
  RegisterClass<TChangedCommand>();
}

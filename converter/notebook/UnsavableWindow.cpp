/*
 * Clears the document's change count before either way of closing, the Close call or the close
 * command, reaches TOVWindow.
 */
#include "converter/notebook/UnsavableWindow.h"

#include "platform/classlib/TCommand.h"
#include "platform/classlib/TDocument.h"

void TUnsavableWindow::MarkDocumentUnchanged() {
  if (TDocument* document = GetDocument()) document->SetChangeCount(0);
}

void TUnsavableWindow::Close() {
  // Must come first, because the base Close frees this window.
  MarkDocumentUnchanged();
  TOVWindow::Close();
}

bool TUnsavableWindow::DoMenuCommand(CommandNumber command) {
  if (command == cClose) MarkDocumentUnchanged();
  return TOVWindow::DoMenuCommand(command);
}

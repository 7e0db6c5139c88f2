#include "platform/classlib/TCommand.h"

void TCommand::ICommand(int32_t number, TDocument* context, bool canUndo, bool causesChange) {
  fNumber = number;
  fContext = context;
  fCanUndo = canUndo;
  fCausesChange = causesChange;
}

// Small commands the design documents post to the application's queue so
// that an action runs after the current event was handled.
#pragma once

#include "platform/classlib/TCommand.h"

#include <cstdint>

class TOVDocument;

// Sets the document's change count to 0: posted after a stored record was
// read, whose reading announced changes.
class TZeroChangeCountCommand : public TCommand {
  CL_DECLARE_CLASS(TZeroChangeCountCommand, TCommand)

 public:
  TZeroChangeCountCommand() = default;
  void IZeroChangeCountCommand(TOVDocument* document);
  void DoIt() override;

 private:
  TOVDocument* fDocument = nullptr;
};

// Announces a kept change id through the document's Changed.
class TChangedCommand : public TCommand {
  CL_DECLARE_CLASS(TChangedCommand, TCommand)

 public:
  TChangedCommand() = default;
  void IChangedCommand(TOVDocument* document, int32_t change);
  void DoIt() override;
  int32_t GetChange() const { return fChange; }

 private:
  TOVDocument* fDocument = nullptr;
  int32_t fChange = 0;
};

// Enters the commands in the class registry.
void RegisterDocumentCommands();

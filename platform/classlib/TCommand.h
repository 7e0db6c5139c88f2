// Commands of the class library: an action posted to the application's
// command queue so that it runs after the current event was handled. A
// command knows its number, its context (the document it works for),
// whether it can be undone and whether it changes its context.
#pragma once

#include "platform/classlib/TObject.h"

#include <cstdint>

class TDocument;

class TCommand : public TObject {
  CL_DECLARE_CLASS(TCommand, TObject)

 public:
  TCommand() = default;

  void ICommand(int32_t number, TDocument* context, bool canUndo, bool causesChange);

  virtual void DoIt() {}
  virtual void UndoIt() {}
  // By default the command is done again.
  virtual void RedoIt() { DoIt(); }

  int32_t GetCommandNumber() const { return fNumber; }
  TDocument* GetContext() const { return fContext; }
  bool CanUndo() const { return fCanUndo; }
  bool CausesChange() const { return fCausesChange; }

 private:
  int32_t fNumber = 0;
  TDocument* fContext = nullptr;
  bool fCanUndo = false;
  bool fCausesChange = false;
};

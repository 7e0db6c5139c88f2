// Two small commands of the application.
//
// TStartTrainingWheelsCommand: posted after each new DNA PCR document while
// training-wheels mode is on; it shows the help of a new design (topic
// 10001). Not undoable, changes nothing.
//
// TNewDBDocumentCommand: opens a new document for its command number (the
// archive, 9997) unless the program has an archive already. A failure to
// make it ends the program (it cannot work without one): the application is
// marked done, its CloseAtQuit runs, and the failure goes on to the caller
// (the start-up), which says it.
#pragma once

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"

class TStartTrainingWheelsCommand : public TCommand {
  CL_DECLARE_CLASS(TStartTrainingWheelsCommand, TCommand)

 public:
  TStartTrainingWheelsCommand() = default;
  void IStartTrainingWheelsCommand();
  void DoIt() override;
};

class TNewDBDocumentCommand : public TNewDocumentCommand {
  CL_DECLARE_CLASS(TNewDBDocumentCommand, TNewDocumentCommand)

 public:
  TNewDBDocumentCommand() = default;
  void DoIt() override;
};

// The help topic of a new design in training-wheels mode.
constexpr int16_t kTrainingWheelsHelpTopic = 10001;

// Posts a TStartTrainingWheelsCommand while training-wheels mode is on.
void PostTrainingWheels();

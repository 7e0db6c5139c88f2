#include "converter/documents/ApplicationCommands.h"

#include "converter/archive/ArchiveDocument.h"
#include "converter/documents/ApplicationGlobals.h"
#include "platform/classlib/base/Failure.h"

void TStartTrainingWheelsCommand::IStartTrainingWheelsCommand() { ICommand(cNoCommand, gApplication, false, false); }

void TStartTrainingWheelsCommand::DoIt() { ShowProgramHelpTopic(kTrainingWheelsHelpTopic); }

void TNewDBDocumentCommand::DoIt() {
  if (gDatabaseDocument || !gApplication) return;
  try {
    gApplication->OpenNewForCommand(GetCommandNumber());
  } catch (const Failure&) {
    // Without its archive the program cannot go on: it ends, and the
    // failure goes on to the start-up, which says what failed and where.
    gApplication->SetDone(true);
    gApplication->CloseAtQuit();
    throw;
  }
}

void PostTrainingWheels() {
  if (!gTrainingWheels || !gApplication) return;
  auto* command = new TStartTrainingWheelsCommand;
  command->IStartTrainingWheelsCommand();
  gApplication->PostCommand(command);
}

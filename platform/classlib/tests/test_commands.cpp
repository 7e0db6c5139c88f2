/*
 * Drives an application's command queue with commands that only write down their numbers, then
 * checks a document's title and change count. Commands are posted to a document, and the
 * application's RunPendingCommands runs them and returns how many ran. The tests compare that
 * count, the order noted in gRan, the document's change count and the last command the application
 * keeps.
 */
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/base/Failure.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Shared by the command tests, so each one clears it before posting anything.
std::vector<int32_t> gRan;

class TRecordingCommand : public TCommand {
 public:
  void DoIt() override {
    // Noted before the failure below, so a command that fails still leaves its number here.
    gRan.push_back(GetCommandNumber());
    if (GetCommandNumber() == 99) RaiseFailure(-1);
    // Posts from inside a run, so the queue grows while it is being worked off.
    if (GetCommandNumber() == 1) GetContext()->PostCommand(Make(GetChangedDocument(), 3, false, false));
  }
  static TRecordingCommand* Make(TDocument* doc, int32_t number, bool undo, bool change) {
    auto* c = new TRecordingCommand;
    c->ICommand(number, doc, undo, change);
    return c;
  }
};

TEST(Commands, RunInPostedOrderAndCountChangesOfTheirContext) {
  gRan.clear();
  TApplication app(0, 0);
  TDocument doc;
  doc.PostCommand(TRecordingCommand::Make(&doc, 1, false, true));
  doc.PostCommand(TRecordingCommand::Make(&doc, 2, true, false));
  EXPECT_EQ(app.GetPendingCommandCount(), 2);
  // Two were posted; the third is the 3 that command 1 posts as it runs.
  EXPECT_EQ(app.RunPendingCommands(), 3);
  EXPECT_EQ(gRan, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(doc.GetChangeCount(), 1);
  ASSERT_NE(app.GetLastCommand(), nullptr);
  // 3 ran last but was made without undo, so it does not displace the undoable 2.
  EXPECT_EQ(app.GetLastCommand()->GetCommandNumber(), 2);
}

// A command of a smaller priority number runs before those of greater
// numbers already waiting; equal priorities keep the order posted, also
// for a command posted while the queue runs.
TEST(Commands, QueuePriorityComesBeforeTheOrderPosted) {
  gRan.clear();
  TApplication app(0, 0);
  TDocument doc;
  const struct {
    int32_t number;
    int16_t priority;
  } posted[] = {{10, kDefaultQueuePriority}, {11, 32}, {12, kDefaultQueuePriority}, {13, 16}, {14, 32}, {1, 100}};
  for (const auto& p : posted) {
    TRecordingCommand* command = TRecordingCommand::Make(&doc, p.number, false, false);
    command->SetQueuePriority(p.priority);
    doc.PostCommand(command);
  }
  EXPECT_EQ(app.RunPendingCommands(), 7);
  // 1 posts 3 at the default priority while it runs.
  EXPECT_EQ(gRan, (std::vector<int32_t>{13, 11, 14, 10, 12, 1, 3}));
}

TEST(Commands, AFailingCommandGoesToTheCallerAndTheRestStayQueued) {
  gRan.clear();
  TApplication app(0, 0);
  TDocument doc;
  doc.PostCommand(TRecordingCommand::Make(&doc, 99, false, false));
  doc.PostCommand(TRecordingCommand::Make(&doc, 2, false, false));
  EXPECT_THROW(app.RunPendingCommands(), Failure);
  // The failing command has already left the queue; only 2 still waits.
  EXPECT_EQ(app.GetPendingCommandCount(), 1);
}

// A command that is not available when its turn comes is dropped unrun;
// the queue goes on with the next.
TEST(Commands, AnUnavailableCommandIsDroppedUnrun) {
  gRan.clear();
  TApplication app(0, 0);
  TDocument doc;
  // Made with undo and change both true, so the checks below show that a dropped command neither
  // counts as a change nor becomes the last command.
  TRecordingCommand* unavailable = TRecordingCommand::Make(&doc, 7, true, true);
  unavailable->SetAvailable(false);
  doc.PostCommand(unavailable);
  doc.PostCommand(TRecordingCommand::Make(&doc, 8, false, false));
  EXPECT_EQ(app.RunPendingCommands(), 1);
  EXPECT_EQ(gRan, (std::vector<int32_t>{8}));
  EXPECT_EQ(doc.GetChangeCount(), 0);
  EXPECT_EQ(app.GetLastCommand(), nullptr);
}

TEST(Commands, ADocumentThatGoesAwayTakesItsCommandsAlong) {
  gRan.clear();
  TApplication app(0, 0);
  // On the heap, so that it can go while its command 5 is still queued.
  auto* doc = new TDocument;
  TDocument other;
  doc->PostCommand(TRecordingCommand::Make(doc, 5, true, false));
  other.PostCommand(TRecordingCommand::Make(&other, 6, false, false));
  delete doc;
  EXPECT_EQ(app.RunPendingCommands(), 1);
  EXPECT_EQ(gRan, (std::vector<int32_t>{6}));
}

TEST(Documents, TitleAndChanges) {
  TApplication app(0, 0);
  TDocument doc;
  // A Pascal string: the first byte is the length, 5, and no terminator is counted.
  const unsigned char title[] = "\x05hello";
  doc.SetTitle(title);
  Str255 back;
  doc.GetTitle(back);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back + 1), back[0]), "hello");
  doc.Changed(2000, nullptr);
  EXPECT_EQ(doc.GetChangeCount(), 1);
}

}  // namespace

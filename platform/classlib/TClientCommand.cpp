/*
 * Sends an Apple event as a command and finishes it according to the send mode. A waited reply is
 * handled inside DoIt; a queued one comes through ReplyArrived, usually after DoIt has returned.
 * Without a prior IClientCommand, DoIt does nothing.
 */
#include "platform/classlib/TClientCommand.h"

#include "platform/classlib/base/Failure.h"

void TClientCommand::IClientCommand(CommandNumber number, TEventHandler* context, const TAppleEvent& request) {
  ICommand(number, context, false, false);
  fRequest = request;
  fHasRequest = true;
}

void TClientCommand::DoIt() {
  if (!fHasRequest || fSent) return;
  const AESendMode mode = fRequest.GetSendMode() & 3;
  if (mode == kAEWaitReply) {
    AppleEvent reply;
    fSent = true;
    fRequest.Send(&reply);
    HandleReply(reply);
    Completed();
    return;
  }
  if (mode == kAEQueueReply) {
    // Registered before the send, because the reply may arrive while Send is still running.
    FailOSErr(AEExpectReply(fRequest.GetReturnID(), fRequest.GetTimeout(),
                            [this](const AppleEvent& reply) { ReplyArrived(reply); }));
    fAwaitingReply = true;
    fSent = true;
    // A request to this copy may be answered while it is being sent; the
    // command then stays with the queue, which frees it.
    fSending = true;
    try {
      fRequest.Send(nullptr);
    } catch (...) {
      fSending = false;
      // The registered callback holds this command's pointer, so it must not outlive a failed
      // send.
      AECancelExpectedReply(fRequest.GetReturnID());
      fAwaitingReply = false;
      throw;
    }
    fSending = false;
    return;
  }
  fSent = true;
  fRequest.Send(nullptr);
  Completed();
}

bool TClientCommand::CheckCompletion() {
  if (!fHasRequest) return true;
  if (!fSent) return false;
  return !fAwaitingReply;
}

void TClientCommand::HandleReply(const AppleEvent& reply) { fReply = reply; }

void TClientCommand::ReplyArrived(const AppleEvent& reply) {
  fAwaitingReply = false;
  // Once Send has returned, fSending is false and the command deletes itself here, even when
  // handling the reply throws.
  const bool owned = !fSending;
  try {
    HandleReply(reply);
    Completed();
  } catch (...) {
    if (owned) delete this;
    throw;
  }
  if (owned) delete this;
}

void TClientCommand::Free() {
  // Owned by the reply dispatch until the reply came.
  if (fAwaitingReply) return;
  delete this;
}

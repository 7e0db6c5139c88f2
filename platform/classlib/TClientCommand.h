// TClientCommand: a command that carries one Apple-event request, sends it
// when the command queue runs it and hands the reply to HandleReply without
// blocking the event loop.
//
// A request with a queued reply registers with the reply dispatch (by its
// return id, with the request's time-out) before it is sent, so that an
// answer sent while the request is being handled finds the command. While
// its reply is outstanding the command belongs to the reply dispatch: the
// queue's Free leaves it alone, and it is freed after its reply was handled
// and Completed ran.
#pragma once

#include "platform/classlib/TAppleEvent.h"
#include "platform/classlib/TCommand.h"

class TClientCommand : public TCommand {
  CL_DECLARE_CLASS(TClientCommand, TCommand)

 public:
  TClientCommand() = default;
  void IClientCommand(CommandNumber number, TEventHandler* context, const TAppleEvent& request);

  // Sends the request by its send mode: waiting mode sends, hands the reply
  // to HandleReply and completes; queued mode registers, then sends; any
  // other mode sends and completes.
  void DoIt() override;
  // Whether the command has finished (the queue's question).
  virtual bool CheckCompletion();
  virtual void HandleReply(const AppleEvent& reply);
  virtual void Completed() {}
  void Free() override;

  const TAppleEvent& GetRequest() const { return fRequest; }
  const AppleEvent& GetReply() const { return fReply; }
  bool WasSent() const { return fSent; }
  bool IsAwaitingReply() const { return fAwaitingReply; }

 protected:
  void StoreReply(const AppleEvent& reply) { fReply = reply; }

 private:
  void ReplyArrived(const AppleEvent& reply);

  TAppleEvent fRequest;
  AppleEvent fReply;
  bool fHasRequest = false;
  bool fSent = false;
  bool fAwaitingReply = false;
  bool fSending = false;
};

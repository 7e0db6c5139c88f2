// Event handlers of the class library: the chain that menu commands, keys
// and menu set-up travel along (view -> window -> document -> application),
// behaviours attached to a handler, and idle time by ticks.
//
//   TObject
//    └ TEventHandler        next handler, behaviours, idle frequency
//       ├ TBehavior         attached to an owner; sees its owner's
//       │                   commands and set-up first
//       ├ TApplication, TDocument, TView (own headers)
//
// A request a handler passes on (a command, a key) may end in a close, a
// quit, a revert or a page switch that frees the handler itself before the
// request returns to it. A handler that has more to do once the request
// comes back takes its life first (GetLife) and touches nothing of itself
// when the life has ended.
//
// Idle: a handler whose idle frequency is below kMaxIdleTime is asked for
// idle time (DoIdle) by the application's event loop whenever that many
// ticks (TickCount, 1/60 s) have passed since its last idle step; between
// them the loop sleeps until an event, a wait source's input or the next
// idle step with work.
#pragma once

#include "platform/classlib/base/TObject.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

using CommandNumber = int32_t;
using IDType = OSType;

// Command numbers the class library itself gives meaning to.
constexpr CommandNumber cNoCommand = 0;
constexpr CommandNumber cAboutApp = 1;
constexpr CommandNumber cNew = 10;
constexpr CommandNumber cOpen = 20;
constexpr CommandNumber cSave = 30;
constexpr CommandNumber cClose = 31;
constexpr CommandNumber cSaveAs = 32;
constexpr CommandNumber cSaveCopy = 33;
constexpr CommandNumber cRevert = 34;
constexpr CommandNumber cShowClipboard = 35;
constexpr CommandNumber cQuit = 36;
constexpr CommandNumber cUndo = 101;
constexpr CommandNumber cCut = 103;
constexpr CommandNumber cCopy = 104;
constexpr CommandNumber cPaste = 105;
constexpr CommandNumber cClear = 106;
constexpr CommandNumber cSelectAll = 110;
constexpr CommandNumber cPageSetup = 176;
constexpr CommandNumber cPrint = 177;
constexpr CommandNumber cPrintOne = 178;
constexpr CommandNumber cShowBreaks = 201;

// Phases of the idle step.
enum IdlePhase : int16_t { idleBegin = 0, idleContinue = 1, idleEnd = 2 };

constexpr uint32_t kMaxIdleTime = 0xFFFFFFFF;

class TBehavior;
class TCommand;

class TEventHandler : public TObject {
  CL_DECLARE_CLASS(TEventHandler, TObject)

 public:
  TEventHandler() = default;
  TEventHandler(const TEventHandler&) = delete;
  TEventHandler& operator=(const TEventHandler&) = delete;
  // Frees its behaviours; stops idling.
  ~TEventHandler() override;

  TEventHandler* GetNextHandler() const { return fNextHandler; }
  void SetNextHandler(TEventHandler* handler) { fNextHandler = handler; }

  // Behaviours see commands, keys and menu set-up before their owner does.
  // The handler owns them.
  void AddBehavior(TBehavior* behavior);
  // Detaches the behaviour (not freed).
  void RemoveBehavior(TBehavior* behavior);
  int32_t CountBehaviors() const { return int32_t(fBehaviors.size()); }
  TBehavior* BehaviorAt(int32_t index) const { return fBehaviors.at(size_t(index)); }

  // Behaviours, then DoMenuCommand; answers whether somebody handled it.
  bool HandleMenuCommand(CommandNumber command);
  // Behaviours, then DoSetupMenus.
  void HandleSetupMenus();
  // Behaviours, then DoKeyEvent; answers whether somebody handled the key.
  bool HandleKeyEvent(const EventRecord& event);

  // By default each passes the request to the next handler.
  virtual bool DoMenuCommand(CommandNumber command);
  virtual void DoSetupMenus();
  virtual bool DoKeyEvent(const EventRecord& event);

  // Posts a command to the application's queue (the queue owns it; it is
  // freed when there is no application).
  void PostCommand(TCommand* command);

  // The handler's life: expired once the handler is freed.
  std::weak_ptr<const char> GetLife() const;

  // One step of idle work; answers whether more idle work is waiting.
  virtual bool DoIdle(IdlePhase phase);
  // Whether an idle step now would have work to do. A handler that answers
  // false still gets its steps on the loop's passes, but the event wait
  // does not end for it: the program sleeps instead of waking every
  // idle period for nothing. By default true.
  virtual bool HasIdleWork() const { return true; }
  uint32_t GetIdleFreq() const { return fIdleFreq; }
  // Ticks between idle steps; kMaxIdleTime stops idling.
  void SetIdleFreq(uint32_t ticks);

  // Gives the wait sources their turn (ServeWaitSources, Events.h), then
  // every handler whose idle time is due (at `now`) one idle step; answers
  // how many of the steps had work (HasIdleWork), a source that did
  // something counting as one. Handlers made or freed during the walk are
  // handled safely.
  static int32_t IdleDueHandlers(uint32_t now);
  // Whether some handler's idle time is due at `now`.
  static bool AnyIdleDue(uint32_t now);
  // The ticks until the next idle step with work falls due (kMaxIdleTime:
  // none): what the event wait may sleep.
  static uint32_t TicksUntilNextIdle(uint32_t now);

 private:
  TEventHandler* fNextHandler = nullptr;
  std::vector<TBehavior*> fBehaviors;
  uint32_t fIdleFreq = kMaxIdleTime;
  uint32_t fLastIdle = 0;
  // Made when first asked for; it ends with the handler.
  mutable std::shared_ptr<const char> fLife;
};

class TBehavior : public TEventHandler {
  CL_DECLARE_CLASS(TBehavior, TEventHandler)

 public:
  TBehavior() = default;
  TEventHandler* GetOwner() const { return fOwner; }

  // Unhandled requests go on to the owner's own operation (not to the
  // owner's other behaviours, which saw the request already).
  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;
  bool DoKeyEvent(const EventRecord& event) override;

 private:
  friend class TEventHandler;
  TEventHandler* fOwner = nullptr;
};

#include "platform/classlib/TEventHandler.h"

#include "platform/classlib/TApplication.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/base/Failure.h"

#include <algorithm>

namespace {

// Every handler that idles, in the order it started idling.
std::vector<TEventHandler*>& Idlers() {
  static std::vector<TEventHandler*> idlers;
  return idlers;
}

}  // namespace

TEventHandler::~TEventHandler() {
  if (fIdleFreq != kMaxIdleTime) std::erase(Idlers(), this);
  std::vector<TBehavior*> behaviors;
  behaviors.swap(fBehaviors);
  for (TBehavior* b : behaviors) {
    b->fOwner = nullptr;
    b->Free();
  }
}

void TEventHandler::AddBehavior(TBehavior* behavior) {
  FailNIL(behavior);
  CL_ASSERT(behavior->fOwner == nullptr);
  behavior->fOwner = this;
  fBehaviors.push_back(behavior);
}

void TEventHandler::RemoveBehavior(TBehavior* behavior) {
  auto it = std::find(fBehaviors.begin(), fBehaviors.end(), behavior);
  if (it == fBehaviors.end()) return;
  fBehaviors.erase(it);
  behavior->fOwner = nullptr;
}

bool TEventHandler::HandleMenuCommand(CommandNumber command) {
  if (!fBehaviors.empty()) return fBehaviors.front()->DoMenuCommand(command);
  return DoMenuCommand(command);
}

void TEventHandler::HandleSetupMenus() {
  if (!fBehaviors.empty()) {
    fBehaviors.front()->DoSetupMenus();
    return;
  }
  DoSetupMenus();
}

bool TEventHandler::HandleKeyEvent(const EventRecord& event) {
  if (!fBehaviors.empty()) return fBehaviors.front()->DoKeyEvent(event);
  return DoKeyEvent(event);
}

bool TEventHandler::DoMenuCommand(CommandNumber command) {
  return fNextHandler ? fNextHandler->HandleMenuCommand(command) : false;
}

void TEventHandler::DoSetupMenus() {
  if (fNextHandler) fNextHandler->HandleSetupMenus();
}

bool TEventHandler::DoKeyEvent(const EventRecord& event) {
  return fNextHandler ? fNextHandler->HandleKeyEvent(event) : false;
}

bool TEventHandler::DoIdle(IdlePhase) { return false; }

std::weak_ptr<const char> TEventHandler::GetLife() const {
  if (!fLife) fLife = std::make_shared<const char>('\0');
  return fLife;
}

void TEventHandler::PostCommand(TCommand* command) {
  if (!gApplication) {
    if (command) command->Free();
    FailNIL(gApplication);
  }
  gApplication->PostCommand(command);
}

void TEventHandler::SetIdleFreq(uint32_t ticks) {
  bool was = fIdleFreq != kMaxIdleTime;
  bool is = ticks != kMaxIdleTime;
  fIdleFreq = ticks;
  if (was && !is) std::erase(Idlers(), this);
  if (!was && is) {
    fLastIdle = 0;
    Idlers().push_back(this);
  }
}

namespace {
bool Due(uint32_t last, uint32_t freq, uint32_t now) { return now - last >= freq; }
}  // namespace

int32_t TEventHandler::IdleDueHandlers(uint32_t now) {
  const int32_t served = ServeWaitSources() ? 1 : 0;
  // A copy: idle steps may make or free handlers. One freed during the walk
  // is no longer in the list and is skipped.
  std::vector<TEventHandler*> due;
  for (TEventHandler* h : Idlers()) {
    if (Due(h->fLastIdle, h->fIdleFreq, now)) due.push_back(h);
  }
  int32_t ran = served;
  for (TEventHandler* h : due) {
    auto& idlers = Idlers();
    if (std::find(idlers.begin(), idlers.end(), h) == idlers.end()) continue;
    // A step without work counts for nothing: it neither draws nor keeps
    // the loop making passes.
    const bool work = h->HasIdleWork();
    h->fLastIdle = now;
    h->DoIdle(idleContinue);
    if (work) ++ran;
  }
  return ran;
}

bool TEventHandler::AnyIdleDue(uint32_t now) {
  for (TEventHandler* h : Idlers()) {
    if (Due(h->fLastIdle, h->fIdleFreq, now)) return true;
  }
  return false;
}

namespace {
// Idle steps that fall due within this many ticks of the first one share
// one wake-up: the wait lasts until the last of them is due (a step due
// now is never put off). Handlers stepped together stay together, each at
// its own frequency: a 10-tick caret, a 10-tick notebook and a 30-tick
// poll wake the program six times a second instead of each on its own.
// A 10-tick and a 30-tick step are never more than 5 ticks apart.
constexpr uint32_t kIdleShareTicks = 5;
}  // namespace

uint32_t TEventHandler::TicksUntilNextIdle(uint32_t now) {
  std::vector<uint32_t> lefts;
  for (TEventHandler* h : Idlers()) {
    if (!h->HasIdleWork()) continue;
    const uint32_t since = now - h->fLastIdle;
    lefts.push_back(since >= h->fIdleFreq ? 0 : h->fIdleFreq - since);
  }
  if (lefts.empty()) return kMaxIdleTime;
  const uint32_t first = *std::min_element(lefts.begin(), lefts.end());
  if (first == 0) return 0;
  // The wait ends when the last step due within the shared window is.
  uint32_t wake = first;
  for (const uint32_t left : lefts)
    if (left - first <= kIdleShareTicks) wake = std::max(wake, left);
  return wake;
}

// ---------------------------------------------------------------------------

namespace {

// The behaviour after `b` on its owner, or null.
TBehavior* NextBehavior(TEventHandler* owner, TBehavior* b) {
  for (int32_t i = 0; i + 1 < owner->CountBehaviors(); ++i) {
    if (owner->BehaviorAt(i) == b) return owner->BehaviorAt(i + 1);
  }
  return nullptr;
}

}  // namespace

bool TBehavior::DoMenuCommand(CommandNumber command) {
  if (!fOwner) return false;
  if (TBehavior* next = NextBehavior(fOwner, this)) return next->DoMenuCommand(command);
  return fOwner->DoMenuCommand(command);
}

void TBehavior::DoSetupMenus() {
  if (!fOwner) return;
  if (TBehavior* next = NextBehavior(fOwner, this)) {
    next->DoSetupMenus();
  } else {
    fOwner->DoSetupMenus();
  }
}

bool TBehavior::DoKeyEvent(const EventRecord& event) {
  if (!fOwner) return false;
  if (TBehavior* next = NextBehavior(fOwner, this)) return next->DoKeyEvent(event);
  return fOwner->DoKeyEvent(event);
}

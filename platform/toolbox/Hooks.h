// Hooks that the program's start-up fills with the behaviour of a layer
// above (a dialog of the windows' layer, the application's file chooser).
// Calling a hook runs what is installed and counts the call: answered when
// something was installed, unanswered when nothing was (the call then does
// nothing and answers the result type's empty value). A test reads the
// counts to see that a path reached an installed handler, without
// replacing the handler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

struct HookCallCounts {
  int64_t answered = 0;
  int64_t unanswered = 0;
  std::string lastUnanswered;  // the name of the last hook called with nothing installed
};

// The calls of every counted hook since the counts were last cleared.
const HookCallCounts& GetHookCallCounts();
void ClearHookCallCounts();
void CountHookCall(const char* name, bool answered);

template <class Signature>
class CountedHook;

template <class Result, class... Args>
class CountedHook<Result(Args...)> {
 public:
  explicit CountedHook(const char* name) : fName(name) {}
  void Set(std::function<Result(Args...)> proc) { fProc = std::move(proc); }
  bool IsInstalled() const { return bool(fProc); }
  Result operator()(Args... args) const {
    CountHookCall(fName, bool(fProc));
    if (!fProc) return Result();
    return fProc(std::forward<Args>(args)...);
  }

 private:
  const char* fName;
  std::function<Result(Args...)> fProc;
};

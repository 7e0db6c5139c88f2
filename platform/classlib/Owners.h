// Owner objects: each holds one thing its scope was handed (a handle, an
// object under construction, a reference, an open file) and gives it back
// on every path out of the scope, unless the scope hands it on (HandOn).
// They replace hand-written release-and-rethrow blocks.
//
// While a failure is on its way out, a failure of the release itself is
// dropped: the first failure is the one the caller hears of, and what a
// release gives back is memory, a reference or a file descriptor only.
#pragma once

#include "platform/classlib/base/TObject.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"

#include <exception>
#include <type_traits>
#include <utility>

// Runs a scope's closing step: its failure goes to the caller on the
// normal path and is dropped while another failure (one more than when the
// scope began) is on its way out.
template <class Step>
void RunOnExit(int uncaughtAtStart, Step&& step) {
  if (std::uncaught_exceptions() <= uncaughtAtStart) {
    step();
    return;
  }
  try {
    step();
  } catch (...) {
    // Dropped on purpose: the failure already on its way out is the one
    // reported, and a closing step gives back memory, a reference or a
    // file only.
  }
}

template <class T, class ReleaseStep>
class COwner {
 public:
  explicit COwner(T held = T{}) : fHeld(held) {}
  ~COwner() noexcept(false) {
    if (fHeld) RunOnExit(fUncaught, [this] { ReleaseStep{}(fHeld); });
  }
  COwner(const COwner&) = delete;
  COwner& operator=(const COwner&) = delete;

  T Get() const { return fHeld; }
  T operator->() const
    requires std::is_pointer_v<T>
  {
    return fHeld;
  }
  // Takes a new thing to hold; the one held before is released first.
  void Reset(T held) {
    if (fHeld) ReleaseStep{}(fHeld);
    fHeld = held;
  }
  // The scope hands the thing on: the owner no longer releases it.
  T HandOn() {
    T held = fHeld;
    fHeld = T{};
    return held;
  }

 private:
  T fHeld;
  int fUncaught = std::uncaught_exceptions();
};

struct DisposeHandleStep {
  void operator()(Handle h) const { DisposeHandle(h); }
};
struct FreeObjectStep {
  void operator()(TObject* object) const { object->Free(); }
};
struct DropReferenceStep {
  template <class Persistent>
  void operator()(Persistent* object) const {
    object->decRefCnt();
  }
};
struct CloseFileStep {
  void operator()(int16_t refNum) const { (void)FSClose(refNum); }
};

// Runs a step on every path out of the scope (a state set for the scope
// and given back, a file's access ended); while a failure is on its way
// out, a failure of the step is dropped as the owners above drop theirs.
template <class Step>
class CScopeExit {
 public:
  explicit CScopeExit(Step step) : fStep(std::move(step)) {}
  ~CScopeExit() noexcept(false) { RunOnExit(fUncaught, fStep); }
  CScopeExit(const CScopeExit&) = delete;
  CScopeExit& operator=(const CScopeExit&) = delete;

 private:
  Step fStep;
  int fUncaught = std::uncaught_exceptions();
};

// Undoes a half-done step when a failure leaves the scope (a member under
// construction dropped again, what a failed read left behind taken out);
// nothing on the normal path. A failure of the undo is dropped: the one on
// its way out is reported.
template <class Undo>
class CUndoOnFailure {
 public:
  explicit CUndoOnFailure(Undo undo) : fUndo(std::move(undo)) {}
  ~CUndoOnFailure() {
    if (std::uncaught_exceptions() <= fUncaught) return;
    try {
      fUndo();
    } catch (...) {
      // Dropped on purpose: the failure already on its way out is the one
      // reported.
    }
  }
  CUndoOnFailure(const CUndoOnFailure&) = delete;
  CUndoOnFailure& operator=(const CUndoOnFailure&) = delete;

 private:
  Undo fUndo;
  int fUncaught = std::uncaught_exceptions();
};

// A handle, disposed of.
using CHandleOwner = COwner<Handle, DisposeHandleStep>;
// A class-library object under construction, freed.
template <class T>
using CObjectOwner = COwner<T*, FreeObjectStep>;
// One reference on a persistent object that the scope was handed (a found
// record), dropped.
template <class T>
using CRecordRef = COwner<T*, DropReferenceStep>;
// An open file's reference number (0: none), closed.
using CFileOwner = COwner<int16_t, CloseFileStep>;

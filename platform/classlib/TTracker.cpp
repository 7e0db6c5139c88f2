/*
 * Carries a click through one current tracker at a time, from press to release, and posts the
 * tracker still held at the end.
 */
#include "platform/classlib/TTracker.h"

#include "platform/classlib/Controls.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"

void TTracker::ITracker(CommandNumber number, TEventHandler* context, bool canUndo, bool causesChange,
                        TObject* objectToNotify, TView* view, TScroller* scroller, const VPoint& anchor) {
  ICommand(number, context, canUndo, causesChange);
  fObjectToNotify = objectToNotify;
  fView = view;
  fScroller = scroller;
  fAnchor = anchor;
}

TTracker* TTracker::TrackMouse(TrackPhase, VPoint&, VPoint&, VPoint&, bool) { return this; }

void TTracker::TrackConstrain(const VPoint&, const VPoint&, VPoint&) {}

TTracker* TrackFrom(TTracker* tracker) {
  FailNIL(tracker);
  // The tracker going on; one left behind or cancelled is freed, and the
  // one held is freed on a failure.
  CObjectOwner<TTracker> current(tracker);
  TView* view = tracker->GetView();
  FailNIL(view);
  // A local copy that TrackMouse gets by reference: a change it makes to the anchor holds for the
  // later phases.
  VPoint anchor = tracker->GetAnchor();
  VPoint previous = anchor;
  VPoint next = anchor;
  auto takeOver = [&](TTracker* answer) {
    if (answer != current.Get()) current.Reset(answer);
  };
  takeOver(current->TrackMouse(trackBegin, anchor, previous, next, false));
  TrackMouseInView(view, anchor, [&](const VPoint& where, bool stillDown) {
    // After a cancel the remaining mouse places are passed over.
    if (!current.Get()) return;
    next = where;
    current->TrackConstrain(anchor, previous, next);
    // Compared after the constraint: a mouse going from h 10 to 14 that TrackConstrain puts back
    // to 10 has not moved.
    const bool moved = !(next == previous);
    takeOver(current->TrackMouse(stillDown ? trackContinue : trackEnd, anchor, previous, next, moved));
    previous = next;
  });
  TTracker* done = current.HandOn();
  // Posted through the first tracker's view, even when another took over.
  if (done) view->PostCommand(done);
  return done;
}

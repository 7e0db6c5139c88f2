// TTracker: a command that follows the mouse from a click while its button
// is held. The view's DoMouseCommand makes one and hands it to TrackFrom:
// TrackMouse is told trackBegin at the anchor, trackContinue for every
// place while the button is held (with whether the mouse moved), and
// trackEnd where it was released; points are in the view's coordinates,
// passed through TrackConstrain first. TrackMouse answers the tracker that
// goes on (itself, or another that takes over), or null to cancel the
// click. After the release the tracker is performed as a command (posted
// to the application, which then owns it) unless it was cancelled.
#pragma once

#include "platform/classlib/TCommand.h"
#include "platform/classlib/TView.h"

class TScroller;

enum TrackPhase : int16_t { trackBegin = 0, trackContinue = 1, trackEnd = 2 };

class TTracker : public TCommand {
  CL_DECLARE_CLASS(TTracker, TCommand)

 public:
  TTracker() = default;
  void ITracker(CommandNumber number, TEventHandler* context, bool canUndo, bool causesChange,
                TObject* objectToNotify, TView* view, TScroller* scroller, const VPoint& anchor);

  virtual TTracker* TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next, bool mouseDidMove);
  // Limits a point before TrackMouse sees it; unchanged by default.
  virtual void TrackConstrain(const VPoint& anchor, const VPoint& previous, VPoint& next);

  TView* GetView() const { return fView; }
  TScroller* GetScroller() const { return fScroller; }
  TObject* GetObjectToNotify() const { return fObjectToNotify; }
  const VPoint& GetAnchor() const { return fAnchor; }

 private:
  TView* fView = nullptr;
  TScroller* fScroller = nullptr;
  TObject* fObjectToNotify = nullptr;
  VPoint fAnchor;
};

// Runs a click through a tracker (see above); the tracker (and any that
// took over) is freed when cancelled, else posted. Answers the tracker
// that was posted, or null.
TTracker* TrackFrom(TTracker* tracker);

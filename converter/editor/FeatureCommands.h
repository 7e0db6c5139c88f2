// The sequence editor's changes of features, as undoable commands: the
// single-click tools (site, required primer ends, junction), the erase
// tool, the in-place rename, and the mouse trackers that create a feature
// over the bases passed or move a feature's begin or end.
//
// Two undo schemes: the features of the sequence the document shows are
// saved when the command is made and exchanged with the current ones on
// Undo and Redo (the command keeps that sequence's index, so that Undo and
// Redo go to it whatever is shown then); or the one feature concerned is
// taken out of the sequence it was made on and put back. A feature
// has exactly one owner at any time: the sequence while it is in the
// sequence, the command while it is out (a command freed while its
// feature is out frees the feature).
#pragma once

#include "platform/classlib/TCommand.h"
#include "platform/classlib/TTracker.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>

class CDNAObj;
class TDNAEditor;
class TDNAPCRDocument;
class TFeature;

constexpr CommandNumber kNewFeatureCommand = 9000;
constexpr CommandNumber kMoveFeatureCommand = 9001;
constexpr CommandNumber kDeleteFeatureCommand = 9002;
constexpr CommandNumber kRenameFeatureCommand = 9003;

// The feature windows 0..last of the floating-window manager show the
// features again.
void RefreshFeatureWindows(int16_t last);

// ---- commands ---------------------------------------------------------------------------

// The site tool: the editor has made the site already; Undo takes it out,
// Redo puts the same object back.
class TCreateSiteFeatureCommand : public TCommand {
  CL_DECLARE_CLASS(TCreateSiteFeatureCommand, TCommand)

 public:
  TCreateSiteFeatureCommand() = default;
  ~TCreateSiteFeatureCommand() override;
  void ICreateSiteFeatureCommand(TDNAEditor* editor, TFeature* feature);
  void DoIt() override;
  void UndoIt() override;
  void RedoIt() override;

 private:
  TDNAEditor* fEditor = nullptr;
  TFeature* fFeature = nullptr;
  bool fOut = false;
};

// The required forward end tool: a required forward region over the base
// after the insertion point and the next one (s, s + 1). Undo and Redo
// exchange the features.
class TCreateForwardEndFeatureCommand : public TCommand {
  CL_DECLARE_CLASS(TCreateForwardEndFeatureCommand, TCommand)

 public:
  TCreateForwardEndFeatureCommand() = default;
  void ICreateForwardEndFeatureCommand(TDNAEditor* editor);
  void DoIt() override;
  void UndoIt() override;
  void RedoIt() override;

 protected:
  virtual void MakeFeature(CDNAObj* sequence);
  TDNAEditor* fEditor = nullptr;
  int16_t fSequenceIndex = 0;
};

// The required reverse end tool: bases s + 1 and s + 2.
class TCreateReverseEndFeatureCommand : public TCreateForwardEndFeatureCommand {
  CL_DECLARE_CLASS(TCreateReverseEndFeatureCommand, TCreateForwardEndFeatureCommand)

 public:
  TCreateReverseEndFeatureCommand() = default;

 protected:
  void MakeFeature(CDNAObj* sequence) override;
};

// The junction tool: a junction at the insertion point.
class TCreateJunctionCommand : public TCreateForwardEndFeatureCommand {
  CL_DECLARE_CLASS(TCreateJunctionCommand, TCreateForwardEndFeatureCommand)

 public:
  TCreateJunctionCommand() = default;

 protected:
  void MakeFeature(CDNAObj* sequence) override;
};

// Takes a feature out of the sequence (erase tool, an emptied rename, a
// drag that emptied a range feature); Undo puts the same object back.
class TDeleteFeatureCommand : public TCommand {
  CL_DECLARE_CLASS(TDeleteFeatureCommand, TCommand)

 public:
  TDeleteFeatureCommand() = default;
  ~TDeleteFeatureCommand() override;
  void IDeleteFeatureCommand(TDNAEditor* editor, TFeature* feature);
  void DoIt() override;
  void UndoIt() override;
  // Frees the feature while the deletion is in effect; an undone delete
  // leaves it to the sequence.
  void Commit() override;
  TFeature* GetFeature() const { return fFeature; }

 private:
  void FreeFeatureIfOut();
  TDNAEditor* fEditor = nullptr;
  TFeature* fFeature = nullptr;
  bool fOut = false;
};

// Renames a feature (names of at most 255 characters).
class TRenameFeatureCommand : public TCommand {
  CL_DECLARE_CLASS(TRenameFeatureCommand, TCommand)

 public:
  TRenameFeatureCommand() = default;
  void IRenameFeatureCommand(TDNAEditor* editor, TFeature* feature, ConstStr255Param newName);
  void DoIt() override;
  void UndoIt() override;

 private:
  TDNAPCRDocument* fDocument = nullptr;
  TFeature* fFeature = nullptr;
  Str255 fNewName = {0};
  Str255 fOldName = {0};
};

// ---- trackers ---------------------------------------------------------------------------

// The target tool: while the mouse moves the selection follows it; at the
// release the selected bases become a target (none without a selection).
// Undo and Redo exchange the features.
class TCreateGreenFeatureTracker : public TTracker {
  CL_DECLARE_CLASS(TCreateGreenFeatureTracker, TTracker)

 public:
  TCreateGreenFeatureTracker() = default;
  void ICreateGreenFeatureTracker(TDNAEditor* editor, const VPoint& point);
  TTracker* TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next, bool moved) override;
  void DoIt() override;
  void UndoIt() override;
  void RedoIt() override;

 protected:
  // Makes the feature over the selection s + 1 .. e (e > s).
  virtual void MakeFeature(CDNAObj* sequence, int32_t s, int32_t e);
  // The maximum primer length of the document's search settings.
  int32_t MaxPrimerLength() const;
  TDNAEditor* fEditor = nullptr;
  int16_t fSequenceIndex = 0;
};

// The required forward region tool: at most the maximum primer length of
// bases from the first one passed.
class TCreateForwardFeatureTracker : public TCreateGreenFeatureTracker {
  CL_DECLARE_CLASS(TCreateForwardFeatureTracker, TCreateGreenFeatureTracker)

 public:
  TCreateForwardFeatureTracker() = default;

 protected:
  void MakeFeature(CDNAObj* sequence, int32_t s, int32_t e) override;
};

class TCreateReverseFeatureTracker : public TCreateGreenFeatureTracker {
  CL_DECLARE_CLASS(TCreateReverseFeatureTracker, TCreateGreenFeatureTracker)

 public:
  TCreateReverseFeatureTracker() = default;

 protected:
  void MakeFeature(CDNAObj* sequence, int32_t s, int32_t e) override;
};

// Any other range tool (underline, exclude): a feature of the tool's kind
// over the selected bases; Undo takes it out, Redo puts it back.
class TFeatureTracker : public TTracker {
  CL_DECLARE_CLASS(TFeatureTracker, TTracker)

 public:
  TFeatureTracker() = default;
  ~TFeatureTracker() override;
  void IFeatureTracker(TDNAEditor* editor, const VPoint& point);
  TTracker* TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next, bool moved) override;
  void DoIt() override;
  void UndoIt() override;
  void RedoIt() override;
  TFeature* GetFeature() const { return fFeature; }

 protected:
  TDNAEditor* fEditor = nullptr;
  TFeature* fFeature = nullptr;
  bool fOut = false;
  VPoint fRelease;
};

// The ORF tool: an ORF on the reverse strand when the mouse was let go
// left of where it was pressed.
class TOrfFeatureTracker : public TFeatureTracker {
  CL_DECLARE_CLASS(TOrfFeatureTracker, TFeatureTracker)

 public:
  TOrfFeatureTracker() = default;
  void DoIt() override;
};

// Moves a feature's begin (or, with Shift, the whole feature) to the base
// under the mouse. A press and release without a move changes nothing and
// leaves no command. Without Shift a range feature that may be emptied by
// a drag is deleted when the drag empties it; required primer regions
// never grow beyond the maximum primer length.
class TFeatureBeginDragger : public TTracker {
  CL_DECLARE_CLASS(TFeatureBeginDragger, TTracker)

 public:
  TFeatureBeginDragger() = default;
  void IFeatureBeginDragger(TDNAEditor* editor, const VPoint& point, TFeature* feature, bool moveWhole);
  TTracker* TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next, bool moved) override;
  void DoIt() override;
  void UndoIt() override;

 protected:
  void IDragger(CommandNumber number, TDNAEditor* editor, const VPoint& point, TFeature* feature, bool moveWhole);
  int32_t MaxPrimerLength() const;
  bool IsRequiredRegion() const;
  TDNAEditor* fEditor = nullptr;
  TFeature* fFeature = nullptr;
  bool fMoveWhole = false;
  bool fMoved = false;
  int32_t fOldStart = 0;
  int32_t fOldStop = 0;
  // Gap positions: the new edge is the base after them.
  int32_t fNewPosition = 0;
  int32_t fNewOtherPosition = 0;
};

// The mirror image for the end.
class TFeatureEndDragger : public TFeatureBeginDragger {
  CL_DECLARE_CLASS(TFeatureEndDragger, TFeatureBeginDragger)

 public:
  TFeatureEndDragger() = default;
  void IFeatureEndDragger(TDNAEditor* editor, const VPoint& point, TFeature* feature, bool moveWhole);
  TTracker* TrackMouse(TrackPhase phase, VPoint& anchor, VPoint& previous, VPoint& next, bool moved) override;
  void DoIt() override;
  void UndoIt() override;
};

void RegisterFeatureCommandClasses();

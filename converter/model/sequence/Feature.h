// Sequence features: annotations laid on a stretch of a sequence (CDNAObj).
//
// A feature covers the bases start .. stop, both 1-based and inclusive. Its
// kind says what it is:
//    1 site (TSiteFeature): a named mark over the bases start and start + 1
//    2 open reading frame (TOrfFeature, TASPOrfFeature): whole codons
//    3 underline (TUnderlineFeature)
//    4 region the forward primer must cover (TRequiredForwardPrimerFeature)
//    6 region the reverse primer must cover (TRequiredReversePrimerFeature)
//    8 target the amplicon must contain (TColorFeature)
//    9 region the search ignores (TIgnoreFeature)
//   10 exon junction between the bases start and start + 1 (TJunctionFeature)
//   12 display of the selected forward primer, reverse primer or probe
//      (TPrimerFeature, TReversePrimerFeature, TTaqManFeature)
// Features follow edits of their sequence (AdjustForInsertion,
// AdjustForDeletion); a feature whose every base was removed is marked
// deleted and then removed by the sequence.
#pragma once

#include "platform/classlib/Scripting.h"
#include "platform/classlib/base/TObject.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacTypes.h"

#include <cstddef>
#include <cstdint>

class CDNAObj;
class TFeature;

enum : uint32_t {
  kSiteFeatureKind = 1,
  kOrfFeatureKind = 2,
  kUnderlineFeatureKind = 3,
  kRequiredForwardFeatureKind = 4,
  kRequiredReverseFeatureKind = 6,
  kTargetFeatureKind = 8,
  kIgnoreFeatureKind = 9,
  kJunctionFeatureKind = 10,
  kPrimerDisplayFeatureKind = 12,
};

// The default name of every feature.
extern const unsigned char kSiteName[];

// Feature colours (16 bits a channel).
inline constexpr RGBColor kFeatureRed{65535, 0, 0};
inline constexpr RGBColor kFeatureBlue{0, 0, 65535};
inline constexpr RGBColor kFeatureGreen{0, 47872, 0};
inline constexpr RGBColor kUnderlineColor{61952, 2048, 33792};
inline constexpr RGBColor kRequiredPrimerColor{512, 43776, 59904};
inline constexpr RGBColor kTaqManProbeColor{33536, 48896, 22784};

// Scripting codes of features.
inline constexpr DescType kFeatureClass = FourCharCode("feat");
inline constexpr DescType kFeatureNameProperty = FourCharCode("ftnm");
inline constexpr DescType kFeatureStartProperty = FourCharCode("ftst");
inline constexpr DescType kFeatureStopProperty = FourCharCode("ften");
inline constexpr DescType kFeatureIndexProperty = FourCharCode("pidx");
inline constexpr DescType kFeatureObjectNameProperty = FourCharCode("pnam");
inline constexpr DescType kFeatureKindProperty = FourCharCode("kind");

// The document through which scripts reach a feature: it is told when a
// script changes the feature.
class MFeatureContainer {
 public:
  virtual ~MFeatureContainer() = default;
  virtual MScriptableObject* GetScriptingPart() = 0;
  virtual void FeaturesChanged(TFeature* feature) = 0;
};

// The stored form of a feature kept by the archive (274 bytes, big-endian):
//     0  4  start, signed
//     4  4  stop, signed
//     8  2  kind, signed (read back with sign extension)
//    10  6  colour: red, green, blue, 16 bits each
//    16  2  id, signed
//    18 256 name: length byte and up to 255 characters
struct TStoredFeatureRecord {
  static constexpr size_t kSize = 274;

  int32_t start = 0;
  int32_t stop = 0;
  int16_t kind = 0;
  RGBColor color;
  int16_t id = 0;
  Str255 name = {0};

  void ToBytes(uint8_t* out) const;
  // Raises eofErr when fewer than kSize bytes are given.
  void SetFromBytes(const uint8_t* data, size_t size);
};

class TFeature : public TObject, public MScriptableObject {
  CL_DECLARE_CLASS(TFeature, TObject)

 public:
  TFeature();

  // A feature lives on the heap, or in the block of features that is being
  // filled on this thread (FeatureBlock.h): a sequence's snapshot copies
  // all its features into one.
  static void* operator new(size_t size);
  static void operator delete(void* object, size_t size) noexcept;

  // owner = sequence; listed through the sequence's AddFeature when the
  // auto-listed flag is set; id from the sequence's NextFeatureId; stored.
  void AttachToSequence(CDNAObj* sequence);

  virtual void SetStart(int32_t p) { fStart = p; }
  virtual void SetStop(int32_t p) { fStop = p; }
  // What the editor's draggers and CreateFeature call; the kind's own
  // range rules apply.
  virtual void ChangeStart(int32_t p) { SetStart(p); }
  virtual void ChangeStop(int32_t p) { SetStop(p); }
  // Called by the sequence's AddFeature and RemoveFeature.
  virtual void AddedToSequence(CDNAObj* sequence) { (void)sequence; }
  virtual void RemovedFromSequence(CDNAObj* sequence) { (void)sequence; }
  virtual bool Overlaps(int32_t a, int32_t b) const { return fStart <= b && fStop >= a; }
  virtual bool IsDeleted() const { return fDeleted != 0; }
  // The bases from + 1 .. to were removed. The feature keeps every base that
  // was not removed; a feature that lay wholly inside the removed stretch is
  // marked deleted.
  virtual void AdjustForDeletion(int32_t from, int32_t to);
  MScriptableObject* GetScriptContainer() const;

  // count bases were inserted after base `at`. A feature after them moves;
  // one that holds them, or ends at `at`, grows by them, and its kind's rule
  // for an edited stop applies (EditedStop).
  void AdjustForInsertion(int32_t at, int32_t count);
  // The edits of one command are over: bases they left out of the feature
  // by its kind's rule count no more (fUncutBases). The sequence calls it
  // as it takes the snapshot of the next command.
  void ForgetUncutBases() { fUncutBases = 0; }
  // start and stop both move by delta.
  void Shift(int32_t delta) {
    fStart += delta;
    fStop += delta;
  }

  int32_t GetStart() const { return fStart; }
  int32_t GetStop() const { return fStop; }
  uint32_t GetKind() const { return fKind; }
  void GetName(StringPtr out) const;
  ConstStringPtr GetNameRef() const { return fName; }
  void SetName(ConstStr255Param name);
  void Rename(ConstStr255Param name) { SetName(name); }
  void GetColor(RGBColor& out) const { out = fColor; }
  const RGBColor& GetColor() const { return fColor; }
  void SetColor(const RGBColor& color) { fColor = color; }
  int32_t GetId() const { return fId; }
  CDNAObj* GetOwner() const { return fOwner; }
  MFeatureContainer* GetContainer() const { return fContainer; }
  // The document that owns the feature's sequence sets itself here when it
  // makes or attaches the feature.
  void SetContainer(MFeatureContainer* container) { fContainer = container; }

  bool IsAnnotation() const { return fAnnotation != 0; }
  bool AffectsSearch() const { return fAffectsSearch != 0; }
  bool IsSearchHit() const { return fSearchHit != 0; }
  void MarkAsSearchHit() { fSearchHit = 1; }
  bool IsStored() const { return fStored != 0; }
  bool IsAutoListed() const { return fAutoListed != 0; }
  bool IsDragDeletable() const { return fDragDeletable != 0; }
  bool StacksAbove() const { return fStackAbove != 0; }
  bool StacksBelow() const { return fStackBelow != 0; }

  // The stored record (the id keeps its low 16 bits there).
  void GetStoredFields(TStoredFeatureRecord& record) const;
  void SetStoredFields(const TStoredFeatureRecord& record);

  // Scripting.
  DescType GetObjectClass() const override { return kFeatureClass; }
  OSErr GetProperty(AEDesc& reply, DescType property) const override;
  // After a change the container (when there is one) is told. A start or
  // stop ('ftst', 'ften') that does not lie on the feature's sequence (below
  // 1, or past its last base) is refused and changes nothing: paramErr,
  // kValueTooSmall or kValueTooLarge, in words that say where the place
  // lies (CFailureInWords).
  OSErr SetProperty(const AEDesc& value, DescType property) override;
  // Refuses, as SetProperty does a place given off the sequence, the ends
  // of the feature that were given when they do not lie on `sequence`: its
  // start, and but for a mark (a site, a junction: the place at start) its
  // stop, in 1 .. the length; with both given, a place turned round (its
  // start after its stop) is refused too (paramErr, kValueTooLarge, in
  // words). An end not given is not looked at: a feature made without a
  // place lies at 0 until a script gives it one.
  void CheckOnSequence(const CDNAObj& sequence, bool startGiven, bool stopGiven) const;

 protected:
  // The deletion rule of the marks (sites, junctions): a mark after the
  // removed bases from + 1 .. to moves down; a mark at `lowest` .. to goes.
  // A site stands at its base start, so `lowest` is from + 1; a junction
  // marks the join of start and start + 1, which a cut at from = start
  // also takes away, so `lowest` is from.
  void AdjustMarkForDeletion(int32_t from, int32_t to, int32_t lowest);
  // The stop the feature keeps when an edit of the sequence moved its last
  // base to p: p itself, but a reading frame keeps whole codons.
  virtual int32_t EditedStop(int32_t p) const { return p; }
  // Sets the stop an edit moved to p (EditedStop), keeping the bases the
  // rule left out as fUncutBases.
  void MoveStopByEdit(int32_t p);

  int32_t fStart = 0;
  int32_t fStop = 0;
  uint32_t fKind = kSiteFeatureKind;
  Str255 fName;
  RGBColor fColor = kFeatureRed;
  MFeatureContainer* fContainer = nullptr;
  int32_t fId = 0;
  CDNAObj* fOwner = nullptr;
  uint8_t fStackAbove = 0;
  uint8_t fStackBelow = 0;
  uint8_t fAnnotation = 1;
  uint8_t fSearchHit = 0;
  uint8_t fDeleted = 0;
  uint8_t fStored = 0;
  uint8_t fAffectsSearch = 1;
  uint8_t fAutoListed = 1;
  uint8_t fDragDeletable = 1;
  // Bases after the stop that the edits of the current command brought into
  // the feature but its kind's rule left out (at most the two bases of a
  // reading frame's unfinished codon). The command's later edits count
  // them again, so that a run of keys is cut to whole codons as one edit,
  // as a paste of the same bases is: four bases typed one at a time into a
  // frame add one codon, as four pasted do.
  uint8_t fUncutBases = 0;
};

// A named mark over the bases start and start + 1.
class TSiteFeature : public TFeature {
  CL_DECLARE_CLASS(TSiteFeature, TFeature)

 public:
  TSiteFeature();
  // Ignores p: stop = start + 1.
  void SetStop(int32_t p) override;
  bool Overlaps(int32_t a, int32_t b) const override { return a <= fStart && fStart <= b; }
  // Deleted when its base start was removed; moved when it lay after the
  // removed stretch.
  void AdjustForDeletion(int32_t from, int32_t to) override;
};

// An open reading frame of whole codons.
class TOrfFeature : public TFeature {
  CL_DECLARE_CLASS(TOrfFeature, TFeature)

 public:
  TOrfFeature();
  // start = p; a stop already set is rounded again from the new start.
  void SetStart(int32_t p) override;
  // stop = start + 3 * ((p - start + 1) / 3) - 1, division toward zero.
  void SetStop(int32_t p) override;
  // 1 along the given strand, 0 along the complementary strand.
  bool IsForward() const { return fForward != 0; }
  void SetForward(bool forward) { fForward = forward ? 1 : 0; }

 protected:
  // An edit inside the frame keeps it of whole codons, by the rule of
  // SetStop: the range shown is the one saved, and a stored frame loads
  // through SetStop.
  int32_t EditedStop(int32_t p) const override { return WholeCodonStop(p); }
  int32_t WholeCodonStop(int32_t p) const { return fStart + 3 * ((p - fStart + 1) / 3) - 1; }

  uint8_t fForward = 1;
};

// An open reading frame of the allele-specific document, which draws its
// translation in its own way.
class TASPOrfFeature : public TOrfFeature {
  CL_DECLARE_CLASS(TASPOrfFeature, TOrfFeature)
};

class TUnderlineFeature : public TFeature {
  CL_DECLARE_CLASS(TUnderlineFeature, TFeature)

 public:
  TUnderlineFeature();
};

// The shared body of the regions a primer must cover: bound to their
// sequence without being listed; AddFeature registers them.
class TRequiredPrimerRegion : public TFeature {
 public:
  // End-point form: the region is shorter than two bases apart.
  void UpdateEndForm() { fEndPointForm = (fStop - fStart < 2) ? 1 : 0; }
  bool IsEndPointForm() const { return fEndPointForm != 0; }

 protected:
  explicit TRequiredPrimerRegion(uint32_t kind);

  uint8_t fEndPointForm = 0;
};

// The region the forward primer must cover.
class TRequiredForwardPrimerFeature : public TRequiredPrimerRegion {
  CL_DECLARE_CLASS(TRequiredForwardPrimerFeature, TFeature)

 public:
  TRequiredForwardPrimerFeature() : TRequiredPrimerRegion(kRequiredForwardFeatureKind) {}
  // Attached to the sequence, not listed.
  explicit TRequiredForwardPrimerFeature(CDNAObj* sequence);
  void AddedToSequence(CDNAObj* sequence) override;
  void RemovedFromSequence(CDNAObj* sequence) override;
};

// The region the reverse primer must cover.
class TRequiredReversePrimerFeature : public TRequiredPrimerRegion {
  CL_DECLARE_CLASS(TRequiredReversePrimerFeature, TFeature)

 public:
  TRequiredReversePrimerFeature() : TRequiredPrimerRegion(kRequiredReverseFeatureKind) {}
  explicit TRequiredReversePrimerFeature(CDNAObj* sequence);
  void AddedToSequence(CDNAObj* sequence) override;
  void RemovedFromSequence(CDNAObj* sequence) override;
};

// The target: the amplicon must contain it.
class TColorFeature : public TFeature {
  CL_DECLARE_CLASS(TColorFeature, TFeature)

 public:
  TColorFeature();
  // Attached to the sequence, not listed.
  explicit TColorFeature(CDNAObj* sequence);
  void AddedToSequence(CDNAObj* sequence) override;
  void RemovedFromSequence(CDNAObj* sequence) override;
};

class TIgnoreFeature : public TFeature {
  CL_DECLARE_CLASS(TIgnoreFeature, TFeature)

 public:
  TIgnoreFeature();
};

// The place between the bases start and start + 1 where two exons meet.
class TJunctionFeature : public TFeature {
  CL_DECLARE_CLASS(TJunctionFeature, TFeature)

 public:
  TJunctionFeature();
  // start = p, stop = p + 1.
  void ChangeStart(int32_t p) override;
  // The stop follows the start; nothing to do.
  void ChangeStop(int32_t p) override { (void)p; }
  bool Overlaps(int32_t a, int32_t b) const override { return a <= fStart && fStart <= b; }
  void AdjustForDeletion(int32_t from, int32_t to) override;
};

// Shows the selected forward primer.
class TPrimerFeature : public TFeature {
  CL_DECLARE_CLASS(TPrimerFeature, TFeature)

 public:
  TPrimerFeature();
  bool IsDeleted() const override { return false; }
};

// Shows the selected reverse primer.
class TReversePrimerFeature : public TPrimerFeature {
  CL_DECLARE_CLASS(TReversePrimerFeature, TPrimerFeature)
};

// Shows the selected probe.
class TTaqManFeature : public TFeature {
  CL_DECLARE_CLASS(TTaqManFeature, TFeature)

 public:
  TTaqManFeature();
  // Like the primer display features it lives as long as its results, which
  // keep pointing at it, so an edit never removes it.
  bool IsDeleted() const override { return false; }
};

// Enters every feature class, the feature list and the amplicon request in
// the class registry (also done at start-up).
void RegisterFeatureClasses();

// CDNAObj: the sequence an assay document works on: its bases as IUPAC
// codes, its name, its features with the bookkeeping of targets, required
// primer regions and amplicon requests, the selection, the Tm and %GC
// profiles, the lock flag and the feature snapshot that lets an edit be
// undone and redone.
//
// Coordinates: a base position p is 1-based (byte p - 1 of the code buffer);
// a gap position g lies after base g, 0 <= g <= length. The selection and the
// insertion point are gap positions; the selection (s, e) covers the bases
// s + 1 .. e. Features cover start .. stop, both inclusive.
//
// The code buffer always keeps at least one byte after the last base, and
// that byte is 0, so that a copy of length + 1 bytes (CDNA) stays inside it.
#pragma once

#include "converter/model/sequence/Feature.h"
#include "converter/model/sequence/FeatureBlock.h"
#include "converter/model/sequence/FeatureList.h"
#include "converter/model/sequence/SequenceSearch.h"
#include "platform/classlib/base/Lists.h"
#include "platform/classlib/base/TObject.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The calculation status of a sequence or document.
class CStatus {
 public:
  enum : int32_t {
    eNotReady = 0,
    eWaiting = 1,
    eShouldCalculate = 2,
    eCalculating = 3,
    eDoneCalculating = 4,
  };

  int32_t GetStatus() const { return fStatus; }
  // Stored unchecked; the archive checks stored values with IsValidStatus.
  void SetStatus(int32_t status) { fStatus = status; }
  bool IsDoneCalculating() const { return fStatus == eDoneCalculating; }
  static bool IsValidStatus(int32_t status) { return status >= eNotReady && status <= eDoneCalculating; }

 private:
  int32_t fStatus = eNotReady;
};

// One amplicon asked for: a target with the required primer regions that
// belong to it. The request holds its features; it does not own them.
class TAmpliconRequest : public TObject {
  CL_DECLARE_CLASS(TAmpliconRequest, TObject)

 public:
  TAmpliconRequest() = default;
  void IAmpliconRequest(TColorFeature* target, TFeature* requiredForward, TFeature* requiredReverse);

  void SetTarget(TColorFeature* feature) { fTarget = feature; }
  void SetRequiredForward(TFeature* feature) { fRequiredForward = feature; }
  void SetRequiredReverse(TFeature* feature) { fRequiredReverse = feature; }
  bool HasTarget(const TFeature* feature) const { return fTarget && static_cast<const TFeature*>(fTarget) == feature; }
  TColorFeature* GetTarget() const { return fTarget; }
  TFeature* GetRequiredForward() const { return fRequiredForward; }
  TFeature* GetRequiredReverse() const { return fRequiredReverse; }

  // Start and stop of the feature, -1 and -1 when there is none.
  void GetTargetRange(int32_t& start, int32_t& stop) const;
  void GetRequiredForwardRange(int32_t& start, int32_t& stop) const;
  void GetRequiredReverseRange(int32_t& start, int32_t& stop) const;

 private:
  TColorFeature* fTarget = nullptr;
  TFeature* fRequiredForward = nullptr;
  TFeature* fRequiredReverse = nullptr;
};

class CDNAObj : public CStatus {
 public:
  static constexpr int32_t kInitialCapacity = 1000;
  static constexpr int32_t kGrowth = 500;
  static constexpr int kMapLabelRows = 6;
  static constexpr int kMapLabelSlots = 20;

  // Horizontal extent of a site label placed on the feature map, in map
  // pixels (a map at its largest scale is wider than 16 bits count).
  struct CLabelExtent {
    int32_t left = -1;
    int32_t right = -1;
  };

  // The capacity a code buffer of `capacity` bytes grows to so that it
  // holds `needed` codes and the zero byte after them: by half its size, at
  // least `step` bytes, as often as it takes, so that codes added a few at
  // a time are each copied a bounded number of times. Raises memFullErr
  // when no 32-bit capacity holds them.
  static int32_t GrownCapacity(int32_t capacity, int64_t needed, int32_t step = kGrowth);

  CDNAObj();
  CDNAObj(const CDNAObj&) = delete;
  CDNAObj& operator=(const CDNAObj&) = delete;
  virtual ~CDNAObj();

  // Must follow construction: a code buffer of 1000 bytes, empty feature
  // lists, the primer display features, insertion point 0.
  void IDNAObj();

  // Back to the state right after IDNAObj; the name, the flags, the maximum
  // counts and the feature counter keep their values.
  virtual void Clear();
  virtual void SetShowTmPlot(bool flag) { fShowTmProfile = flag ? 1 : 0; }
  virtual void SetShowGCPlot(bool flag) { fShowGCProfile = flag ? 1 : 0; }
  // Tells the feature (AddedToSequence), then inserts it in start order; the
  // sequence owns it from then on.
  virtual void AddFeature(TFeature* feature);
  // Tells the feature (RemovedFromSequence), then takes it out; not freed.
  virtual void RemoveFeature(TFeature* feature);
  // A new feature of the kind over start .. stop (the kind's range rules
  // apply), or null for a kind without a class. Kinds 4, 6 and 8 are bound
  // to the sequence but not listed until passed to AddFeature.
  virtual TFeature* CreateFeature(uint32_t kind, int32_t start, int32_t stop);
  virtual void CreatePrimerFeatures();
  // Grows the buffer (GrownCapacity) when the code would leave no byte
  // after it.
  virtual void AppendCode(uint8_t code);
  // Characters that are no IUPAC letter are skipped.
  virtual void AppendBase(unsigned char letter);
  virtual void AppendBases(ConstStr255Param text);
  // The codes and the buffer of `count` AppendCode calls, grown at most
  // once.
  virtual void AppendCodes(const uint8_t* codes, int32_t count);
  virtual void InsertCode(uint8_t code);
  // Inserts at the insertion point (selection start); neither the selection
  // nor the features change.
  virtual void InsertCodes(const uint8_t* codes, int32_t count);
  virtual void DeleteBackward();
  virtual void DeleteSelection();
  // A new buffer of selection length + 1 bytes whose first bytes are the
  // selected codes (or letters); null for an empty selection.
  virtual std::unique_ptr<uint8_t[]> CopySelectionCodes() const;
  virtual std::unique_ptr<char[]> CopySelectionText() const;
  virtual void SaveFeatureState();
  virtual void SwapFeatureState();
  // In idle time: readies the room of the next snapshot's copies, so that
  // the edit that takes it does not wait for fresh memory; true while some
  // is left to do (FeatureBlock.h).
  bool ReadyFeatureSnapshot();

  // Name.
  void GetFileName(StringPtr out) const;
  ConstStringPtr GetFileNameRef() const { return fName; }
  void SetFileName(ConstStr255Param name);

  // Bases.
  int32_t GetLength() const { return fLength; }
  int32_t GetCapacity() const { return fCapacity; }
  // The codes; the byte after the last base is readable and 0.
  const uint8_t* GetCodes() const { return fCodes.get(); }
  uint8_t GetBaseCode(int32_t p) const { return fCodes[p - 1]; }
  char GetBaseChar(int32_t p) const;
  char GetLowerBaseChar(int32_t p) const;
  char GetComplementChar(int32_t p) const;
  char GetLowerComplementChar(int32_t p) const;
  char GetRNAChar(int32_t p) const;
  char GetLowerRNAChar(int32_t p) const;
  char GetRNAComplementChar(int32_t p) const;
  char GetLowerRNAComplementChar(int32_t p) const;
  void SetSequenceCodes(const uint8_t* codes, int32_t count);
  void SetSequenceText(const char* characters, int32_t count);

  // Selection (gap positions, clamped to the length).
  void SetSelection(int32_t start, int32_t end);
  void SetInsertionPoint(int32_t g) { SetSelection(g, g); }
  void SelectAll() { SetSelection(0, fLength); }
  int32_t GetSelectionStart() const { return fSelectionStart; }
  int32_t GetSelectionEnd() const { return fSelectionEnd; }
  int32_t GetSelectionLength() const { return fSelectionEnd - fSelectionStart; }
  bool IsInsertionAtEnd() const { return fSelectionStart == fLength; }

  // Texts of the positions first .. min(first + count - 1, length), with a
  // blank after every position that is a multiple of groupSize (0: none),
  // NUL-terminated. The buffer holds count letters, count / groupSize blanks
  // and the NUL.
  void GetBasesText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const;
  void GetLowerBasesText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const;
  void GetComplementText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const;
  void GetLowerComplementText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const;
  void GetRNAText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const;
  void GetLowerRNAText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const;
  void GetRNAComplementText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const;
  void GetLowerRNAComplementText(int32_t count, int32_t first, int32_t groupSize, char* buffer) const;
  // Complement letters from `last` down to max(last - count + 1, 1): the
  // reverse complement read 5' to 3'.
  void GetReverseComplementText(int32_t count, int32_t last, int32_t groupSize, char* buffer) const;

  // Translation, weights and searches over the bases (positions 1-based;
  // see Translation.h, MolecularWeight.h and SequenceMarking.h).
  void TranslateFrame(int32_t origin, int32_t count, int32_t first, StringPtr out) const;
  void TranslateReverseFrame(int32_t origin, int32_t count, int32_t first, StringPtr out) const;
  void GetFrameTranslationText(int32_t origin, int32_t count, int32_t first, int32_t groupSize, char* buffer) const;
  void GetReverseFrameTranslationText(int32_t origin, int32_t count, int32_t first, int32_t groupSize,
                                      char* buffer) const;
  int64_t GetStrandWeight(int32_t from, int32_t to) const;
  int64_t GetComplementStrandWeight(int32_t from, int32_t to) const;
  int64_t GetDoubleStrandWeight() const;
  bool MarkPatternMatches(ConstStr255Param pattern, int32_t from, ConstStr255Param name, bool all);
  bool TargetRepeatRegion(ConstStr255Param motif, int32_t from, int32_t copies);
  // `progress` is asked at each step and may stop the scan (the document
  // passes its progress indicator).
  bool MarkSimilarRegions(std::span<const uint8_t> other, int32_t window, double fraction,
                          const ScanProgress& progress);

  // Base codes A=1, C=2, G=3, T=4 (else 0), and those of the complement.
  int16_t GetBaseIndex(int32_t p) const;
  int16_t GetComplementBaseIndex(int32_t p) const;
  // 8-base sort code read upward from p, first base most significant
  // (AAAAAAAA = 0, TTTTTTTT = 65535); an ambiguous base, or a position
  // outside the sequence, contributes -1 at its place.
  int32_t GetOctamerCode(int32_t p) const;
  // The same on the complementary strand read downward from p.
  int32_t GetReverseOctamerCode(int32_t p) const;

  // Features.
  TFeatureList* GetFeatureList() const { return fFeatures.get(); }
  int32_t GetFeatureCount() const { return fFeatures ? fFeatures->GetSize() : 0; }
  TFeature* GetFeatureAt(int32_t i) const { return fFeatures->FeatureAt(i); }
  // Kinds 4, 6 and 8 set the first required region or the target (null
  // result); other kinds make a feature.
  TFeature* SetSpecialFeature(uint32_t kind, int32_t start, int32_t stop);
  // What SetSpecialFeature is given, and the name the feature it makes
  // takes (none: the name it is made with).
  struct CFeatureItem {
    uint32_t kind = 0;
    int32_t start = 0;
    int32_t stop = 0;
    ConstStringPtr name = nullptr;
  };
  // SetSpecialFeature for every item, in order, with the list sorted once
  // for the features made, where the calls one by one sort it at each: the
  // features, their ids, the special lists and the list's order (of equal
  // starts too) come out as those calls leave them, in time linear in the
  // items but for one sort. An import of many features makes them so.
  void SetSpecialFeatures(std::span<const CFeatureItem> items);
  // Sorts the features again by their starts (a stable sort); deferred to
  // the end of SetSpecialFeatures's run while it lasts.
  void SortFeatures();
  TFeature* GetSelectedFeature() const { return fSelectedFeature; }
  void SetSelectedFeature(TFeature* feature) { fSelectedFeature = feature; }
  int32_t NextFeatureId() { return ++fFeatureCounter; }
  int32_t GetFeatureCounter() const { return fFeatureCounter; }
  // The bases from + 1 .. to were removed: every feature follows, and those
  // left without a base are removed and freed.
  void AdjustFeaturesForDeletion(int32_t from, int32_t to);
  // count bases were inserted at gap position `at`.
  void AdjustFeaturesForInsertion(int32_t at, int32_t count);
  void RemoveSearchHits();
  // Removes and frees the annotations; true when one of them affected the
  // search.
  bool ClearAnnotations();
  int32_t CountAnnotations() const;
  // Cuts out the bases from + 1 .. to and marks the place with a junction.
  void CutAndMarkJunction(int32_t from, int32_t to);

  // Targets.
  void SetTarget(int32_t start, int32_t stop);
  // Range of the target at the 1-based index; -1 and -1 when there are
  // fewer targets.
  void GetTargetRange(int32_t& start, int32_t& stop, int32_t index) const;
  int32_t CountTargets() const { return fTargets->GetSize(); }
  int16_t GetMaxTargets() const { return fMaxTargets; }
  void SetMaxTargets(int16_t n) { fMaxTargets = n; }
  void RegisterTarget(TColorFeature* feature);
  void UnregisterTarget(TColorFeature* feature);
  int32_t CountAmpliconRequests() const { return fRequests->GetSize(); }
  TAmpliconRequest* GetRequestAt(int32_t i) const { return static_cast<TAmpliconRequest*>(fRequests->At(i)); }

  // Required primer regions (index 1-based).
  void SetRequiredForwardPrimer(int32_t start, int32_t stop, int32_t index);
  void SetRequiredReversePrimer(int32_t start, int32_t stop, int32_t index);
  void GetRequiredForwardRange(int32_t& start, int32_t& stop, int32_t index) const;
  void GetRequiredReverseRange(int32_t& start, int32_t& stop, int32_t index) const;
  int32_t CountRequiredForward() const { return fRequiredForward->GetSize(); }
  int32_t CountRequiredReverse() const { return fRequiredReverse->GetSize(); }
  int16_t GetMaxRequiredPrimers() const { return fMaxRequiredPrimers; }
  void SetMaxRequiredPrimers(int16_t n) { fMaxRequiredPrimers = n; }
  void RegisterRequiredForward(TFeature* feature);
  void UnregisterRequiredForward(TFeature* feature);
  void RegisterRequiredReverse(TFeature* feature);
  void UnregisterRequiredReverse(TFeature* feature);
  TFeatureList* GetTargetList() const { return fTargets.get(); }
  TFeatureList* GetRequiredForwardList() const { return fRequiredForward.get(); }
  TFeatureList* GetRequiredReverseList() const { return fRequiredReverse.get(); }
  TList* GetRequestList() const { return fRequests.get(); }

  // Primer display features.
  TFeature* GetForwardPrimerFeature() const { return fForwardPrimerFeature; }
  TFeature* GetReversePrimerFeature() const { return fReversePrimerFeature; }
  void SetForwardPrimerRange(int32_t start, int32_t stop);
  // The feature covers min(a, b) .. max(a, b).
  void SetReversePrimerRange(int32_t a, int32_t b);
  // Red when highlighted, blue otherwise.
  void SetPrimerFeaturesHighlighted(bool flag);

  // Feature snapshot.
  TFeatureList* GetSnapshotFeatures() const { return fSnapshotFeatures.get(); }
  int32_t GetSnapshotCount() const { return fSnapshotFeatures ? fSnapshotFeatures->GetSize() : 0; }

  // Profiles: one value per base, or null.
  void SetTmProfile(const int16_t* values);
  void SetGCProfile(const int16_t* values);
  const int16_t* GetTmProfile() const { return fHasTmProfile ? fTmProfile.data() : nullptr; }
  const int16_t* GetGCProfile() const { return fHasGCProfile ? fGCProfile.data() : nullptr; }
  bool GetShowTmProfile() const { return fShowTmProfile != 0; }
  bool GetShowGCProfile() const { return fShowGCProfile != 0; }
  // The profile's value at the 1-based base; 0 without a profile and for a
  // base outside it.
  int32_t GetTmProfileValue(int32_t base) const;
  int32_t GetGCProfileValue(int32_t base) const;

  bool IsLocked() const { return fLocked != 0; }
  void SetLocked(bool flag) { fLocked = flag ? 1 : 0; }
  void ToggleLocked() { fLocked = fLocked ? 0 : 1; }

  // Site labels already placed on the feature map.
  void ResetFeatureRows();
  CLabelExtent& MapLabel(int row, int slot) { return fMapLabels[row][slot]; }
  // The baseline of a site label centred at `centre`, `width` wide, on the
  // first of the six rows where it overlaps no label placed before (64 for
  // row 0, 10 higher a row); a label that fits nowhere overlaps on row 0
  // and is not remembered.
  int32_t PlaceMapLabel(int32_t centre, int32_t width);

 protected:
  using FeatureListPtr = std::unique_ptr<TFeatureList>;

  // Frees every feature of an owning list, then the list.
  static void FreeFeatureList(FeatureListPtr& list);
  // Frees every request of a request list, then the list.
  static void FreeRequestList(std::unique_ptr<TList>& list);
  // Removes the feature from the sequence and frees it, forgetting it as the
  // selected feature.
  void DiscardFeature(TFeature* feature);
  // Removes and frees every listed feature for which drop(feature) is true.
  template <class Pred>
  void DiscardFeaturesIf(Pred drop);
  // Replaces the code buffer by one of newCapacity bytes (zeroed after the
  // copied codes), keeping the first `keep` codes.
  void Reallocate(int32_t newCapacity, int32_t keep);
  void SetRequiredPrimer(uint32_t kind, TFeatureList& list, int32_t start, int32_t stop, int32_t index);
  void RegisterRequired(TFeatureList& list, TFeature* feature);
  void UnregisterRequired(TFeatureList& list, TFeature* feature, bool forward);
  void GetTextOfRow(int row, int32_t count, int32_t first, int32_t groupSize, char* buffer) const;
  void FreeEverything();

  // A feature of the list while SetSpecialFeatures runs: the start it had
  // when it was listed, and its place among the features listed during the
  // run (from 1; 0 for those listed before).
  struct CListedFeature {
    TFeature* feature;
    int32_t listedAt;
    int32_t order;
  };
  // SetSpecialFeature for the item, the feature made renamed when the item
  // names it.
  void SetSpecialFeatureItem(const CFeatureItem& item);
  // SortFeatures after CreateFeature made `made` (listed or not), in time
  // linear in the features.
  void SortMadeFeature(TFeature* made);
  // Whether SetSpecialFeature with the item changes the range of a target
  // or required region already registered (or changes nothing) rather than
  // making a feature: the list is not sorted after it.
  bool MovesInPlace(const CFeatureItem& item) const;
  bool FeaturesInStartOrder() const;
  // SetSpecialFeature for items[first] on with one sort at the end, up to
  // the first item that MovesInPlace; answers that item's index (the
  // count of items when none does).
  size_t SetSpecialFeaturesSortingOnce(std::span<const CFeatureItem> items, size_t first);
  // Puts the features of the run where the calls one by one would have:
  // the stable sort by start of the list as it was, with each feature of
  // the run placed among those of its start as its own sort placed it.
  // Fails in no way: it allocates nothing that may fail.
  void PlaceListedFeatures(std::vector<CListedFeature>& listed) noexcept;

  std::unique_ptr<uint8_t[]> fCodes;
  int32_t fCapacity = 0;
  int32_t fLength = 0;
  Str255 fName;
  int16_t fMaxTargets = 1;
  FeatureListPtr fTargets;
  int16_t fMaxRequiredPrimers = 1;
  FeatureListPtr fRequiredForward;
  FeatureListPtr fRequiredReverse;
  std::unique_ptr<TList> fRequests;
  TFeature* fForwardPrimerFeature = nullptr;
  TFeature* fReversePrimerFeature = nullptr;
  TFeature* fSnapshotForwardPrimerFeature = nullptr;
  TFeature* fSnapshotReversePrimerFeature = nullptr;
  FeatureListPtr fFeatures;
  int32_t fFeatureCounter = 0;
  FeatureListPtr fSnapshotFeatures;
  FeatureListPtr fSnapshotTargets;
  FeatureListPtr fSnapshotRequiredForward;
  FeatureListPtr fSnapshotRequiredReverse;
  std::unique_ptr<TList> fSnapshotRequests;
  // The block the snapshot's copies are made in, held for the next one,
  // and the block of the features when they are the copies an Undo took
  // back; the two change places with the lists.
  CFeatureBlock::CHold fSnapshotBlock;
  CFeatureBlock::CHold fFeatureBlock;
  // The features of the list in listing order while SetSpecialFeatures
  // runs (AddFeature appends, SortFeatures waits); null otherwise.
  std::vector<CListedFeature>* fListing = nullptr;
  TFeature* fSelectedFeature = nullptr;
  int32_t fSelectionStart = 0;
  int32_t fSelectionEnd = 0;
  CLabelExtent fMapLabels[kMapLabelRows][kMapLabelSlots];
  uint8_t fLocked = 0;
  uint8_t fShowTmProfile = 1;
  uint8_t fShowGCProfile = 0;
  bool fHasTmProfile = false;
  bool fHasGCProfile = false;
  std::vector<int16_t> fTmProfile;
  std::vector<int16_t> fGCProfile;
};

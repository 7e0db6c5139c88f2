// TaqMan and TaqMan MGB engines: a primer pair plus a hybridisation probe
// between the primers, the probe's Tm a fixed offset above the primers' Tm
// window. When the search marks a target, the target itself is the probe.
//
// Both engines run the same algorithm (CProbeSetEngine); they differ in the
// probe Tm (nearest-neighbour with the optional thymine correction, or the
// MGB probe Tm), in how close the forward primer may come to a target probe
// and in their progress titles.
//
// Set search without a target: for each forward candidate and each reverse
// candidate with room for a probe between them, the pair tests of the
// primer engine; for a pair that passes, every probe with start >= forward
// stop + 2 and stop <= reverse start - 2 makes a set, which is scored and
// kept by the 200-best rule. The probe list runs by ascending start, so the
// probes of a pair are found by halves and walked only while their start can
// still fit; reverse candidates that cannot meet the amplicon length window
// are counted as tested without building a pair.
#pragma once

#include "converter/model/search/PrimerEngine.h"

#include <cstdint>
#include <memory>

class CBestPairKeeper;
class CCandidateList;
class CPrimerCandidate;
class CTaqManSet;

class CProbeSetEngine : public CPrimerEngine {
 public:
  static constexpr int32_t kMaxSets = 200;

  CProbeSetEngine(const uint8_t* codes, int32_t length, double probeTmOffset, bool noGAtProbeStart);
  ~CProbeSetEngine() override;

  // Appends CTaqManSet objects to sets (the pairs argument).
  void Run(const CPenaltyParams* penaltyParams, const CPCRParamRecord* params, const CSearchRegions* regions,
           CPrimerPairList* sets, CSearchStatistics* statistics) override;

  // The probe chain: excluded ranges, ambiguity, probe Tm, %GC, G runs,
  // self-complementarity and both sequence compares; no 3'-end limit.
  bool TestProbe(int32_t s, int32_t e, double& gc, double& tm);
  // The probe chain's tests before its compares.
  bool TestProbeBeforeCompares(int32_t s, int32_t e, double& gc, double& tm);
  // With the no-G flag, false when the probe starts with G.
  bool TestProbeStart(int32_t s) const;
  // Probe Tm within the window; counter fProbeTmPassed.
  bool TestProbeTm(int32_t s, int32_t e, double& tm);
  // The same with the plain nearest-neighbour Tm.
  bool TestProbeTmNN(int32_t s, int32_t e, double& tm);
  void AddProbeCandidate(int32_t start, int32_t stop, double gc, double tm);

  void FindProbes();
  void FindSets();
  void FindSetsForTarget();
  void MatchSetsForProbe(const CPrimerCandidate& probe);

  double GetMinProbeTm() const { return fMinProbeTm; }
  double GetMaxProbeTm() const { return fMaxProbeTm; }
  const CCandidateList* GetProbes() const { return fProbes.get(); }

 protected:
  // What the two kinds differ in.
  virtual double ProbeTm(int32_t s, int32_t e) const = 0;
  // Tm of a target probe, counted like the probe Tm test.
  virtual void TestTargetProbeTm(int32_t s, int32_t e, double& tm) = 0;
  // Whether a forward primer ending at forwardStop leaves room before a
  // target probe starting at probeStart.
  virtual bool ForwardFitsBeforeProbe(int32_t forwardStop, int32_t probeStart) const = 0;
  virtual const char* ProbeScanTitle() const = 0;

  // Scores a set on borrowed candidates and keeps a copy when it stays.
  void KeepScoredSet(CTaqManSet& borrowed);
  void MakeSetsForPair(CPrimerCandidate* forward, CPrimerCandidate* reverse);
  bool ProbesSortedByStart() const;

  std::unique_ptr<CCandidateList> fProbes;
  CPrimerPairList* fSets = nullptr;
  double fMinProbeTm = 0.0;
  double fMaxProbeTm = 0.0;
  double fProbeTmOffset;
  uint8_t fNoGAtProbeStart;

 private:
  std::unique_ptr<CBestPairKeeper> fKeeper;
};

class CTaqManPrimerEngine : public CProbeSetEngine {
 public:
  CTaqManPrimerEngine(const uint8_t* codes, int32_t length, double probeTmOffset, bool noGAtProbeStart);

  // Whether a probe's Tm gains one degree per T (off by default): a setting
  // of this search alone, which its design gives it, so that no other
  // search and no primer test window, before or at the same time, changes
  // the probes this one finds.
  void SetThymineCorrection(bool on) { fThymineCorrection = on; }
  bool GetThymineCorrection() const { return fThymineCorrection; }

 protected:
  // Nearest-neighbour, plus 1 per T with the search's thymine correction.
  double ProbeTm(int32_t s, int32_t e) const override;
  void TestTargetProbeTm(int32_t s, int32_t e, double& tm) override;
  // forward stop + 1 < probe start.
  bool ForwardFitsBeforeProbe(int32_t forwardStop, int32_t probeStart) const override;
  const char* ProbeScanTitle() const override;

 private:
  bool fThymineCorrection = false;
};

class CTaqManMGBPrimerEngine : public CProbeSetEngine {
 public:
  CTaqManMGBPrimerEngine(const uint8_t* codes, int32_t length, double probeTmOffset, bool noGAtProbeStart);

  // Whether the MGB probe Tm takes its alternative parameter set (off by
  // default): a setting of this search alone, as the thymine correction is
  // of the TaqMan search.
  void SetAlternativeParameters(bool on) { fAlternativeParameters = on; }
  bool GetAlternativeParameters() const { return fAlternativeParameters; }

  // The MGB probe Tm of positions s .. e (at most 255 bases) under the
  // engine's fixed conditions, with the search's parameter set; 0 when the
  // stretch holds a base other than A, C, G, T.
  double GetMGBProbeTm(int32_t s, int32_t e) const;

 protected:
  double ProbeTm(int32_t s, int32_t e) const override { return GetMGBProbeTm(s, e); }
  void TestTargetProbeTm(int32_t s, int32_t e, double& tm) override;
  // forward stop + 1 <= probe start.
  bool ForwardFitsBeforeProbe(int32_t forwardStop, int32_t probeStart) const override;
  const char* ProbeScanTitle() const override;

 private:
  bool fAlternativeParameters = false;
};

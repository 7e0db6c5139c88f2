// A headless search task: the order in which the request queue drives an
// engine (make the engine over the template, a pair list of capacity 250,
// Run, keep the junction pairs, the Tm and %GC profiles), with the progress
// text the task shows while it runs. A test installs a yield hook to act as
// the other cooperative threads that read the progress between yields.
#pragma once

#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/base/TextHelpers.h"
#include "platform/toolbox/TextUtils.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// IUPAC codes of a template written as letters, followed by the byte after
// the last base that an engine copies along.
inline std::vector<uint8_t> SearchTemplateCodes(std::string_view letters) {
  std::vector<uint8_t> codes;
  for (char c : letters) codes.push_back(GetIUPACIndex(uint8_t(c)));
  codes.push_back(0);
  return codes;
}

class SearchTask {
 public:
  enum State { kWaiting = 0, kRunning = 1, kDone = 2 };

  SearchTask(const std::string& letters, const CPenaltyParams& weights, const CPCRParamRecord& params,
             const CSearchRegions& regions)
      : fWeights(weights), fParams(params), fRegions(regions) {
    const auto codes = SearchTemplateCodes(letters);
    fEngine = std::make_unique<CPrimerEngine>(codes.data(), int32_t(letters.size()));
  }
  ~SearchTask() { fPairs.DeleteAll(); }

  void Run() {
    fState = kRunning;
    fEngine->Run(&fWeights, &fParams, &fRegions, &fPairs, &fStatistics);
    fPairs.KeepJunctionPairs(fRegions);
    const size_t entries = size_t(std::max(fEngine->GetLength() + 1, 1));
    fTmProfile.assign(entries, 0);
    fGCProfile.assign(entries, 0);
    fEngine->ComputeTmProfile(fTmProfile);
    fEngine->ComputeGCProfile(fGCProfile);
    fState = kDone;
  }

  // "<title> (<percent>% Completed)" while the search runs, else empty.
  std::string GetProgressText() const {
    if (fState != kRunning || !fEngine) return "";
    int32_t value = 0, max = 0;
    Str255 title;
    fEngine->GetProgress(value, max, title);
    return PStrToString(title) + " (" + std::to_string(ProgressPercent(value, max)) + "% Completed)";
  }

  State GetState() const { return fState; }
  CPrimerPairList& GetPairs() { return fPairs; }
  const CSearchStatistics& GetStatistics() const { return fStatistics; }
  const std::vector<int16_t>& GetTmProfile() const { return fTmProfile; }
  const std::vector<int16_t>& GetGCProfile() const { return fGCProfile; }

 private:
  CPenaltyParams fWeights;
  CPCRParamRecord fParams;
  CSearchRegions fRegions;
  std::unique_ptr<CPrimerEngine> fEngine;
  CPrimerPairList fPairs{250};
  CSearchStatistics fStatistics;
  std::vector<int16_t> fTmProfile, fGCProfile;
  State fState = kWaiting;
};

// A design searched as a person searches it: a document of seeded random
// bases, its window open on the Sequence page as the program's start-up
// makes it; Find Primers Now (control-R) as the menu gives it, and the
// program's own event loop (the passes and the event wait, as Run makes
// them) until the notebook's status bar shows the search's final text ("A
// total of ... primer pairs found." or "No Acceptable ...").
#pragma once

#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/documents/DocumentNotebook.h"
#include "converter/model/results/PCRResults.h"
#include "platform/classlib/TApplication.h"
#include "platform/display/Display.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

// `size` random bases, the same for every run of a size.
inline std::string SearchTemplate(int32_t size) {
  std::mt19937 random(uint32_t(size) * 7919u + 11u);
  std::string bases(size_t(size), 'A');
  for (char& c : bases) c = "ACGT"[random() % 4];
  return bases;
}

// A new document of the kind (a DNA PCR command number or one of its
// kinds') on SearchTemplate(size), shaped further by `design` (a target,
// limits), without finding primers by itself, its window open on the
// Sequence page.
inline TDNAPCRDocument* OpenSearchDesign(TApplication* app, int32_t size, int32_t kind,
                                         const std::function<void(TDNAPCRDocument&)>& design = nullptr) {
  auto* document = dynamic_cast<TDNAPCRDocument*>(MakeDocumentForCommand(kind, nullptr));
  if (!document) std::abort();
  const std::string bases = SearchTemplate(size);
  document->GetPCRResults()->SetSequenceText(bases.data(), size);
  if (design) design(*document);
  document->SetAutoFind(false);
  document->MakeWindows();
  document->WindowAt(0)->Open();
  document->GetNotebook()->ShowPage(0);
  app->RunUntilIdle();
  return document;
}

inline void CloseSearchDesign(TApplication* app, TDNAPCRDocument* document) {
  app->CommitLastCommand();
  document->Close();
  app->RunUntilIdle();
}

inline bool IsFinalStatusText(const std::string& text) {
  return text.starts_with("A total of ") || text.starts_with("No Acceptable Primer Pairs Found");
}

inline std::string StatusTextOf(TDNAPCRDocument* document) {
  Str255 text;
  text[0] = 0;
  if (TDocumentNotebook* notebook = document->GetNotebook()) notebook->GetStatusText(text);
  return PStrToString(text);
}

inline bool SearchShownDone(TDNAPCRDocument* document) {
  return document->GetPCRResults()->GetStatus() == CStatus::eDoneCalculating &&
         IsFinalStatusText(StatusTextOf(document));
}

// Control-R as the menu gives it; false when the document refused it.
inline bool FindPrimersNow(TDNAPCRDocument* document) {
  return document->HandleMenuCommand(kFindNowMenuCommand);
}

// The program's loop until the search's final text shows, at most
// `limitMs`; whether it showed.
inline bool RunUntilFinalStatus(TApplication* app, TDNAPCRDocument* document, double limitMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  while (std::chrono::duration<double, std::milli>(Clock::now() - start).count() < limitMs) {
    const bool did = app->RunOnce();
    if (SearchShownDone(document)) return true;
    if (did) continue;
    const uint32_t ticks = app->TicksToWait(TickCount());
    if (ticks != 0) WaitForDisplayEvent(ticks);
  }
  return SearchShownDone(document);
}

// After a round that reached the final text: the design wants a search
// again (untimed); after one that did not, the benchmark fails. Whether
// the next round may run.
inline bool ReadyForAnotherSearch(benchmark::State& state, TApplication* app, TDNAPCRDocument* document,
                                  bool reached) {
  if (!reached) {
    state.SkipWithError("the status text never became final");
    return false;
  }
  state.PauseTiming();
  document->InvalidateResults();
  app->RunUntilIdle();
  state.ResumeTiming();
  return true;
}

// Results of every assay kind over one fixed template, with entries made by
// hand, for the kind results and kind table tests.
#pragma once

#include "converter/model/results/PCRResults.h"
#include "converter/model/results/PrimerPairsData.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/base/TextBuffer.h"
#include "platform/toolbox/TextUtils.h"

#include <memory>
#include <string>
#include <string_view>

namespace kind_kit {

// 600 bases: a forward primer site at 101..120, a probe site at 131..150, a
// reverse primer site at 161..180 (reverse complement TTTTTAAAAACCCCCGGGGG),
// then "ACGTTGCAAG" repeated.
inline std::string Template() {
  std::string t = std::string(100, 'A') + "GATTACAGATTACAGATTAC" + std::string(10, 'A') + "CAGTCAGTCAGTCAGTCAGT" +
                  std::string(10, 'A') + "CCCCCGGGGGTTTTTAAAAA";
  while (t.size() < 600) t += "ACGTTGCAAG";
  t.resize(600);
  return t;
}

inline CPrimerCandidate* Oligo(int32_t start, int32_t stop, double tm = 60.0, double gc = 50.0) {
  return new CPrimerCandidate(start, stop, tm, gc);
}

struct PStr {
  Str255 s;
  explicit PStr(std::string_view text) { PStrFromBytes(s, text); }
};

inline std::string Text(ConstStr255Param s) { return PStrToString(s); }

inline std::string Bytes(const CTextBuffer& text) { return std::string(text.GetBytes(), size_t(text.GetLength())); }

// A results object made as its document makes it (construction, the kind's
// initialiser), then given the template, the name gene1 and a finished
// search.
template <class R>
std::unique_ptr<R> Make(void (R::*init)(), std::string_view bases = Template()) {
  auto r = std::make_unique<R>();
  ((*r).*init)();
  r->SetSequenceText(bases.data(), int32_t(bases.size()));
  r->SetFileName(PStr("gene1").s);
  r->SetStatus(CStatus::eDoneCalculating);
  r->SetSaltConcentration(50.0);
  r->SetOligoConcentration(250.0);
  return r;
}

// The order text of entry i through the results' own AppendOrderText.
inline std::string Order(const CPCRResults& results, int32_t i) {
  CTextBuffer text;
  results.AppendOrderText(i, text);
  return Bytes(text);
}

// Amplicon figures for a pair made by hand.
template <class P>
P* WithFigures(P* pair, double penalty, bool optimal = false) {
  pair->SetAmpliconTm(80.4);
  pair->SetAmpliconGC(51.6);
  pair->SetAnnealingTemp(58.5);
  pair->SetPenalty(penalty);
  pair->SetOptimal(optimal);
  return pair;
}

}  // namespace kind_kit

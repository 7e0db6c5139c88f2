// The results reports of the design documents: the best pair or set of the
// shown list, in Macintosh text (0xA1 is the degree sign, 0xA8 the
// registered sign). Each line is built as a length-prefixed string, so a
// longer text (a sequence's long name) is cut to 255 characters, the last
// of them an ellipsis (0xC9) that shows the cut; the line ends follow the
// text and are never cut away.
//
//   kind              line end  count line                                             Tm indent
//   DNA PCR, RT-PCR   CR        n " PCR Primer Pairs found for the sequence " name           20
//   TaqMan, MGB       CR        n " TaqMan\xA8 Sets found for the sequence " name            20
//   sequencing        LF        n " Sequencing Primers found for the sequence " name         20
//   nested PCR        LF        n " Nested PCR Primer Pairs found for the sequence " name    25
//   multiplex         LF        n " Multiplex Primer Pairs sets found for the document " title 20
// With no entry the count line is followed by an empty line and the report
// ends.
#include "converter/documents/AssayDocuments.h"
#include "converter/documents/MultiplexDocument.h"
#include "converter/model/base/TextBuffer.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/SequencingResults.h"
#include "platform/toolbox/TextUtils.h"

#include <functional>
#include <string>

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr size_t kLineLimit = 255;
const std::string kDegree = "\xA1";
const std::string kEllipsis = "\xC9";
const std::string kIndent(5, ' ');

class ReportWriter {
 public:
  ReportWriter(CTextBuffer& buffer, char lineEnd) : fBuffer(buffer), fLineEnd(lineEnd) {}

  // The text (cut to 255 characters, an ellipsis last), then `ends` line
  // ends.
  void Line(const std::string& text, int ends = 1) {
    Str255 line = {0};
    PStrFromBytes(line, text.size() <= kLineLimit ? text : text.substr(0, kLineLimit - 1) + kEllipsis);
    fBuffer.AppendPString(line);
    for (int i = 0; i < ends; ++i) fBuffer.AppendChar(fLineEnd);
  }

 private:
  CTextBuffer& fBuffer;
  char fLineEnd;
};

std::string Num(int32_t value) { return std::to_string(value); }

// A text accessor of the results for entry i, as a string.
template <class R, class M>
std::string Text(const R& results, void (M::*get)(int32_t, StringPtr) const, int32_t i) {
  Str255 text = {0};
  (results.*get)(i, text);
  return PStrToString(text);
}

// The texts of one primer line and its Tm line.
struct PrimerTexts {
  std::string bases, from, to, tm, gc, length;
};

struct AmpliconTexts {
  std::string length, tm, gc, ta;
};

// indent, label, bases " (" from " - " to ")"; then the Tm line.
void PrimerLines(ReportWriter& w, const std::string& label, const PrimerTexts& p, size_t tmIndent) {
  w.Line(kIndent + label + p.bases + " (" + p.from + " - " + p.to + ")");
  w.Line(std::string(tmIndent, ' ') + "Tm = " + p.tm + kDegree + "  %GC = " + p.gc + "  Length = " + p.length +
         " nt");
}

void AmpliconLine(ReportWriter& w, const AmpliconTexts& a) {
  w.Line(kIndent + "Amplicon Length =  " + a.length + " bp  Tm = " + a.tm + kDegree + "  %GC = " + a.gc +
             "  Ta = " + a.ta + kDegree,
         2);
}

PrimerTexts OuterForward(const CPCRResults& r, int32_t i) {
  return {Text(r, &CPCRResults::GetForwardSequence, i), Text(r, &CPCRResults::GetForwardStartText, i),
          Num(r.GetForwardStopOf(i)),                   Text(r, &CPCRResults::GetForwardTmText, i),
          Text(r, &CPCRResults::GetForwardGCText, i),   Text(r, &CPCRResults::GetForwardLengthText, i)};
}

// The reverse primer's 5' end (its stop) first.
PrimerTexts OuterReverse(const CPCRResults& r, int32_t i) {
  return {Text(r, &CPCRResults::GetReverseSequence, i), Text(r, &CPCRResults::GetReverseStopText, i),
          Num(r.GetReverseStart(i)),                    Text(r, &CPCRResults::GetReverseTmText, i),
          Text(r, &CPCRResults::GetReverseGCText, i),   Text(r, &CPCRResults::GetReverseLengthText, i)};
}

AmpliconTexts OuterAmplicon(const CPCRResults& r, int32_t i) {
  return {Text(r, &CPCRResults::GetAmpliconLengthText, i), Text(r, &CPCRResults::GetAmpliconTmText, i),
          Text(r, &CPCRResults::GetAmpliconGCText, i), Text(r, &CPCRResults::GetAnnealingTempText, i)};
}

// The best entry of the shown list.
int32_t BestShown(const CPCRResults& r) {
  return r.IsShowingOptimalPairs() ? r.GetBestOptimalPairIndex() : r.GetBestPairIndex();
}

// The count line; false (after an empty line) when there is nothing more
// to report.
bool CountLine(ReportWriter& w, int32_t n, const std::string& text, ConstStr255Param name) {
  w.Line(Num(n) + text + PStrToString(name));
  if (n > 0) return true;
  w.Line("");
  return false;
}

// The pair reports of DNA PCR and TaqMan: count line, heading, the best
// entry's primers, `more` (the probe), the amplicon.
void PairReport(CTextBuffer& buffer, const CPCRResults& r, const std::string& countText, const std::string& heading,
                const std::function<void(ReportWriter&, int32_t)>& more) {
  ReportWriter w(buffer, kCR);
  Str255 name = {0};
  r.GetFileName(name);
  const int32_t best = BestShown(r);
  if (!CountLine(w, r.GetPairCount(), countText, name) || best < 1) return;
  w.Line(heading);
  PrimerLines(w, "Forward Primer:  ", OuterForward(r, best), 20);
  PrimerLines(w, "Reverse Primer:  ", OuterReverse(r, best), 20);
  if (more) more(w, best);
  AmpliconLine(w, OuterAmplicon(r, best));
}

}  // namespace

void TDNAPCRDocument::WriteResultsReport(CTextBuffer& buffer) {
  if (fResults) PairReport(buffer, *fResults, " PCR Primer Pairs found for the sequence ", "Best primer pair:", nullptr);
}

void TTaqManDocument::WriteResultsReport(CTextBuffer& buffer) {
  const auto* r = dynamic_cast<const CTaqManResults*>(fResults);
  if (!r) return;
  PairReport(buffer, *r, " TaqMan\xA8 Sets found for the sequence ", "Best set:", [r](ReportWriter& w, int32_t i) {
    PrimerLines(w, "TaqMan\xA8 Probe:  ",
                {Text(*r, &CTaqManResults::GetProbeSequence, i), Text(*r, &CTaqManResults::GetProbeStartText, i),
                 Num(r->GetProbeStopOf(i)), Text(*r, &CTaqManResults::GetProbeTmText, i),
                 Text(*r, &CTaqManResults::GetProbeGCText, i), Text(*r, &CTaqManResults::GetProbeLengthText, i)},
                20);
  });
}

void TSequencingPrimerDocument::WriteResultsReport(CTextBuffer& buffer) {
  const auto* r = dynamic_cast<const CSequencingPrimerResults*>(fResults);
  if (!r) return;
  ReportWriter w(buffer, kLF);
  Str255 name = {0};
  r->GetFileName(name);
  if (!CountLine(w, r->GetPairCount(), " Sequencing Primers found for the sequence ", name)) return;
  // The entry's one primer, whichever its strand, through the forward
  // accessors.
  const auto primer = [r](int32_t i) -> PrimerTexts {
    return {Text(*r, &CSequencingPrimerResults::GetForwardSequence, i),
            Text(*r, &CSequencingPrimerResults::GetForwardStartText, i),
            Num(r->GetForwardStopOf(i)),
            Text(*r, &CSequencingPrimerResults::GetForwardTmText, i),
            Text(*r, &CSequencingPrimerResults::GetForwardGCText, i),
            Text(*r, &CSequencingPrimerResults::GetForwardLengthText, i)};
  };
  const int32_t forward = r->CountForwardPrimers();
  w.Line(Num(forward) + " Forward Primers");
  if (forward > 0 && r->GetBestForwardIndex() > 0)
    PrimerLines(w, "Best Forward Primer:  ", primer(r->GetBestForwardIndex()), 20);
  const int32_t reverse = r->CountReversePrimers();
  w.Line(Num(reverse) + " Reverse Primers");
  if (reverse > 0 && r->GetBestReverseIndex() > 0)
    PrimerLines(w, "Best Reverse Primer:  ", primer(r->GetBestReverseIndex()), 20);
}

void TNestedPCRDocument::WriteResultsReport(CTextBuffer& buffer) {
  const auto* r = dynamic_cast<const CNestedPCRResults*>(fResults);
  if (!r) return;
  ReportWriter w(buffer, kLF);
  Str255 name = {0};
  r->GetFileName(name);
  const int32_t best = BestShown(*r);
  if (!CountLine(w, r->GetPairCount(), " Nested PCR Primer Pairs found for the sequence ", name) || best < 1) return;
  w.Line("Best Nested Primer Pairs:");
  w.Line("   External Primer Pair:");
  PrimerLines(w, "Forward Primer:  ", OuterForward(*r, best), 25);
  PrimerLines(w, "Reverse Primer:  ", OuterReverse(*r, best), 25);
  AmpliconTexts outer = OuterAmplicon(*r, best);
  w.Line(kIndent + "Amplicon Length =  " + outer.length + " bp  Tm = " + outer.tm + kDegree + "  %GC = " +
         outer.gc + "  Ta = " + outer.ta + kDegree);
  using N = CNestedPCRResults;
  w.Line("   Internal Primer Pair:");
  PrimerLines(w, "Forward Primer:  ",
              {Text(*r, &N::GetInnerForwardSequence, best), Text(*r, &N::GetInnerForwardStartText, best),
               Num(r->GetInnerForwardStop(best)), Text(*r, &N::GetInnerForwardTmText, best),
               Text(*r, &N::GetInnerForwardGCText, best), Text(*r, &N::GetInnerForwardLengthText, best)},
              25);
  PrimerLines(w, "Reverse Primer:  ",
              {Text(*r, &N::GetInnerReverseSequence, best), Num(r->GetInnerReverseStop(best)),
               Text(*r, &N::GetInnerReverseStartText, best), Text(*r, &N::GetInnerReverseTmText, best),
               Text(*r, &N::GetInnerReverseGCText, best), Text(*r, &N::GetInnerReverseLengthText, best)},
              25);
  AmpliconLine(w, {Text(*r, &N::GetInnerAmpliconLengthText, best), Text(*r, &N::GetInnerAmpliconTmText, best),
                   Text(*r, &N::GetInnerAmpliconGCText, best), Text(*r, &N::GetInnerAmpliconTaText, best)});
}

void TMultiplexPCRDocument::WriteResultsReport(CTextBuffer& buffer) {
  const CMultiplexPCRResults& r = MultiplexResults();
  ReportWriter w(buffer, kLF);
  Str255 title = {0};
  GetTitle(title);
  const int32_t best = BestShown(r);
  if (!CountLine(w, r.GetPairCount(), " Multiplex Primer Pairs sets found for the document ", title) || best < 1)
    return;
  w.Line("Best primer set:");
  const auto text = [&](int16_t pair, int16_t field) {
    Str255 s = {0};
    r.GetPairFieldText(best, pair, field, s);
    return PStrToString(s);
  };
  const auto value = [&](int16_t pair, int16_t field) { return r.GetPairFieldValue(best, pair, field); };
  for (int16_t a = 1; a <= r.GetNumAmplicons(); ++a) {
    const auto j = int16_t(a - 1);
    w.Line("Amplicon #" + Num(a));
    PrimerLines(w, "Forward Primer:  ",
                {text(j, eForwardSequenceField), text(j, eForwardStartField),
                 Num(value(j, eForwardStartField) + value(j, eForwardLengthField) - 1), text(j, eForwardTmField),
                 text(j, eForwardGCField), text(j, eForwardLengthField)},
                20);
    PrimerLines(w, "Reverse Primer:  ",
                {text(j, eReverseSequenceField), text(j, eReverseStopField),
                 Num(value(j, eReverseStopField) - value(j, eReverseLengthField) + 1), text(j, eReverseTmField),
                 text(j, eReverseGCField), text(j, eReverseLengthField)},
                20);
    AmpliconLine(w, {text(j, eAmpliconLengthField), text(j, eAmpliconTmField), text(j, eAmpliconGCField),
                     text(j, eAnnealingTempField)});
  }
}

// Documents of every assay kind made by hand from the model's objects, and
// a reader of the converter's XML, for the builder and writer tests.
#pragma once

#include "converter/export/ConvertibleDocument.h"
#include "converter/export/XMLWriter.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/results/ASPResults.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/NestedResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/results/ProbeResults.h"
#include "converter/model/results/RTResults.h"
#include "converter/model/results/SequencingResults.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/tests/KindResultsKit.h"
#include "platform/toolbox/TextUtils.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace convert_kit {

// Keeps the XML library running for a test.
struct XMLLibrary {
  XMLLibrary() { xercesc::XMLPlatformUtils::Initialize(); }
  ~XMLLibrary() { xercesc::XMLPlatformUtils::Terminate(); }
};

inline std::string Template(int32_t length = 400) {
  std::string t;
  while (int32_t(t.size()) < length) t += "ACGTTGCAAGGATTACAGCT";
  t.resize(size_t(length));
  return t;
}

using kind_kit::Oligo;

template <class P>
P* Figures(P* pair, double penalty, bool optimal) {
  return kind_kit::WithFigures(pair, penalty, optimal);
}

// A typed document of one kind: its parameters, its results and the values
// of the kinds that keep more.
class TestDocument : public CConvertibleDocument {
 public:
  TestDocument(int16_t kind, std::unique_ptr<CPCRResults> results) : fKind(kind), fResults(std::move(results)) {
    fParams.IPCRParams();
    fParams.SetDefaults();
  }
  int16_t GetDocumentType() const override { return fKind; }
  const CPCRParams& GetSearchParams() const override { return fParams; }
  const CPCRResults& GetSequence() const override { return *fResults; }
  double GetProbeTmOffset() const override { return fProbeTmOffset; }
  int16_t GetThreePrimeEndChoice() const override { return 2; }
  int32_t GetMinAmpliconSpacing() const override { return 25; }
  int16_t GetMaxTmDiffBetweenSets() const override { return 7; }
  int32_t GetAlignedSequenceCount() const override { return int32_t(fAligned.size()); }
  int32_t GetAlignmentLength() const override {
    size_t n = 0;
    for (const auto& a : fAligned) n = std::max(n, a.size());
    return int32_t(n);
  }
  char GetAlignedBase(int32_t j, int32_t c) const override {
    const std::string& a = fAligned[size_t(j - 1)];
    return size_t(c) <= a.size() ? a[size_t(c - 1)] : '-';
  }
  void GetAlignedSequenceName(int32_t j, StringPtr name) const override {
    PStrFromBytes(name, "allele " + std::to_string(j));
  }
  bool IsAlignedSequenceIncluded(int32_t j) const override { return j == 1; }

  CPCRParamRecord& Params() { return *fParams.GetParamRecord(); }
  CPCRResults& Results() { return *fResults; }

  int16_t fKind;
  CPCRParams fParams;
  std::unique_ptr<CPCRResults> fResults;
  double fProbeTmOffset = 5.5;
  std::vector<std::string> fAligned;
  // Multiplex members: the sets do not own them.
  std::vector<std::unique_ptr<CMultiplexPrimerPair>> fMembers;
};

template <class R>
std::unique_ptr<R> MakeResults(void (R::*init)(), int32_t length = 400) {
  auto r = std::make_unique<R>();
  ((*r).*init)();
  std::string bases = Template(length);
  r->SetSequenceText(bases.data(), int32_t(bases.size()));
  Str255 name;
  PStrFromBytes(name, "gene1.seq");
  r->SetFileName(name);
  r->SetStatus(CStatus::eDoneCalculating);
  return r;
}

// A document of the kind with two entries (a multiplex document: two sets
// of two amplicons), search counters and one target.
std::unique_ptr<TestDocument> MakeDocument(int16_t kind);

// The converter's XML read back.
struct Node {
  std::string name, text;
  std::vector<Node> children;
  const Node& operator[](const std::string& child) const;
  std::vector<const Node*> All(const std::string& child) const;
};
// Parses UTF-8 XML (a failure of the test when it is not well-formed).
Node ParseXML(const std::string& text);
std::string ReadFile(const std::string& path);
// xmllint --noout on a file: true when it parses.
bool XmllintAccepts(const std::string& path);

// The PARAMETER rows as (NAME, BASE) pairs.
std::vector<std::pair<std::string, std::string>> ParameterRows(const Node& root);

// A scratch directory removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string File(const std::string& name) const { return fPath + "/" + name; }
  // Writes a file of these bytes into the directory; answers its path.
  std::string Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
    return File(name);
  }
  const std::string& Path() const { return fPath; }
  std::vector<std::string> Entries() const;

 private:
  std::string fPath;
};

}  // namespace convert_kit

// Test kit of the design documents: a DNA PCR document designed in the
// test (sequence, features, a primer search run with the engine, pairs, a
// selected pair) and a snapshot of every value a document stores, to
// compare two documents field by field.
#pragma once

#include "converter/archive/ArchiveSchema.h"
#include "converter/documents/DNAPCRDocument.h"
#include "converter/documents/DocumentKinds.h"
#include "converter/model/params/PenaltyParams.h"
#include "converter/model/params/SearchRegions.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerEngine.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/search/PrimerPairList.h"
#include "converter/model/sequence/Feature.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/ObjectSpecifiers.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The parameters of a script's set of the design's sequence file ('seqf')
// to the file's alias.
inline std::vector<std::pair<AEKeyword, AEDesc>> SequenceFileParams(const TDNAPCRDocument& design,
                                                                    const FSSpec& file) {
  AliasHandle alias = nullptr;
  FailOSErr(NewAlias(nullptr, &file, &alias));
  CHandleOwner owner(alias);
  AEDesc property, value;
  CreatePropertySpecifier(design.GetObjectSpecifier(), FourCharCode("seqf"), &property);
  AECreateDesc(FourCharCode("alis"), *alias, GetHandleSize(alias), &value);
  return {{keyDirectObject, property}, {keyAEData, value}};
}

// A set-data event with the parameters as a script of another process
// sends it: it arrives from outside (as over the bus), and `run` lets the
// program handle it. Answers the reply's error (-1 when no reply came); the
// reply's words, when it has any, go to `words`.
inline OSErr SetDataFromAnotherProcess(const std::vector<std::pair<AEKeyword, AEDesc>>& params,
                                       const std::function<void()>& run, std::string* words = nullptr) {
  AppleEvent event;
  AECreateAppleEvent(kAECoreSuite, kAESetData, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event);
  for (const auto& [key, value] : params) AEPutParamDesc(&event, key, &value);
  int32_t error = -1;
  AEReceiveEvent(event, [&error, words](const AppleEvent& reply) {
    error = 0;
    AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &error, 4, nullptr);
    AEDesc text;
    if (words && AEGetParamDesc(&reply, keyErrorString, typeChar, &text) == noErr)
      words->assign(text.data.begin(), text.data.end());
  });
  run();
  return OSErr(error);
}

// A template with a GC-balanced stretch that the primer engine finds pairs
// on under the DNA PCR defaults.
inline std::string DesignTemplate(int32_t length = 600) {
  static const char kUnit[] = "ATGGCTAGCTTCGACGTAGCTAGGCATCGATCGGATCCTAGCATGCATCGTACGATCGTAGCTTGACCTAGG";
  std::string bases;
  uint32_t seed = 12345;
  while (int32_t(bases.size()) < length) {
    seed = seed * 1103515245u + 12345u;
    bases += kUnit[(seed >> 16) % (sizeof kUnit - 1)];
  }
  return bases;
}

// The text of a GenBank file of `regions` coding regions, the k-th over
// bases k to k + 2, in the order of k, on CodingRegionsBases(regions)
// bases (whole lines of 60).
inline int32_t CodingRegionsBases(int32_t regions) { return (regions + 2 + 59) / 60 * 60; }
inline std::string CodingRegionsGenBank(int32_t regions) {
  const int32_t bases = CodingRegionsBases(regions);
  std::string text = "LOCUS       regions  " + std::to_string(bases) + " bp    DNA\n"
                     "FEATURES             Location/Qualifiers\n";
  for (int32_t k = 1; k <= regions; ++k)
    text += "     CDS             " + std::to_string(k) + ".." + std::to_string(k + 2) + "\n";
  text += "ORIGIN\n";
  for (int32_t at = 0; at < bases; at += 60)
    text += "        1 acgtacgtac acgtacgtac acgtacgtac acgtacgtac acgtacgtac acgtacgtac\n";
  return text + "//\n";
}

inline TDNAPCRDocument* NewDNAPCRDocument() {
  auto* document = new TDNAPCRDocument;
  document->IDNAPCRDocument();
  return document;
}

// Runs the primer engine over the document's sequence and hands the pairs,
// the statistics and (when asked) the profiles to its results.
inline void RunPrimerSearch(TDNAPCRDocument& document, bool withProfiles) {
  CPCRResults& results = *document.GetPCRResults();
  const int32_t length = results.GetLength();
  CPenaltyParams weights;
  weights.SetDNAPCRDefaults();
  std::unique_ptr<CSearchRegions> regions(results.MakeSearchRegions(0, 0));
  CPrimerEngine engine(results.GetCodes(), length);
  CPrimerPairList found(250);
  auto statistics = std::make_unique<CSearchStatistics>();
  engine.Run(&weights, document.GetParamRecord(), regions.get(), &found, statistics.get());
  for (int32_t i = 0; i < found.GetCount(); ++i) {
    const CPrimerPair* pair = found.GetAt(i);
    auto* copy = new CPrimerPair(*pair);
    copy->SetPenalty(pair->GetPenalty());
    results.AddPair(copy);
    if (copy->IsOptimal()) results.AddOptimalPair(copy);
  }
  found.DeleteAll();  // the results hold copies
  results.SetStatistics(statistics.release());
  if (withProfiles) {
    std::vector<int16_t> tm(size_t(length) + 1), gc(size_t(length) + 1);
    engine.ComputeTmProfile(tm);
    engine.ComputeGCProfile(gc);
    results.SetTmProfile(tm.data());
    results.SetGCProfile(gc.data());
  }
  results.SetStatus(CStatus::eDoneCalculating);
  results.RebuildRows();
}

// A document designed as a user would: a named sequence, a site and a
// target, a search, its pairs and a selected pair.
// The bases under the name "cloned gene", with a site "EcoRI" at 120-125.
inline void NameTemplateWithSite(CPCRResults& results, const std::string& bases) {
  results.SetSequenceText(bases.data(), int32_t(bases.size()));
  Str255 name;
  PStrFromBytes(name, "cloned gene");
  results.SetFileName(name);
  TFeature* site = results.CreateFeature(1, 120, 125);
  PStrFromBytes(name, "EcoRI");
  site->Rename(name);
}

inline TDNAPCRDocument* DesignedDocument(bool withProfiles, int32_t selected = 2) {
  TDNAPCRDocument* document = NewDNAPCRDocument();
  CPCRResults& results = *document->GetPCRResults();
  NameTemplateWithSite(results, DesignTemplate());
  results.SetTarget(250, 320);
  RunPrimerSearch(*document, withProfiles);
  if (results.GetPairCount() >= selected) results.SelectPair(selected);
  return document;
}

inline std::string Hex(const uint8_t* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[data[i] >> 4];
    text += kDigits[data[i] & 15];
  }
  return text;
}

// Every value a document record keeps of a document, as text.
inline std::string StoredSnapshot(TDNAPCRDocument& document) {
  CPCRResults& r = *document.GetPCRResults();
  std::ostringstream out;
  Str255 text;
  r.GetFileName(text);
  out << "name " << PStrToString(text) << "\nlength " << r.GetLength() << "\nstatus " << r.GetStatus();
  out << "\nbases " << Hex(r.GetCodes(), size_t(r.GetLength()));
  CStoredPCRParamRecord params;
  params.SetFromRecord(*document.GetParamRecord());
  out << "\nparams " << Hex(params.Data(), CStoredPCRParamRecord::kSize);
  int32_t start = 0, stop = 0;
  r.GetTargetRange(start, stop, 1);
  out << "\ntarget " << start << " " << stop;
  // Features in start order (a list whose entries moved may not be sorted).
  std::vector<std::string> features;
  for (int32_t i = 1; i <= r.GetFeatureCount(); ++i) {
    TFeature* f = r.GetFeatureAt(i);
    f->GetName(text);
    std::ostringstream line;
    line << "\nfeature " << f->GetStart() << " " << f->GetStop() << " kind " << f->GetKind() << " "
         << PStrToString(text);
    features.push_back(line.str());
  }
  std::sort(features.begin(), features.end());
  for (const std::string& line : features) out << line;
  const bool optimal = r.IsShowingOptimalPairs();
  r.SetShowOptimalPairs(false);
  out << "\npairs " << r.GetPairCount() << " selected " << r.GetSelectedPairIndex();
  for (int32_t i = 1; i <= r.GetPairCount(); ++i) {
    std::vector<uint8_t> record(size_t(r.GetPair(i)->GetRecordLength()));
    r.GetPair(i)->ToRecord(record.data(), RecordOrder::kArchive);
    out << "\npair " << Hex(record.data(), record.size()) << (r.GetPair(i)->IsOptimal() ? " optimal" : "");
  }
  out << "\noptimal " << r.GetOptimalPairs()->GetCount();
  r.SetShowOptimalPairs(optimal);
  const auto profile = [&](const int16_t* values) {
    std::string s;
    if (!values) return std::string("none");
    for (int32_t i = 0; i < r.GetLength(); ++i) s += std::to_string(values[i]) + ",";
    return s;
  };
  out << "\ngc " << profile(r.GetGCProfile()) << "\ntm " << profile(r.GetTmProfile());
  if (const CSearchStatistics* s = r.GetStatistics()) {
    uint8_t block[CSearchStatistics::kSize];
    s->ToBlock(block);
    out << "\nstatistics " << Hex(block, sizeof block);
  } else {
    out << "\nstatistics none";
  }
  return out.str();
}

/*
 * Builds small assay documents in memory for the export tests and reads the XML made from them
 * back as plain Node trees. MakeDocument picks the results class by kind, adds hand-made primer
 * sets, wraps the results in a TestDocument and finally sets the search counters. ParseXML lets
 * Xerces build a DOM and copies it through Convert, so a test can keep the Node after the parser
 * has gone. The Xerces library must be initialised before ParseXML runs, for example by an
 * XMLLibrary in the test. Lookup and parse problems are recorded as non-fatal test failures, so
 * the test carries on.
 */
#include "ConvertTestKit.h"

#include <gtest/gtest.h>

#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <unistd.h>

using namespace xercesc;

namespace convert_kit {

namespace {

std::string Utf8(const XMLCh* s) {
  TranscodeToStr utf8(s, "UTF-8");
  return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

// Text of an element is joined across its child elements: for <A>x<B>y</B>z</A>, A gets "xz" and B
// gets "y". Indentation between elements counts as text too, while attributes, comments and CDATA
// sections are dropped.
Node Convert(const DOMNode* n) {
  Node node;
  node.name = Utf8(n->getNodeName());
  for (const DOMNode* c = n->getFirstChild(); c; c = c->getNextSibling()) {
    if (c->getNodeType() == DOMNode::TEXT_NODE) {
      node.text += Utf8(c->getNodeValue());
    } else if (c->getNodeType() == DOMNode::ELEMENT_NODE) {
      node.children.push_back(Convert(c));
    }
  }
  return node;
}

// HandlerBase ignores recoverable errors by default, so error must throw as well for ParseXML to
// notice them. Warnings still pass silently.
struct Thrower : HandlerBase {
  void error(const SAXParseException& e) override { throw e; }
  void fatalError(const SAXParseException& e) override { throw e; }
};

}  // namespace

// Answers the first match in document order. A missing child yields a shared empty node, so a
// chained lookup such as root["X"]["Y"] stays valid and merely adds a second failure, with a blank
// parent name.
const Node& Node::operator[](const std::string& child) const {
  for (const Node& c : children) {
    if (c.name == child) return c;
  }
  static const Node none;
  ADD_FAILURE() << name << " has no " << child;
  return none;
}

// The pointers lead into this node's children, so the node must outlive them and stay unchanged.
// No match gives an empty list without failing the test.
std::vector<const Node*> Node::All(const std::string& child) const {
  std::vector<const Node*> out;
  for (const Node& c : children) {
    if (c.name == child) out.push_back(&c);
  }
  return out;
}

Node ParseXML(const std::string& text) {
  XercesDOMParser parser;
  Thrower handler;
  parser.setErrorHandler(&handler);
  // The source refers to the bytes of text without copying them; "converted" is just the name the
  // input goes by.
  MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "converted");
  try {
    parser.parse(source);
  } catch (const SAXParseException& e) {
    ADD_FAILURE() << "not well-formed at column " << e.getColumnNumber() << ": " << Utf8(e.getMessage());
    return {};
  }
  // The parser owns the DOM and frees it on return, hence the deep copy here.
  return Convert(parser.getDocument()->getDocumentElement());
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Also false when xmllint is not installed, since the shell then exits with a non-zero status.
bool XmllintAccepts(const std::string& path) {
  return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}

std::vector<std::pair<std::string, std::string>> ParameterRows(const Node& root) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Node* p : root["PARAMETERS"].All("PARAMETER")) rows.emplace_back((*p)["NAME"].text, (*p)["BASE"].text);
  return rows;
}

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path() / "ampli-export-XXXXXX";
  // mkdtemp overwrites the X characters in place, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back(0);
  fPath = ::mkdtemp(buf.data()) ? buf.data() : "";
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(fPath, ec);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(fPath)) names.push_back(e.path().filename());
  // Directory iteration has no defined order; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<TestDocument> MakeDocument(int16_t kind) {
  std::unique_ptr<TestDocument> doc;
  switch (kind) {
    case kNestedPCRAssay: {
      auto r = MakeResults(&CNestedPCRResults::INestedPCRResults);
      // Shifting by k makes the two entries differ: penalties are 2.0 and 3.0, and only the first
      // is optimal.
      for (int k = 0; k < 2; ++k) {
        CPrimerPair outer(Oligo(11 + k, 30 + k, 60.25, 50.0), Oligo(281, 300, 59.75, 45.0), nullptr);
        CPrimerPair inner(Oligo(51 + k, 70 + k, 61.0, 55.0), Oligo(201, 220, 62.0, 40.0), nullptr);
        Figures(&inner, 0.5, true);
        r->AddPair(Figures(new CNestedPCRSet(outer, inner), 2.0 + k, k == 0));
      }
      doc = std::make_unique<TestDocument>(kind, std::move(r));
      break;
    }
    case kTaqManAssay:
    case kTaqManMGBAssay: {
      std::unique_ptr<CPCRResults> r;
      if (kind == kTaqManAssay) {
        r = MakeResults(&CTaqManResults::ITaqManResults);
      } else {
        r = MakeResults(&CTaqManMGBResults::ITaqManMGBResults);
      }
      for (int k = 0; k < 2; ++k) {
        auto* set = new CTaqManSet(Oligo(11 + k, 30 + k, 60.0, 50.0), Oligo(181, 200, 59.5, 45.0),
                                   Oligo(41, 65, 68.125, 48.0), nullptr);
        r->AddPair(Figures(set, 1.5 + k, true));
      }
      doc = std::make_unique<TestDocument>(kind, std::move(r));
      break;
    }
    case kMultiplexPCRAssay: {
      auto r = MakeResults(&CMultiplexPCRResults::IMultiplexPCRResults);
      CDNAObj* second = r->AddSequence();
      second->SetSequenceText("GGGGCCCCAAAATTTT", 16);
      Str255 name;
      // The ampersand makes the writer prove its escaping, as a bare one is not well-formed XML.
      PStrFromBytes(name, "gene2 & co");
      second->SetFileName(name);
      r->SetCurrentSequence(0);
      // Created before its sets, unlike the other kinds, because fMembers has to take the members
      // as they are made.
      doc = std::make_unique<TestDocument>(kind, std::move(r));
      for (int k = 0; k < 2; ++k) {
        auto* set = new CMultiplexPrimerSet(2);
        for (int16_t a = 0; a < 2; ++a) {
          // With k = 1 and a = 1 the first oligo gets 112 and 131, the second 181 and 200. The
          // second does not depend on k, so both sets share it.
          auto* member = new CMultiplexPrimerPair(Oligo(11 + k + 100 * a, 30 + k + 100 * a, 60.0 + a, 50.0),
                                                  Oligo(81 + 100 * a, 100 + 100 * a, 61.0, 45.0), nullptr, a, a);
          Figures(member, 1.0 + a, true);
          doc->fMembers.emplace_back(member);
          set->InsertByAmpliconIndex(member);
        }
        doc->Results().AddPair(Figures(set, 3.0 + k, true));
      }
      break;
    }
    case kSequencingAssay:
    case kCycleSequencingAssay: {
      auto r = MakeResults(&CSequencingPrimerResults::ISequencingPrimerResults);
      // One entry has only the first oligo and the other only the second, covering a null on
      // either side.
      r->AddPair(Figures(new CSequencingPrimer(Oligo(21, 40, 55.5, 50.0), nullptr, nullptr), 0.0, true));
      r->AddPair(Figures(new CSequencingPrimer(nullptr, Oligo(301, 320, 56.0, 45.0), nullptr), 1.25, false));
      doc = std::make_unique<TestDocument>(kind, std::move(r));
      break;
    }
    case kAlleleSpecificAssay: {
      auto r = MakeResults(&CASPCRResults::IASPCRResults);
      r->AddPair(Figures(new CPrimerPair(Oligo(11, 30, 60.0, 50.0), Oligo(181, 200, 60.0, 50.0), nullptr), 1.0, true));
      r->AddPair(Figures(new CPrimerPair(Oligo(12, 31, 60.0, 50.0), Oligo(181, 200, 60.0, 50.0), nullptr), 2.0, true));
      doc = std::make_unique<TestDocument>(kind, std::move(r));
      // Lengths 10 and 5 give an alignment length of 10; GetAlignedBase answers '-' for columns 6
      // to 10 of the shorter one.
      doc->fAligned = {"ACGT-ACGTA", "ACGAT"};
      break;
    }
    // Any kind not listed above lands here and gets plain PCR results, without an error.
    default: {
      std::unique_ptr<CPCRResults> r;
      if (kind == kRTPCRAssay) {
        r = MakeResults(&CRTPCRResults::IRTPCRResults);
      } else {
        r = MakeResults(&CPCRResults::IPCRResults);
      }
      r->AddPair(Figures(new CPrimerPair(Oligo(11, 30, 60.0, 50.0), Oligo(181, 200, 59.1234, 45.0), nullptr), 0.0, true));
      r->AddPair(Figures(new CPrimerPair(Oligo(12, 31, 60.5, 55.0), Oligo(181, 200, 59.0, 45.0), nullptr), 2.25, false));
      doc = std::make_unique<TestDocument>(kind, std::move(r));
      break;
    }
  }
  auto* stats = new CSearchStatistics;
  int32_t* counters[] = {&stats->fPrimersTested, &stats->fAmbiguousPassed, &stats->fClampPassed,
                         &stats->fGCPassed, &stats->fGCLimitPassed, &stats->fTmPassed, &stats->fRepeatPassed,
                         &stats->fSelfComparePassed, &stats->fSequenceComparePassed, &stats->fPairsTested,
                         &stats->fDistancePassed, &stats->fIgnoreRegionsPassed, &stats->fMatchingTmPassed,
                         &stats->fAmpliconTmPassed, &stats->fAmpliconSeqPassed, &stats->fDontPairPassed,
                         &stats->fReserved, &stats->fNestedSetsTested, &stats->fNestedSetsFound,
                         &stats->fProbesTested, &stats->fProbeStartPassed, &stats->fProbeTmPassed};
  int32_t value = 1000;
  // Distinct values, 1000 down to 979 over the 22 counters, expose swapped fields. They follow the
  // array order, so fPairsTested, the tenth, gets 991, and inserting a counter shifts those after
  // it.
  for (int32_t* c : counters) *c = value--;
  doc->Results().SetStatistics(stats);
  if (kind != kAlleleSpecificAssay) doc->Results().GetSequenceObject()->SetTarget(150, 160);
  return doc;
}

}  // namespace convert_kit

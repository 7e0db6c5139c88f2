/*
 * Turns one search document into an XML tree in memory, using the Xerces DOM library.
 * BuildConverterDocument creates the document and its four empty sections, then the Write
 * functions fill them in turn, reading from the source and passing each value down through small
 * helpers that end in AppendNewChild. Because nodes are only ever appended, the order of calls is
 * the order of the XML. The trees share one memory manager, which keeps released blocks for the
 * next tree and can refuse an allocation on request. Sequences are written last, since their
 * target features add rows to the parameter section.
 */
#include "converter/export/XMLBuilder.h"

#include "converter/export/RealFormat.h"
#include "converter/export/XMLWriter.h"
#include "converter/model/base/SearchSwitches.h"
#include "converter/model/params/PCRParamRecord.h"
#include "converter/model/params/SearchStatistics.h"
#include "converter/model/results/MultiplexResults.h"
#include "converter/model/results/PCRResults.h"
#include "converter/model/search/PrimerCandidate.h"
#include "converter/model/search/PrimerPair.h"
#include "converter/model/sequence/Feature.h"
#include "converter/model/sequence/FeatureList.h"
#include "platform/classlib/Owners.h"
#include "platform/toolbox/Seams.h"

#include <xercesc/dom/impl/DOMElementImpl.hpp>
#include <xercesc/dom/impl/DOMTextImpl.hpp>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

using namespace xercesc;

// Under AddressSanitizer the trees' memory goes straight back to the system,
// so that a node used after its tree was released is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define AMPLI_TREE_MEMORY_KEPT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// With a limit of 0, deallocate's test holds for every block of nonzero size, so such a block is
// deleted at once rather than kept.
#define AMPLI_TREE_MEMORY_KEPT 0
#endif
#endif
#ifndef AMPLI_TREE_MEMORY_KEPT
// 16 << 20 is 16,777,216 bytes, the most that stays kept between trees.
#define AMPLI_TREE_MEMORY_KEPT (XMLSize_t(16) << 20)
#endif

namespace {

// The trees' memory. A document takes its memory from its manager in
// blocks of a few sizes and gives all of it back when it is released. Fresh
// blocks from the system for every conversion cost a page fault for each
// page the tree touches, which took longer than building the tree itself;
// blocks given back are kept here (up to kKeptBytes) for the next tree.
// The converter builds its trees on one thread.
class CTreeMemory final : public MemoryManager {
 public:
  // The library's exceptions take their memory from its global manager, so they use neither the
  // kept blocks nor the refusal countdown.
  MemoryManager* getExceptionMemoryManager() override { return XMLPlatformUtils::fgMemoryManager; }

  // The library's way to learn that memory ran out is its
  // OutOfMemoryException (CallXMLLibrary turns it into memFullErr).
  void* allocate(XMLSize_t size) override {
    // The count goes down only while armed. With 3, two requests pass and the third throws; the
    // count is then 0, so later requests pass again.
    if (fRefusalArmed && fRefusalCountdown > 0 && --fRefusalCountdown == 0) throw OutOfMemoryException();
    // Blocks are reused by exact size: a kept block of 96 bytes does not serve a request for 100.
    // Looking up a new size creates its empty list.
    std::vector<Header*>& kept = fKept[size];
    Header* block = nullptr;
    if (!kept.empty()) {
      // The block given back last goes out first, as its memory is the likeliest to be still in
      // the processor's cache.
      block = kept.back();
      kept.pop_back();
      fKeptBytes -= size;
    } else {
      // The nothrow form answers null instead of throwing std::bad_alloc, so that the failure can
      // leave here as the library's own exception.
      block = static_cast<Header*>(::operator new(sizeof(Header) + size, std::nothrow));
      if (!block) throw OutOfMemoryException();
      // The size is recorded because deallocate receives only a pointer. It stays right when the
      // block is reused, since a block only ever serves requests of this same size.
      block->size = size;
    }
    // The caller gets the address just past the header; deallocate steps back by one Header to
    // find it again. Only pointers from allocate may therefore be given to deallocate.
    return block + 1;
  }

  void deallocate(void* p) override {
    if (!p) return;
    Header* block = static_cast<Header*>(p) - 1;
    // A block that would bring the total above the limit goes back to the system; one that reaches
    // it exactly is kept. With 16,777,000 bytes kept, a block of 216 still fits and one of 256
    // does not.
    if (fKeptBytes + block->size > kKeptBytes) {
      ::operator delete(block);
      return;
    }
    fKept[block->size].push_back(block);
    fKeptBytes += block->size;
  }

 private:
  // Keeps the memory handed out aligned as the system's own.
  struct alignas(alignof(std::max_align_t)) Header {
    // The bytes asked for, without the header; also the key of the block's list in fKept.
    XMLSize_t size;
  };
  static constexpr XMLSize_t kKeptBytes = AMPLI_TREE_MEMORY_KEPT;
  // The free blocks by size. A block is in one of these lists or in use by a tree, never both.
  std::unordered_map<XMLSize_t, std::vector<Header*>> fKept;
  // The sum of the sizes of all blocks in fKept. Headers are not counted, so the memory really
  // held is somewhat larger.
  XMLSize_t fKeptBytes = 0;

 public:
  // SetTreeAllocationRefusal's countdown; 0: none. It counts the blocks
  // of a tree being built once its document exists: the library's own
  // making of a document that is refused memory leaves what it made.
  int32_t fRefusalCountdown = 0;
  // True only while BuildConverterDocument fills a tree. Allocations at other times, among them
  // the making of the document itself, leave the countdown as it is.
  bool fRefusalArmed = false;
};

// Never destroyed: a tree released while the process ends still finds it.
CTreeMemory& TreeMemory() {
  static CTreeMemory* memory = new CTreeMemory;
  return *memory;
}

// Seam: no allocation of a tree is refused.
const SeamReset kTreeMemorySeam(kExportSeams, [] { TreeMemory().fRefusalCountdown = 0; });

// The parameter table: 50 rows, each a name and where its value comes from.
// A row is an integer unless `real` is set; `value` receives the document's
// parameters and kind.
struct ParameterRow {
  // Becomes the NAME of the PARAMETER element, and clients look for this exact text.
  const char* name;
  bool real;
  // Both sorts of row answer a double, which holds every 32-bit integer exactly, so one function
  // type serves the whole table.
  double (*value)(const CPCRParams& p, int16_t kind);
};

constexpr bool kReal = true;
constexpr bool kInt = false;

// WriteParameters writes the rows in this order. Some values come from the search parameters, some
// depend on the assay kind and others are fixed. The match limit is a fraction in the parameters
// and a percentage here: 0.6 is written as 60. The array size must follow the number of rows: one
// row too many does not compile, while one too few leaves a null `value` that WriteParameters
// would call.
const ParameterRow kParameterRows[50] = {
    {"Min Primer Tm", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMinPrimerTm()); }},
    {"Max Primer Tm", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMaxPrimerTm()); }},
    {"Max Difference in Tm of Two Primers", kInt,
     [](const CPCRParams& p, int16_t) { return double(p.GetMaxTmDifference()); }},
    {"Min Primer %GC Content", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMinPrimerGC()); }},
    {"Max Primer %GC Content", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMaxPrimerGC()); }},
    {"Primer 3' GC Clamp Residues", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetGCClampResidues()); }},
    {"Max Num Ambig Residues in Primer", kInt,
     [](const CPCRParams& p, int16_t) { return double(p.GetMaxAmbiguousResidues()); }},
    {"Max Primer G Repeats", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMaxPrimerGRepeats()); }},
    // The G-run limit again, as clients have always read it.
    {"Max Other Repeats", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMaxPrimerGRepeats()); }},
    {"Max Consec Match in Primer", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMaxConsecutiveMatch()); }},
    {"Max % Match in Primer", kReal, [](const CPCRParams& p, int16_t) { return p.GetMaxPercentMatch() * 100.0; }},
    {"Max 3' Consec Match in Primer", kInt,
     [](const CPCRParams& p, int16_t) { return double(p.GetMax3PrimeConsecutiveMatch()); }},
    {"Max Primer Consec Base Pair", kInt,
     [](const CPCRParams& p, int16_t) { return double(p.GetMaxConsecutiveBasePairs()); }},
    {"Max Primer Total Base Pair", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMaxTotalBasePairs()); }},
    {"Min Primer Length", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMinPrimerLength()); }},
    {"Max Primer Length", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMaxPrimerLength()); }},
    {"DNA concentration", kReal, [](const CPCRParams& p, int16_t) { return p.GetDNAConcentration(); }},
    {"Salt concentration", kReal, [](const CPCRParams& p, int16_t) { return p.GetSaltConcentration(); }},
    {"Min Amplified Region Tm", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMinAmpliconTm()); }},
    {"Max Amplified Region Tm", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMaxAmpliconTm()); }},
    {"Min Amplified Region Length", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMinAmpliconLength()); }},
    {"Max Amplified Region Length", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMaxAmpliconLength()); }},
    {"Min Distance From End", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMinDistanceFromEnd()); }},
    {"Max Distance From End", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetMaxDistanceFromEnd()); }},
    {"Forward Primer Concentration", kInt,
     [](const CPCRParams& p, int16_t) { return double(p.GetForwardPrimerConcentration()); }},
    {"Reverse Primer Concentration", kInt,
     [](const CPCRParams& p, int16_t) { return double(p.GetReversePrimerConcentration()); }},
    {"Is MGB", kInt, [](const CPCRParams&, int16_t kind) { return kind == kTaqManMGBAssay ? 1.0 : 0.0; }},
    {"Max Primers / Probes", kInt, [](const CPCRParams&, int16_t) { return 200.0; }},
    {"Max TaqMan Probes", kInt, [](const CPCRParams&, int16_t) { return -1.0; }},
    {"Is Allelic Discrimination", kInt, [](const CPCRParams&, int16_t) { return 0.0; }},
    {"Should Test Required Primers", kInt, [](const CPCRParams&, int16_t) { return 1.0; }},
    {"Perform Max Base Repeats Test", kInt, [](const CPCRParams&, int16_t) { return 1.0; }},
    {"Perform Allow Ambiguous Test", kInt, [](const CPCRParams&, int16_t) { return 1.0; }},
    {"Perform Self Compare Test", kInt, [](const CPCRParams&, int16_t) { return 1.0; }},
    // The two rows above, written twice.
    {"Perform Allow Ambiguous Test", kInt, [](const CPCRParams&, int16_t) { return 1.0; }},
    {"Perform Self Compare Test", kInt, [](const CPCRParams&, int16_t) { return 1.0; }},
    {"Max Probe Other Repeats", kInt, [](const CPCRParams&, int16_t) { return -1.0; }},
    {"Max Probe G Repeats", kInt, [](const CPCRParams&, int16_t) { return 3.0; }},
    {"Max Probe Consec Base Pair", kInt, [](const CPCRParams&, int16_t) { return 4.0; }},
    {"Max Probe Total Base Pair", kInt, [](const CPCRParams&, int16_t) { return 8.0; }},
    {"Min Probe %GC Content", kInt, [](const CPCRParams&, int16_t) { return 30.0; }},
    {"Max Probe %GC Content", kInt, [](const CPCRParams&, int16_t) { return 80.0; }},
    {"TaqMan Tm Diff", kInt, [](const CPCRParams&, int16_t) { return 10.0; }},
    {"Optimal Primer Tm", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetOptimalPrimerTm()); }},
    {"Optimal Primer Length", kInt, [](const CPCRParams& p, int16_t) { return double(p.GetOptimalPrimerLength()); }},
    {"No G at 5' End in Probe", kInt, [](const CPCRParams&, int16_t) { return 1.0; }},
    {"Max Num Ambig Residues in Probe", kInt, [](const CPCRParams&, int16_t) { return 0.0; }},
    {"Select Probe with more C's than G's", kInt,
     [](const CPCRParams&, int16_t kind) { return kind == kTaqManMGBAssay ? 0.0 : 1.0; }},
    {"Max Primer 3' GC's", kInt, [](const CPCRParams&, int16_t) { return GetPrimer3PrimeGCLimit() ? 2.0 : -1.0; }},
    {"Primer 3' End Length", kInt, [](const CPCRParams&, int16_t) { return 5.0; }},
};

// Indexed by assay kind, so the order must follow the kind constants. "TaqMan" stands at two
// indexes, so TEST alone does not tell those two kinds apart.
const char* const kAssayKindNames[12] = {
    "UNKNOWN", "DNA PCR",  "RT",  "Nested", "Allele Specific", "Multiplex", "TaqMan",
    "TaqMan",  "Cycle Sequencing", "Sequencing", "Batch", "Primer Test",
};

// Indexed by feature kind. WriteSequence skips kind 0, so in its output "NONE" can only come from
// a kind of 13 or more.
const char* const kFeatureTypeNames[13] = {
    "NONE",    "SITE",   "ORF",      "UNDERLINE", "REQUIRED FORWARD", "REQUIRED FORWARD END", "REQUIRED REVERSE",
    "REQUIRED REVERSE END", "TARGET", "IGNORE", "JUNCTION", "ERASE", "PRIMER",
};

// Linking a new node into the tree. The library's appendChild checks that
// the node belongs to the document, makes no cycle, is a kind the parent
// may hold and moves any ranges; each check finds the node's parts by
// cross-casting through its classes, and together they took most of the
// time of building a tree. The nodes linked here are ones this builder has
// just made in the parent's document and that have no parent yet: elements
// (the library's element class) and text nodes (its text class), so every
// check holds and the parts are reached directly. The links are the ones
// the library's own parser makes: the parent is the child's owner, the
// first child's previous-sibling link holds the last child.
struct NodeLinks {
  // Both pointers lead into the node itself. They own nothing and are good only as long as the
  // node's document.
  DOMNodeImpl* node;
  DOMChildNode* child;
};

// Finds the link fields of an element or text node by static casts. The asserts check the class in
// debug builds only; in a release build any node that is not an element is taken for a text node,
// so no other kind may be given here or already be among the parent's children.
NodeLinks LinksOf(DOMNode* n) {
  if (n->getNodeType() == DOMNode::ELEMENT_NODE) {
    assert(dynamic_cast<DOMElementImpl*>(n));
    auto* element = static_cast<DOMElementImpl*>(n);
    return {&element->fNode, &element->fChild};
  }
  assert(n->getNodeType() == DOMNode::TEXT_NODE && dynamic_cast<DOMTextImpl*>(n));
  auto* text = static_cast<DOMTextImpl*>(n);
  return {&text->fNode, &text->fChild};
}

// Appends in constant time, however many children there are, as the last child is found through
// the first. After A, B and C are appended, next links run A, B, C and end in null, while the
// previous link of C is B, of B is A, and of A is C.
void AppendNewChild(DOMElement* parent, DOMNode* child) {
  assert(dynamic_cast<DOMElementImpl*>(parent) && !child->getParentNode() &&
         child->getOwnerDocument() == parent->getOwnerDocument());
  DOMParentNode& children = static_cast<DOMElementImpl*>(parent)->fParent;
  const NodeLinks links = LinksOf(child);
  // Until now the owner was the document. The owned flag tells the library that this field names a
  // parent, so both must be set together for getParentNode to answer it.
  links.node->fOwnerNode = parent;
  links.node->isOwned(true);
  if (DOMNode* first = children.fFirstChild) {
    DOMChildNode* firstLinks = LinksOf(first).child;
    // The last child must be read here, before the first child's link is moved on to the new one.
    // With a single child, first and last are the same node and the steps below still hold.
    DOMNode* last = firstLinks->previousSibling;
    LinksOf(last).child->nextSibling = child;
    links.child->previousSibling = last;
    firstLinks->previousSibling = child;
  } else {
    children.fFirstChild = child;
    // The flag tells the library that this node's previous link leads to the last child and is not
    // a real sibling, so that getPreviousSibling answers null.
    links.node->isFirstChild(true);
    // An only child is also the last one, so its previous link points to itself. The next append
    // relies on this.
    links.child->previousSibling = child;
  }
}

// The element is linked before it is filled, so a failure later on finds it in the tree already
// and it goes when the document is released.
DOMElement* AppendElement(DOMDocument* document, DOMElement* parent, const XMLCh* name) {
  DOMElement* element = document->createElement(name);
  AppendNewChild(parent, element);
  return element;
}

DOMElement* AddXMLTextElement(DOMDocument* document, DOMElement* parent, const XMLCh* name, const XMLCh* text) {
  DOMElement* element = AppendElement(document, parent, name);
  AppendNewChild(element, document->createTextNode(text));
  return element;
}

// For text known to be ASCII, such as formatted numbers: each byte becomes one XMLCh with no
// character set conversion. Text of kRealTextSize or more characters would be cut to fit the
// buffer with its closing zero.
DOMElement* AddAsciiElement(DOMDocument* document, DOMElement* parent, const XMLCh* name, const char* text) {
  XMLCh wide[kRealTextSize];
  size_t i = 0;
  for (; text[i] && i + 1 < kRealTextSize; ++i) wide[i] = XMLCh(static_cast<unsigned char>(text[i]));
  wide[i] = 0;
  return AddXMLTextElement(document, parent, name, wide);
}

// A Pascal string starts with its length: the bytes 3, 'D', 'N', 'A' give the view "DNA". The view
// copies nothing, so the string must outlive it.
std::string_view PascalView(ConstStr255Param s) { return {reinterpret_cast<const char*>(s + 1), s[0]}; }

// START, STOP, TM, GC of a candidate; a side that has none is written as
// START -1, STOP -1, TM 0., GC 0. (a sequencing primer's missing side).
void WriteCandidate(DOMDocument* document, DOMElement* element, const CPrimerCandidate* candidate) {
  AddIntElement(document, element, u"START", candidate ? candidate->GetStart() : -1);
  AddIntElement(document, element, u"STOP", candidate ? candidate->GetStop() : -1);
  AddRealElement(document, element, u"TM", candidate ? candidate->GetTm() : 0.0);
  AddRealElement(document, element, u"GC", candidate ? candidate->GetGC() : 0.0);
}

// Writes the group's name first and then its rows in the order given, which is the order a reader
// of the XML sees.
void AddStatisticGroup(DOMDocument* document, DOMElement* statistics, const char* groupName,
                       std::initializer_list<std::pair<const char*, int32_t>> rows) {
  DOMElement* group = AppendElement(document, statistics, u"STATISTIC_GROUP");
  AddTextElement(document, group, u"GROUP_NAME", groupName);
  for (const auto& [name, value] : rows) AddStatistic(document, group, name, value);
}

}  // namespace

DOMElement* AddTextElement(DOMDocument* document, DOMElement* parent, const XMLCh* name, std::string_view text) {
  // The text is taken as Mac Roman bytes. The converted string is a temporary that lives until the
  // call ends, which is enough because the text node takes its own copy.
  return AddXMLTextElement(document, parent, name, MacRomanToXMLText(text).c_str());
}

DOMElement* AddBoolElement(DOMDocument* document, DOMElement* parent, const XMLCh* name, uint8_t flag) {
  // Any nonzero flag counts as true, not just 1.
  return AddXMLTextElement(document, parent, name, flag ? u"TRUE" : u"FALSE");
}

DOMElement* AddIntElement(DOMDocument* document, DOMElement* parent, const XMLCh* name, int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  // to_chars writes no closing zero; it goes where the returned pointer ends, and one byte is held
  // back for it.
  char text[16];
  *std::to_chars(text, text + sizeof text - 1, value).ptr = 0;
  return AddAsciiElement(document, parent, name, text);
}

DOMElement* AddRealElement(DOMDocument* document, DOMElement* parent, const XMLCh* name, double value) {
  // The same size as the buffer in AddAsciiElement, so a text that fits here with its closing zero
  // is passed on uncut.
  char text[kRealTextSize];
  FormatReal(value, text);
  return AddAsciiElement(document, parent, name, text);
}

void AddIntParameter(DOMDocument* document, DOMElement* parent, std::string_view name, int32_t value) {
  DOMElement* parameter = AppendElement(document, parent, u"PARAMETER");
  AddTextElement(document, parameter, u"NAME", name);
  AddIntElement(document, parameter, u"BASE", value);
}

void AddRealParameter(DOMDocument* document, DOMElement* parent, std::string_view name, double value) {
  DOMElement* parameter = AppendElement(document, parent, u"PARAMETER");
  AddTextElement(document, parameter, u"NAME", name);
  AddRealElement(document, parameter, u"BASE", value);
}

void AddStatistic(DOMDocument* document, DOMElement* parent, std::string_view name, int32_t value) {
  DOMElement* statistic = AppendElement(document, parent, u"STATISTIC");
  AddTextElement(document, statistic, u"NAME", name);
  AddIntElement(document, statistic, u"VALUE", value);
}

// A kind outside 0 to 11, such as -1 or 12, gets the name of the unknown kind, so the table is
// never read past its ends.
const char* AssayKindName(int16_t kind) {
  return kind >= 0 && kind < 12 ? kAssayKindNames[kind] : kAssayKindNames[kUnknownAssay];
}

// The kind is unsigned, so one comparison covers the range; a -1 converted to it becomes
// 4294967295 and reads as "NONE".
const char* FeatureTypeName(uint32_t kind) { return kind < 13 ? kFeatureTypeNames[kind] : kFeatureTypeNames[0]; }

// The library must have been initialized before this call. The document takes its memory from
// TreeMemory and belongs to the caller, who gives it back with release().
DOMDocument* NewConverterDocument() {
  DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(u"Core");
  return implementation->createDocument(nullptr, u"PCR_ELEMENT", nullptr, &TreeMemory());
}

// A negative n also turns the refusal off. A count not used up in one build carries over: with 500
// set and 300 allocations in the first build, the next one is refused at its 200th.
void SetTreeAllocationRefusal(int32_t n) { TreeMemory().fRefusalCountdown = n > 0 ? n : 0; }

DOMDocument* BuildConverterDocument(const CConvertibleDocument& source) {
  // Memory the library is refused while the tree grows is memFullErr; what
  // was made of the tree goes back.
  return CallXMLLibrary([&] {
    DOMDocument* document = NewConverterDocument();
    // Set up directly after the document is made, so that a failure in any later step finds it in
    // place.
    CUndoOnFailure release([document] { document->release(); });
    // Declared after the release guard and so destroyed before it: when a step throws, the
    // countdown is disarmed first and the tree is released afterwards.
    struct Armed {
      Armed() { TreeMemory().fRefusalArmed = true; }
      ~Armed() { TreeMemory().fRefusalArmed = false; }
    } armed;
    DOMElement* root = document->getDocumentElement();
    AddTextElement(document, root, u"VERSION", "1.0");
    // All four sections are linked before any is filled. This fixes their order under the root and
    // lets WriteDNAList still add to PARAMETERS although RESULTS and STATISTICS already follow it.
    DOMElement* parameters = AppendElement(document, root, u"PARAMETERS");
    DOMElement* results = AppendElement(document, root, u"RESULTS");
    DOMElement* statistics = AppendElement(document, root, u"STATISTICS");
    DOMElement* dnaList = AppendElement(document, root, u"DNA_LIST");
    WriteParameters(source, document, parameters);
    WriteResults(source, document, results);
    WriteStatistics(source, document, statistics);
    // Must come after WriteParameters, as the TARGET rows it appends to the parameters belong
    // behind the table and the kind's tail.
    WriteDNAList(source, document, dnaList, parameters);
    return document;
  });
}

// Writes the header values, then the table common to all kinds, then a tail chosen by kind. Kinds
// without a case in the switch get the table alone.
void WriteParameters(const CConvertibleDocument& source, DOMDocument* document, DOMElement* parameters) {
  const int16_t kind = source.GetDocumentType();
  const CPCRParams& params = source.GetSearchParams();
  AddTextElement(document, parameters, u"VERSION", "1.0");
  AddTextElement(document, parameters, u"TEST", AssayKindName(kind));
  for (const ParameterRow& row : kParameterRows) {
    const double value = row.value(params, kind);
    if (row.real) {
      AddRealParameter(document, parameters, row.name, value);
    } else {
      // The conversion drops any fraction, so a row whose value may have one needs kReal.
      AddIntParameter(document, parameters, row.name, int32_t(value));
    }
  }
  switch (kind) {
    case kTaqManAssay:
    case kTaqManMGBAssay: {
      // The probe's limits are the primer's limits moved by this offset: a minimum of 58 with an
      // offset of 10 gives 68. They are written as reals, unlike the primer limits in the table.
      const double offset = source.GetProbeTmOffset();
      AddRealParameter(document, parameters, "Min Probe Tm", params.GetMinPrimerTm() + offset);
      AddRealParameter(document, parameters, "Max Probe Tm", params.GetMaxPrimerTm() + offset);
      AddIntParameter(document, parameters, "Min Probe Length", 13);
      AddIntParameter(document, parameters, "Max Probe Length", kind == kTaqManMGBAssay ? 25 : 30);
      // The table has already written a row of this name with -1, so a TaqMan document holds both,
      // this one later.
      AddIntParameter(document, parameters, "Max TaqMan Probes", 200);
      AddIntParameter(document, parameters, "Max TaqMan Sets", -1);
      break;
    }
    case kMultiplexPCRAssay:
      AddIntParameter(document, parameters, "3' End", source.GetThreePrimeEndChoice());
      AddIntParameter(document, parameters, "Min Amplicon Spacing", source.GetMinAmpliconSpacing());
      AddIntParameter(document, parameters, "Max Tm Diff Between Sets", source.GetMaxTmDiffBetweenSets());
      break;
    case kNestedPCRAssay:
      AddIntParameter(document, parameters, "Max Nested Sets", 200);
      break;
    default:
      break;
  }
}

// Either primer may be null. FORWARD and REVERSE are written all the same, with WriteCandidate's
// values for a missing side, so every pair has the same eight children in the same order.
void WritePair(DOMDocument* document, DOMElement* element, const CPrimerPair& pair) {
  const CPrimerCandidate* forward = pair.GetForwardPrimer();
  const CPrimerCandidate* reverse = pair.GetReversePrimer();
  WriteCandidate(document, AppendElement(document, element, u"FORWARD"), forward);
  WriteCandidate(document, AppendElement(document, element, u"REVERSE"), reverse);
  AddRealElement(document, element, u"AMP_TM", pair.GetAmpliconTm());
  AddRealElement(document, element, u"AMP_GC", pair.GetAmpliconGC());
  AddRealElement(document, element, u"AMP_TA", pair.GetAnnealingTemp());
  // An amplicon needs both primers, so the length is asked for only when both are there and is 0
  // otherwise.
  AddIntElement(document, element, u"AMP_LEN", forward && reverse ? pair.GetAmpliconLength() : 0);
  AddBoolElement(document, element, u"OPTIMAL", pair.IsOptimal());
  AddRealElement(document, element, u"PENALTY", pair.GetPenalty());
}

// A multiplex pair is an ordinary pair followed by two indexes, so a reader of WritePair's
// elements can read it unchanged.
void WriteMultiplexPair(DOMDocument* document, DOMElement* element, const CMultiplexPrimerPair& pair) {
  WritePair(document, element, pair);
  AddIntElement(document, element, u"AMPLICON", pair.GetAmpliconIndex());
  AddIntElement(document, element, u"SEQUENCE", pair.GetSequenceIndex());
}

// Positions in a set count from 0, unlike the results, which count from 1. A missing pair is left
// out with no element in its place, and an entry that is not a CMultiplexPrimerSet yields its
// PENALTY alone.
void WriteMultiplexSet(DOMDocument* document, DOMElement* element, const CPrimerPair& set) {
  if (const auto* multiplex = dynamic_cast<const CMultiplexPrimerSet*>(&set)) {
    for (int16_t j = 0; j < multiplex->GetCount(); ++j) {
      if (const CMultiplexPrimerPair* pair = multiplex->GetPair(j)) {
        WriteMultiplexPair(document, AppendElement(document, element, u"MULTIPLEX_PRIMER_PAIR"), *pair);
      }
    }
  }
  AddRealElement(document, element, u"PENALTY", set.GetPenalty());
}

// PROBE is always written. If the entry is not a CTaqManSet or has no probe, it gets
// WriteCandidate's values for a missing side.
void WriteTaqManSet(DOMDocument* document, DOMElement* element, const CPrimerPair& set) {
  WritePair(document, element, set);
  const auto* taqMan = dynamic_cast<const CTaqManSet*>(&set);
  WriteCandidate(document, AppendElement(document, element, u"PROBE"), taqMan ? taqMan->GetProbe() : nullptr);
}

// The set itself serves as the outer pair, while the inner pair is a separate object. Without one,
// INTERNAL_PRIMER_PAIR stays as an empty element. The set's penalty appears twice: inside the
// external pair and at the end of the entry.
void WriteNestedSet(DOMDocument* document, DOMElement* element, const CPrimerPair& set) {
  WritePair(document, AppendElement(document, element, u"EXTERNAL_PRIMER_PAIR"), set);
  DOMElement* inner = AppendElement(document, element, u"INTERNAL_PRIMER_PAIR");
  const auto* nested = dynamic_cast<const CNestedPCRSet*>(&set);
  if (nested && nested->GetInnerPair()) WritePair(document, inner, *nested->GetInnerPair());
  AddRealElement(document, element, u"PENALTY", set.GetPenalty());
}

// Writes entries 1 to n in the order the results give them, choosing the layout by the document's
// kind. With no pairs, RESULTS stays empty.
void WriteResults(const CConvertibleDocument& source, DOMDocument* document, DOMElement* resultsElement) {
  const int16_t kind = source.GetDocumentType();
  const CPCRResults& results = source.GetSequence();
  const int32_t n = results.GetPairCount();
  // Each call appends another RESULT, so it must be called exactly once per entry.
  auto result = [&] { return AppendElement(document, resultsElement, u"RESULT"); };
  if (kind == kMultiplexPCRAssay) {
    // All sets come first and then all pairs, each n long: with n = 3, RESULT elements 1 to 3 are
    // sets and 4 to 6 are pairs. Nothing else marks the border, so a reader has to split the list
    // in the middle.
    for (int32_t i = 1; i <= n; ++i) WriteMultiplexSet(document, result(), *results.GetListedPair(i));
    for (int32_t i = 1; i <= n; ++i) WritePair(document, result(), *results.GetPair(i));
    return;
  }
  for (int32_t i = 1; i <= n; ++i) {
    const CPrimerPair& pair = *results.GetPair(i);
    switch (kind) {
      case kNestedPCRAssay:
        WriteNestedSet(document, result(), pair);
        break;
      case kTaqManAssay:
      case kTaqManMGBAssay:
        WriteTaqManSet(document, result(), pair);
        break;
      case kSequencingAssay: {
        // One primer per entry: forward when its forward candidate is set.
        DOMElement* element = result();
        // Here FORWARD is a flag, whereas in WritePair it is an element holding a candidate. If
        // neither primer is set, the flag is FALSE and the candidate has the values of a missing
        // side.
        const bool forward = pair.GetForwardPrimer() != nullptr;
        WriteCandidate(document, element, forward ? pair.GetForwardPrimer() : pair.GetReversePrimer());
        AddBoolElement(document, element, u"FORWARD", forward);
        AddRealElement(document, element, u"PENALTY", pair.GetPenalty());
        break;
      }
      default:
        WritePair(document, result(), pair);
        break;
    }
  }
}

void WriteStatistics(const CConvertibleDocument& source, DOMDocument* document, DOMElement* statistics) {
  const int16_t kind = source.GetDocumentType();
  // Results saved without counters show every group with zero counts.
  const CSearchStatistics none;
  const CSearchStatistics* stored = source.GetSequence().GetStatistics();
  // A reference to one of two objects, with no copy made; `none` is declared in this function so
  // that it lives as long as the reference.
  const CSearchStatistics& s = stored ? *stored : none;
  AddStatisticGroup(document, statistics, "Primers",
                    {{"Total primers tested:", s.fPrimersTested},
                     {"Ambigous test passed:", s.fAmbiguousPassed},
                     {"Clamp test passed:", s.fClampPassed},
                     {"GC test passed:", s.fGCPassed},
                     {"Limit GC test passed:", s.fGCLimitPassed},
                     {"TM test passed:", s.fTmPassed},
                     {"Repeat test passed:", s.fRepeatPassed},
                     {"Self compare test passed:", s.fSelfComparePassed},
                     {"Sequence compare passed:", s.fSequenceComparePassed},
                     {"Reverse sequence compare passed:", s.fSequenceComparePassed}});
  AddStatisticGroup(document, statistics, "Primers Pairs",
                    {{"Total pairs tested:", s.fPairsTested},
                     {"Distance test passed:", s.fDistancePassed},
                     {"Ignore regions test passed:", s.fIgnoreRegionsPassed},
                     {"Matching TM test passed:", s.fMatchingTmPassed},
                     {"Amplified TM test passed:", s.fAmpliconTmPassed},
                     {"Amplified seq test passed:", s.fAmpliconSeqPassed},
                     {"Don't pair test passed:", s.fDontPairPassed}});
  // The nested and TaqMan groups appear only for their own kinds, while the two groups above are
  // written for every kind.
  if (kind == kNestedPCRAssay) {
    AddStatisticGroup(document, statistics, "Nested Sets",
                      {{"Total nested sets tested:", s.fNestedSetsTested}, {"Nested sets found:", s.fNestedSetsFound}});
  }
  if (kind == kTaqManAssay || kind == kTaqManMGBAssay) {
    AddStatisticGroup(document, statistics, "TaqMan Probes",
                      {{"Total probes tested:", s.fProbesTested},
                       {"Start test passed:", s.fProbeStartPassed},
                       {"TM test passed:", s.fProbeTmPassed}});
  }
}

// Writes one sequence with its features, and puts its targets into the parameters instead. It is
// called once per sequence, so in a multiplex document the targets of all sequences end up in one
// PARAMETERS list, in sequence order and without naming their sequence.
void WriteSequence(DOMDocument* document, DOMElement* sequenceElement, DOMElement* parameters,
                   const CDNAObj& sequence) {
  const int32_t length = sequence.GetLength();
  // A length of 0 or less gives an empty BASES element; without the test a negative length would
  // become a huge size. Sequence positions count from 1, string indexes from 0.
  std::string bases(size_t(length > 0 ? length : 0), ' ');
  for (int32_t p = 1; p <= length; ++p) bases[size_t(p - 1)] = sequence.GetBaseChar(p);
  AddTextElement(document, sequenceElement, u"BASES", bases);
  AddTextElement(document, sequenceElement, u"FILENAME", PascalView(sequence.GetFileNameRef()));
  const int32_t count = sequence.GetFeatureCount();
  for (int32_t i = 1; i <= count; ++i) {
    const TFeature* feature = sequence.GetFeatureAt(i);
    const uint32_t kind = feature->GetKind();
    if (kind == kTargetFeatureKind) {
      // A target is written by its start alone, and the `continue` keeps it from also appearing as
      // a FEATURE.
      AddIntParameter(document, parameters, "TARGET", feature->GetStart());
      continue;
    }
    if (kind == 0 || kind == kPrimerDisplayFeatureKind) continue;
    int32_t start = feature->GetStart();
    int32_t stop = feature->GetStop();
    // A required primer end marked by one position pair: its start only.
    if ((kind == kRequiredForwardFeatureKind || kind == kRequiredReverseFeatureKind) && stop - start <= 1) {
      // Start must be copied before it is overwritten. A required forward feature at 120 to 121 is
      // written as START -1, STOP 120; one at 120 to 130 keeps both positions.
      stop = start;
      start = -1;
    }
    DOMElement* element = AppendElement(document, sequenceElement, u"FEATURE");
    AddIntElement(document, element, u"START", start);
    AddIntElement(document, element, u"STOP", stop);
    AddTextElement(document, element, u"TYPE", FeatureTypeName(kind));
  }
}

// Chooses among three layouts: one SEQUENCE per multiplex sequence, one per row of an alignment,
// or a single one for other kinds. Only the alignment layout bypasses WriteSequence, so it has
// INCLUDED and NAME but no FILENAME, features or targets.
void WriteDNAList(const CConvertibleDocument& source, DOMDocument* document, DOMElement* dnaList,
                  DOMElement* parameters) {
  const int16_t kind = source.GetDocumentType();
  const CPCRResults& results = source.GetSequence();
  if (kind == kMultiplexPCRAssay) {
    // If the results are not of the multiplex class, control falls through to the last line and
    // the single sequence is written.
    if (const auto* multiplex = dynamic_cast<const CMultiplexPCRResults*>(&results)) {
      for (int32_t i = 0; i < multiplex->GetSequenceCount(); ++i) {
        WriteSequence(document, AppendElement(document, dnaList, u"SEQUENCE"), parameters,
                      multiplex->GetSequenceAt(i));
      }
      return;
    }
  }
  if (kind == kAlleleSpecificAssay) {
    const int32_t columns = source.GetAlignmentLength();
    std::string bases;
    for (int32_t j = 1; j <= source.GetAlignedSequenceCount(); ++j) {
      DOMElement* element = AppendElement(document, dnaList, u"SEQUENCE");
      // The string is reused from row to row and reset each time. Every row has the full number of
      // columns, so the same index in two BASES texts is the same alignment column.
      bases.assign(size_t(columns > 0 ? columns : 0), '-');
      for (int32_t c = 1; c <= columns; ++c) bases[size_t(c - 1)] = source.GetAlignedBase(j, c);
      AddTextElement(document, element, u"BASES", bases);
      AddBoolElement(document, element, u"INCLUDED", source.IsAlignedSequenceIncluded(j));
      // Filled anew for each row; PascalView only points into it, and AddTextElement is done with
      // the view before the buffer goes out of scope.
      Str255 name;
      source.GetAlignedSequenceName(j, name);
      AddTextElement(document, element, u"NAME", PascalView(name));
    }
    return;
  }
  // The sequence object is used without a test, so the results of these kinds must have one.
  WriteSequence(document, AppendElement(document, dnaList, u"SEQUENCE"), parameters, *results.GetSequenceObject());
}

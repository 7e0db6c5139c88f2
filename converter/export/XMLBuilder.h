// The XML document builder: the tree of one converted document.
//
//   PCR_ELEMENT
//     VERSION     "1.0"
//     PARAMETERS  VERSION "1.0", TEST (kind name), 50 PARAMETER rows, the
//                 kind's tail, then one TARGET parameter per target feature
//     RESULTS     one RESULT per entry (a multiplex document: 2n)
//     STATISTICS  STATISTIC_GROUP: GROUP_NAME and STATISTIC (NAME, VALUE)
//     DNA_LIST    SEQUENCE: BASES, FILENAME, FEATURE (START, STOP, TYPE)
//
// A PARAMETER holds NAME and BASE. Every value element holds exactly one
// text node, also when the text is empty. Integers are signed decimals,
// reals FormatReal's five significant digits, flags "TRUE" or "FALSE".
// The parameter names keep the forms clients know ("Ambigous", the pair of
// rows written twice, "Max Other Repeats" repeating the G-run limit).
#pragma once

#include "converter/export/ConvertibleDocument.h"

#include <cstdint>
#include <string_view>

#include <xercesc/dom/DOM.hpp>

class CDNAObj;
class CPrimerPair;
class CMultiplexPrimerPair;

using xercesc::DOMDocument;
using xercesc::DOMElement;

// Element-writing operations: each appends one new element, holding one
// text node, as the last child of parent; answers it.
DOMElement* AddTextElement(DOMDocument* document, DOMElement* parent, const XMLCh* name, std::string_view text);
DOMElement* AddBoolElement(DOMDocument* document, DOMElement* parent, const XMLCh* name, uint8_t flag);
DOMElement* AddIntElement(DOMDocument* document, DOMElement* parent, const XMLCh* name, int32_t value);
DOMElement* AddRealElement(DOMDocument* document, DOMElement* parent, const XMLCh* name, double value);
// PARAMETER with NAME and BASE.
void AddIntParameter(DOMDocument* document, DOMElement* parent, std::string_view name, int32_t value);
void AddRealParameter(DOMDocument* document, DOMElement* parent, std::string_view name, double value);
// STATISTIC with NAME and VALUE.
void AddStatistic(DOMDocument* document, DOMElement* parent, std::string_view name, int32_t value);

// A new tree whose document element is PCR_ELEMENT.
DOMDocument* NewConverterDocument();
// The whole tree of a document (ConvertFileToXML's steps 2 to 4). Memory
// refused to the tree raises memFullErr (another failure of the XML
// library kXMLLibraryErr: CallXMLLibrary), with nothing of the tree kept.
DOMDocument* BuildConverterDocument(const CConvertibleDocument& source);
// Test hook: the n-th following allocation of a tree's memory (1 = the
// first after its document is made) is refused as when memory runs out; 0
// turns it off.
void SetTreeAllocationRefusal(int32_t n);

// The name of an assay kind ("TEST") and of a feature kind ("TYPE").
const char* AssayKindName(int16_t kind);
const char* FeatureTypeName(uint32_t kind);

void WriteParameters(const CConvertibleDocument& source, DOMDocument* document, DOMElement* parameters);
void WriteResults(const CConvertibleDocument& source, DOMDocument* document, DOMElement* results);
void WriteStatistics(const CConvertibleDocument& source, DOMDocument* document, DOMElement* statistics);
void WriteDNAList(const CConvertibleDocument& source, DOMDocument* document, DOMElement* dnaList,
                  DOMElement* parameters);
void WriteSequence(DOMDocument* document, DOMElement* sequenceElement, DOMElement* parameters,
                   const CDNAObj& sequence);
void WritePair(DOMDocument* document, DOMElement* element, const CPrimerPair& pair);
void WriteMultiplexSet(DOMDocument* document, DOMElement* element, const CPrimerPair& set);
void WriteMultiplexPair(DOMDocument* document, DOMElement* element, const CMultiplexPrimerPair& pair);
void WriteTaqManSet(DOMDocument* document, DOMElement* element, const CPrimerPair& set);
void WriteNestedSet(DOMDocument* document, DOMElement* element, const CPrimerPair& set);

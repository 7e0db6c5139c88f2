/*
 * Maps each document type to the function that builds its pair drawing; a later installation for
 * the same type replaces the earlier one.
 */
#include "converter/documents/PairMapMaker.h"

#include "converter/documents/DNAPCRDocument.h"

#include <map>

namespace {

// A function-local static is built on first use, so installing during static initialisation works
// too.
std::map<int16_t, PairMapMaker>& Makers() {
  static std::map<int16_t, PairMapMaker> makers;
  return makers;
}

}  // namespace

void InstallPairMapMaker(int16_t documentType, PairMapMaker make) { Makers()[documentType] = make; }

CPPMapDrawObj* DoMakeMapDrawObj(const TDNAPCRDocument& document, TView* view) {
  const auto it = Makers().find(document.GetDocumentType());
  return it == Makers().end() ? nullptr : it->second(view, document.GetPCRResults());
}

void AnnounceSelectionChange(TDNAPCRDocument& document) {
  document.Changed(kSelectedPairChange, &document);
}

// The design documents' pair maps live above this layer: the Map page's
// start-up installs, for each document type, the maker of that type's
// drawing of the primer pairs, and the pair map view asks for it here.
#pragma once

#include <cstdint>

class CPCRResults;
class CPPMapDrawObj;
class TDNAPCRDocument;
class TView;

using PairMapMaker = CPPMapDrawObj* (*)(TView* view, CPCRResults* results);
void InstallPairMapMaker(int16_t documentType, PairMapMaker make);
// A new pair map of the document's type for the view; null before the
// start-up installs a maker for that type.
CPPMapDrawObj* DoMakeMapDrawObj(const TDNAPCRDocument& document, TView* view);
// Tells the document's dependents that the selected pair changed (2003).
void AnnounceSelectionChange(TDNAPCRDocument& document);

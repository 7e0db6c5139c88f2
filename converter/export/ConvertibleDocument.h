// What the XML builder reads of a typed assay document: its kind, search
// parameters and results (the results object is the document's sequence),
// and the few values of the kinds that keep more. The assay documents
// answer through an adapter; tests answer with objects made by hand.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

class CPCRParams;
class CPCRResults;

// Assay kinds, as the documents number them.
enum EAssayKind : int16_t {
  kUnknownAssay = 0,
  kDNAPCRAssay = 1,
  kRTPCRAssay = 2,
  kNestedPCRAssay = 3,
  kAlleleSpecificAssay = 4,
  kMultiplexPCRAssay = 5,
  kTaqManAssay = 6,
  kTaqManMGBAssay = 7,
  kCycleSequencingAssay = 8,
  kSequencingAssay = 9,
  kBatchAssay = 10,
  kPrimerTestAssay = 11,
};

class CConvertibleDocument {
 public:
  virtual ~CConvertibleDocument() = default;

  virtual int16_t GetDocumentType() const = 0;
  virtual const CPCRParams& GetSearchParams() const = 0;
  virtual const CPCRResults& GetSequence() const = 0;

  // TaqMan and TaqMan MGB.
  virtual double GetProbeTmOffset() const { return 0.0; }
  // Multiplex.
  virtual int16_t GetThreePrimeEndChoice() const { return 0; }
  virtual int32_t GetMinAmpliconSpacing() const { return 0; }
  virtual int16_t GetMaxTmDiffBetweenSets() const { return 0; }
  // Allele-specific: aligned sequences 1 .. count, columns 1 .. length.
  virtual int32_t GetAlignedSequenceCount() const { return 0; }
  virtual int32_t GetAlignmentLength() const { return 0; }
  // The letter, or '-' beyond that sequence's end.
  virtual char GetAlignedBase(int32_t /*sequence*/, int32_t /*column*/) const { return '-'; }
  virtual void GetAlignedSequenceName(int32_t /*sequence*/, StringPtr name) const { name[0] = 0; }
  virtual bool IsAlignedSequenceIncluded(int32_t /*sequence*/) const { return false; }
};

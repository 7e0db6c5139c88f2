// The DNA PCR document's sequence import from a data source (what a file
// reader took out of one entry of a sequence file).
#include "converter/documents/DNAPCRDocument.h"
#include "converter/import/ImportDataSource.h"
#include "converter/model/results/PCRResults.h"
#include "platform/classlib/Failure.h"
#include "platform/toolbox/Memory.h"

#include <vector>

namespace {

// Free memory a sequence of n bases needs to be loaded.
constexpr int64_t kImportBytesPerBase = 20;
constexpr int64_t kImportReserve = 140000;
// Copies of the repeat motif the target covers.
constexpr int32_t kRepeatCopies = 8;
// Largest IUPAC base code.
constexpr uint8_t kMaxBaseCode = 15;

}  // namespace

void TDNAPCRDocument::LoadBasesAndFeatures(MTempDataSource& source, ConstStr255Param name) {
  FailNIL(fResults);
  const int32_t n = source.GetBaseCount();
  if (n < 0 || (n > 0 && !source.GetBases())) RaiseFailure(paramErr);
  for (int32_t i = 0; i < n; ++i)
    if (source.GetBases()[i] > kMaxBaseCode) RaiseFailure(paramErr);
  const int64_t needed = kImportBytesPerBase * n + kImportReserve;
  if (needed > INT32_MAX || FreeMem() < needed) RaiseFailure(memFullErr);
  Ptr block = NewPtr(Size(needed));
  FailNIL(block);
  DisposePtr(block);

  // Every item lies on the sequence before any is made.
  const int32_t count = source.GetFeatureCount();
  std::vector<CImportFeatureItem> items;
  for (int32_t i = 1; i <= count; ++i) {
    items.push_back(source.GetFeatureAt(int16_t(i)));
    const CImportFeatureItem& item = items.back();
    if (item.start < 0 || item.start > n || item.stop < 0 || item.stop > n) RaiseFailure(paramErr);
  }
  CDNAObj& sequence = *fResults->GetSequenceObject();
  sequence.SetFileName(name);
  sequence.SetSequenceCodes(source.GetBases(), n);
  for (const CImportFeatureItem& item : items) sequence.SetSpecialFeature(item.kind, item.start, item.stop);
}

void TDNAPCRDocument::TargetRepeatMotif(MTempDataSource& source) {
  if (!source.HasRepeatMotif()) return;
  Str255 motif = {0};
  source.GetRepeatMotif(motif);
  fResults->GetSequenceObject()->TargetRepeatRegion(motif, 0, kRepeatCopies);
}

void TDNAPCRDocument::LoadFromDataSource(MTempDataSource& source, ConstStr255Param name) {
  LoadBasesAndFeatures(source, name);
  TargetRepeatMotif(source);
  fResults->GetSequenceObject()->SetLocked(true);
}

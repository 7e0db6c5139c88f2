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

void TDNAPCRDocument::LoadCheckedSource(MTempDataSource& source, ConstStr255Param name,
                                        const std::vector<CImportIntron>& introns) {
  FailNIL(fResults);
  // Every part of the source is checked before anything changes, so that a
  // refused import leaves the document as it was.
  const int32_t n = source.GetBaseCount();
  if (n < 0 || (n > 0 && !source.GetBases())) RaiseFailure(paramErr);
  for (int32_t i = 0; i < n; ++i)
    if (source.GetBases()[i] > kMaxBaseCode) RaiseFailure(paramErr);
  const int64_t needed = kImportBytesPerBase * n + kImportReserve;
  if (needed > INT32_MAX || FreeMem() < needed) RaiseFailure(memFullErr);
  Ptr block = NewPtr(Size(needed));
  FailNIL(block);
  DisposePtr(block);

  // Every item lies on the sequence.
  const int32_t count = source.GetFeatureCount();
  std::vector<CImportFeatureItem> items;
  for (int32_t i = 1; i <= count; ++i) {
    items.push_back(source.GetFeatureAt(int16_t(i)));
    const CImportFeatureItem& item = items.back();
    if (item.start < 0 || item.start > n || item.stop < 0 || item.stop > n) RaiseFailure(paramErr);
  }
  // Each intron lies on the sequence as it is after the earlier cuts; a cut
  // takes out the bases first to last.
  int32_t length = n;
  for (const CImportIntron& intron : introns) {
    if (intron.first < 1 || intron.last < intron.first || intron.last > length) RaiseFailure(paramErr);
    length -= intron.last - intron.first + 1;
  }

  CDNAObj& sequence = *fResults->GetSequenceObject();
  sequence.SetFileName(name);
  sequence.SetSequenceCodes(source.GetBases(), n);
  for (const CImportFeatureItem& item : items) sequence.SetSpecialFeature(item.kind, item.start, item.stop);
  for (const CImportIntron& intron : introns) sequence.CutAndMarkJunction(intron.first - 1, intron.last);
  if (source.HasRepeatMotif()) {
    Str255 motif = {0};
    source.GetRepeatMotif(motif);
    sequence.TargetRepeatRegion(motif, 0, kRepeatCopies);
  }
  sequence.SetLocked(true);
}

void TDNAPCRDocument::LoadFromDataSource(MTempDataSource& source, ConstStr255Param name) {
  LoadCheckedSource(source, name, {});
}

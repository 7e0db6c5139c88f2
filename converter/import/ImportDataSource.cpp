#include "converter/import/ImportDataSource.h"

#include "converter/model/base/TextHelpers.h"
#include "platform/classlib/Failure.h"
#include "platform/toolbox/TextUtils.h"

CMemoryDataSource::CMemoryDataSource(const std::string& name, const std::string& letters) : fName(name) {
  fBases.reserve(letters.size());
  for (const char c : letters) {
    const uint8_t code = GetIUPACIndex(static_cast<unsigned char>(c));
    if (code != kNotIUPAC) fBases.push_back(code);
  }
}

CImportFeatureItem CMemoryDataSource::GetFeatureAt(int16_t index) const {
  if (index < 1 || index > GetFeatureCount()) RaiseFailure(paramErr);
  return fFeatures[size_t(index - 1)];
}

void CMemoryDataSource::GetRepeatMotif(StringPtr motif) const { PStrFromBytes(motif, fRepeatMotif); }

bool CMemoryDataSource::TakeFirstIntron(CImportIntron& intron) {
  if (fIntrons.empty()) return false;
  intron = fIntrons.front();
  fIntrons.pop_front();
  return true;
}

void CMemoryDataSource::GetSequenceName(StringPtr name) const { PStrFromBytes(name, fName); }

void CMemoryDataSource::SetRepeatMotif(const std::string& motif) {
  fHasRepeatMotif = true;
  fRepeatMotif = motif.substr(0, 255);
}

// The keys of the archive indexes, read from the records through their
// accessors: document records (class 20 and its subclasses) for classes 24
// to 29, result records (class 30 and its subclasses) for classes 31 to 34
// and 36.
#include "converter/archive/ArchiveIndexes.h"
#include "converter/archive/DocRecords.h"
#include "converter/archive/ResultRecords.h"

#include <typeinfo>

namespace {

// The record as a T, or a failure "what" when it is none. Every index of a
// record asks for its key, so the dynamic check is made once per dynamic
// class in turn: a record of the class checked last is a T without another
// walk of the class hierarchy.
template <class T>
T& Checked(CNeoPersist* record, const char* what) {
  FailAssert(record != nullptr, what);
  thread_local const std::type_info* checked = nullptr;
  const std::type_info* type = &typeid(*record);
  if (type != checked) {
    FailAssert(dynamic_cast<T*>(record) != nullptr, what);
    checked = type;
  }
  return *static_cast<T*>(record);
}

COVDocData& Document(CNeoPersist* record) { return Checked<COVDocData>(record, "a document record"); }
CResultsData& Result(CNeoPersist* record) { return Checked<CResultsData>(record, "a result record"); }

// A text key from an accessor that copies into a length-prefixed string.
template <class Accessor>
void TextKey(CNeoString& key, Accessor&& accessor) {
  Str255 text = {0};
  accessor(text);
  key.assign(text);
}

}  // namespace

void CDocumentNameKey::keyOf(CNeoPersist* r, Key& key) {
  TextKey(key, [&](StringPtr text) { Document(r).GetDocumentName(text); });
}
void CUserNameKey::keyOf(CNeoPersist* r, Key& key) {
  TextKey(key, [&](StringPtr text) { Document(r).GetUserName(text); });
}
void CDNAFileNameKey::keyOf(CNeoPersist* r, Key& key) {
  TextKey(key, [&](StringPtr text) { Document(r).GetDNAFileName(text); });
}
// Dates are unsigned seconds since 1904 and order as such.
void CModDateKey::keyOf(CNeoPersist* r, Key& key) { key = Document(r).GetModificationDate(); }
void CNumPPKey::keyOf(CNeoPersist* r, Key& key) { key = Document(r).GetNumPrimerPairs() + 1; }
void CTypeKey::keyOf(CNeoPersist* r, Key& key) { key = Document(r).GetDocType(); }
void CRDateKey::keyOf(CNeoPersist* r, Key& key) { key = Result(r).GetDate(); }
void CRUserNameKey::keyOf(CNeoPersist* r, Key& key) {
  TextKey(key, [&](StringPtr text) { Result(r).GetUserName(text); });
}
void CRYieldKey::keyOf(CNeoPersist* r, Key& key) { key = Result(r).GetYield(); }
void CRAmpliconKey::keyOf(CNeoPersist* r, Key& key) {
  TextKey(key, [&](StringPtr text) { Result(r).GetAmpliconKey(text); });
}
void CRDTypeKey::keyOf(CNeoPersist* r, Key& key) { key = Result(r).GetDocType(); }

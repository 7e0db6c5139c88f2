// Sample databases for the length-index, conversion and robustness tests
// and the fuzzer: records of two classes (70 and its subclass 71) carrying
// a value and a length key, indexed by ID and by the length index, and
// blobs (class 2); plus a complete walk of such a file that touches every
// record, every index entry and every blob byte.
#pragma once

#include "converter/objectdb/NeoBlob.h"
#include "converter/objectdb/NeoClass.h"
#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoFreeList.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoLengthIndex.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoRegister.h"
#include "converter/objectdb/NeoSelect.h"
#include "converter/objectdb/NeoStream.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

constexpr NeoID kSampleID = 70;
constexpr NeoID kSampleSubID = 71;
constexpr NeoTag kSampleValueTag = FourCharCode("valu");

class CSample : public CNeoPersistMA {
 public:
  explicit CSample(NeoID classID, int32_t value = 0, int32_t length = 0)
      : fClass(classID), fValue(value), fLength(length) {}
  NeoID getClassID() const override { return fClass; }
  int32_t getFileLength() const override { return CNeoPersistMA::getFileLength() + 8; }
  void readObject(CNeoStream& stream, NeoTag tag) override {
    CNeoPersistMA::readObject(stream, tag);
    fValue = stream.readLong(kSampleValueTag);
    fLength = stream.readLong(kNeoLengthTag);
  }
  void writeObject(CNeoStream& stream, NeoTag tag) override {
    CNeoPersistMA::writeObject(stream, tag);
    stream.writeLong(fValue, kSampleValueTag);
    stream.writeLong(fLength, kNeoLengthTag);
  }
  OSErr getValue(NeoTag tag, OSType type, void* value) const override {
    if (tag == kSampleValueTag) return NeoConvertValue(&fValue, kNeoLongType, value, type);
    if (tag == kNeoLengthTag) return NeoConvertValue(&fLength, kNeoLongType, value, type);
    return CNeoPersistMA::getValue(tag, type, value);
  }
  NeoID fClass;
  int32_t fValue;
  int32_t fLength;
};

template <NeoID kID>
CNeoPersist* MakeSample() {
  return new CSample(kID);
}

// Puts the sample classes (and the length index, class 23, and the blob,
// class 2) into the meta-class table for the life of the object, giving
// back whatever other tests had in those slots.
class SampleClasses {
 public:
  SampleClasses() {
    if (!CNeoMetaClass::IsValidID(kNeoPersistID)) NeoRegisterClasses();
    for (NeoID id : kSlots) {
      fSaved.push_back(CNeoMetaClass::FMetaClass[id - 1]);
      CNeoMetaClass::FMetaClass[id - 1] = nullptr;
    }
    new CNeoMetaClass(kNeoBlobID, kNeoPersistID, "CNeoBlob", &CNeoBlob::getOne, nullptr);
    NeoRegisterLengthIndex();
    auto* sample = new CNeoMetaClass(kSampleID, kNeoPersistID, "CSample", &MakeSample<kSampleID>, nullptr);
    sample->addIndex(kNeoLengthIndexID, kSampleID);
    auto* sub = new CNeoMetaClass(kSampleSubID, kSampleID, "CSampleSub", &MakeSample<kSampleSubID>, nullptr);
    sub->addIndex(kNeoLengthIndexID, kSampleID);
  }
  ~SampleClasses() {
    for (size_t i = 0; i < std::size(kSlots); ++i) {
      delete CNeoMetaClass::FMetaClass[kSlots[i] - 1];
      CNeoMetaClass::FMetaClass[kSlots[i] - 1] = fSaved[i];
    }
  }
  SampleClasses(const SampleClasses&) = delete;
  SampleClasses& operator=(const SampleClasses&) = delete;

 private:
  static constexpr NeoID kSlots[] = {kNeoBlobID, kNeoLengthIndexID, kSampleID, kSampleSubID};
  std::vector<CNeoMetaClass*> fSaved;
};

// The byte of blob `id` at position i.
inline uint8_t SampleBlobByte(NeoID id, int32_t i) { return uint8_t(id * 7 + i * 13); }

// Builds a database at `path`: `records` sample records (every fifth of
// the subclass; lengths repeat so that equal lengths are common) and
// `blobs` blobs of 1 to 300 bytes. With `format`, the file is written in
// that stream format instead of the current one.
inline void BuildSampleDatabase(const std::string& path, int32_t records, int32_t blobs, int32_t format = 0,
                                int32_t subclassEvery = 5) {
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.createFile();
  db.open(fsRdWrPerm);
  if (format) {
    CNeoFormat* old = NeoGetFormat(format, 0);
    db.getStream(false)->fInputFormat = old;
    db.getStream(false)->fOutputFormat = old;
  }
  for (int32_t i = 0; i < records; ++i) {
    auto* record = new CSample(subclassEvery && i % subclassEvery == subclassEvery - 1 ? kSampleSubID : kSampleID, i, (i * 37) % 50);
    db.addObject(record);
    record->decRefCnt();
  }
  for (int32_t i = 0; i < blobs; ++i) {
    auto* blob = new CNeoBlob;
    const int32_t length = 1 + (i * 61) % 300;
    db.guarded(kNeoWriteLock, [&] { blob->fID = db.getNextID(); });
    Handle h = NewHandle(length);
    for (int32_t b = 0; b < length; ++b) (*h)[b] = char(SampleBlobByte(blob->fID, b));
    blob->field().setData(h, length);
    db.addObject(blob);
    blob->decRefCnt();
  }
  db.commit(false);
  db.close(false);
}

// What a walk saw: (class, ID, value, length) of every record in ID order
// per class, each blob as (2, ID, length, sum of bytes), and the IDs of
// class 70 in length-index order.
struct SampleContents {
  std::vector<std::tuple<NeoID, NeoID, int32_t, int32_t>> objects;
  std::vector<NeoID> byLength;
  int32_t freeExtents = 0;
  bool operator==(const SampleContents& other) const {
    return objects == other.objects && byLength == other.byLength;
  }
};

// Opens the file and walks it whole. A damaged file fails with a Failure.
inline SampleContents WalkSampleDatabase(const std::string& path, int8_t permission = fsRdPerm) {
  SampleContents out;
  CNeoDatabase db;
  db.setFileSpec(MakeFSSpec(path));
  db.open(permission);
  auto drop = [](CNeoPersist* p) { p->decRefCnt(); };
  for (NeoID classID : {kSampleID, kSampleSubID, kNeoBlobID}) {
    std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(classID, nullptr, false, true));
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
      std::unique_ptr<CNeoPersist, decltype(drop)> held(object, drop);
      if (auto* sample = dynamic_cast<CSample*>(object)) {
        out.objects.emplace_back(classID, object->fID, sample->fValue, sample->fLength);
      } else if (auto* blob = dynamic_cast<CNeoBlob*>(object)) {
        auto* data = static_cast<Handle>(blob->field().getData());
        int32_t sum = 0;
        for (int32_t i = 0; data && i < blob->field().getLength(); ++i) sum += uint8_t((*data)[i]);
        uint8_t last = 0;
        if (blob->field().getLength() > 0) blob->field().readBytes(blob->field().getLength() - 1, 1, &last);
        out.objects.emplace_back(classID, object->fID, blob->field().getLength(), sum + last);
        blob->field().freeData();
      }
    }
  }
  // The records of class 70 through the length index.
  CNeoLongSelect anyLength(kNeoLengthTag, 0);
  for (NeoID classID : {kSampleID}) {
    std::unique_ptr<CNeoIndexIterator> it(db.makeIterator(classID, &anyLength, false, true));
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
      out.byLength.push_back(object->fID);
      object->decRefCnt();
    }
  }
  // The free-space list.
  db.guarded(kNeoReadLock, [&] {
    CNeoSysClassScope kind(kNeoFreeListID);
    CNeoNode* root = db.getFreeListRoot();
    for (CNeoNode* leaf = root ? root->getFirstLeaf() : nullptr; leaf; leaf = leaf->getNextLeaf())
      out.freeExtents += leaf->fCount;
  });
  db.close(false);
  return out;
}

// Offspring classes for the parent-index, part-list and index-repair tests:
// class 50 (an offspring, ordered by the parent index) and class 52 (a named
// offspring, ordered by the parent-and-name index), registered for the life
// of a ChildClasses object, and a fixture with an open database.
#pragma once

#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoIterator.h"
#include "converter/objectdb/NeoParentIndex.h"
#include "converter/objectdb/tests/NeoDatabaseFixture.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

constexpr NeoID kChildID = 50;
constexpr NeoID kNamedID = 52;

template <class Base, NeoID kID>
class CTestChild : public Base {
 public:
  using Base::Base;
  NeoID getClassID() const override { return kID; }
};
using CChild = CTestChild<CNeoOffspring, kChildID>;
using CNamedChild = CTestChild<CNeoNamedOffspring, kNamedID>;

// Registers classes 50 and 52 with their indexes (`withIndexes` false:
// the primary index only) and gives the slots back afterwards.
class ChildClasses {
 public:
  explicit ChildClasses(bool withIndexes = true) {
    if (!CNeoMetaClass::IsValidID(kNeoPersistID)) NeoRegisterClasses();
    for (NeoID id : kSlots) {
      fSaved.push_back(CNeoMetaClass::FMetaClass[id - 1]);
      CNeoMetaClass::FMetaClass[id - 1] = nullptr;
    }
    auto* child = new CNeoMetaClass(kChildID, kNeoPersistID, "CChild", [] { return (CNeoPersist*)new CChild; }, nullptr);
    auto* named =
        new CNeoMetaClass(kNamedID, kNeoPersistID, "CNamedChild", [] { return (CNeoPersist*)new CNamedChild; }, nullptr);
    if (withIndexes) {
      child->addIndex(kNeoParentIndexID, kChildID);
      named->addIndex(kNeoParentNNameIndexID, kNamedID);
    }
  }
  ~ChildClasses() {
    for (size_t i = 0; i < std::size(kSlots); ++i) {
      delete CNeoMetaClass::FMetaClass[kSlots[i] - 1];
      CNeoMetaClass::FMetaClass[kSlots[i] - 1] = fSaved[i];
    }
  }
  ChildClasses(const ChildClasses&) = delete;
  ChildClasses& operator=(const ChildClasses&) = delete;

 private:
  static constexpr NeoID kSlots[] = {kChildID, kNamedID};
  std::vector<CNeoMetaClass*> fSaved;
};

inline std::string NameOf(const unsigned char* name) { return std::string(reinterpret_cast<const char*>(name) + 1, name[0]); }

struct PString {
  explicit PString(const std::string& text) {
    bytes[0] = uint8_t(std::min<size_t>(text.size(), 255));
    std::copy_n(text.begin(), bytes[0], bytes + 1);
  }
  operator const unsigned char*() const { return bytes; }
  unsigned char bytes[256] = {};
};

// Collects the IDs handed to a search's collector.
inline void CollectID(void* out, CNeoPersist* object) {
  static_cast<std::vector<NeoID>*>(out)->push_back(object->fID);
  object->decRefCnt();
}

class OffspringFixture : public DatabaseFixture {
 protected:
  NeoID addChild(NeoID parentID) {
    auto* child = new CChild(parentID);
    db->addObject(child);
    const NeoID id = child->fID;
    child->decRefCnt();
    return id;
  }
  NeoID addNamed(NeoID parentID, const std::string& name) {
    auto* child = new CNamedChild(parentID, PString(name));
    db->addObject(child);
    const NeoID id = child->fID;
    child->decRefCnt();
    return id;
  }
  // The objects of a class in the order of the index that serves 'ppar'.
  template <class Visit>
  void walkByParent(NeoID classID, Visit&& visit) {
    CNeoLongSelect anyParent(kNeoParentTag, 0);
    std::unique_ptr<CNeoIndexIterator> it(db->makeIterator(classID, &anyParent, false, true));
    for (CNeoPersist* object = it->currentObject(); object; object = it->nextObject()) {
      visit(object);
      object->decRefCnt();
    }
  }
  std::vector<NeoID> childrenOf(NeoID classID, NeoID parentID) {
    std::vector<NeoID> ids;
    EXPECT_EQ(CNeoOffspring::findByParent(db.get(), classID, parentID, true, nullptr, &CollectID, &ids), nullptr);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  void reopen() {
    db->commit(false);
    close();
    open(false);
  }
};

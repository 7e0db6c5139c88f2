// Two small value types of the class table's deep walks:
//   CNeoClassTrace: the path of class IDs from the root class of a walk
//   down to the class being visited. Popped entries are only marked
//   removed, so a later push overwrites them while `restore` can bring
//   them back.
//   CNeoIndexList: the owners of shared index trees that a deep walk has
//   already walked, so that a tree shared by several classes is walked once.
#pragma once

#include "converter/objectdb/NeoTypes.h"

#include <cstdint>

constexpr int32_t kNeoClassTreeDepth = 8;

class CNeoClassTrace {
 public:
  void push(NeoID classID) {
    // A push beyond the depth fails and leaves the trace as it was.
    NEO_ASSERT(fCount + 1 - fRemoved <= kNeoClassTreeDepth);
    fCount = uint8_t(fCount + 1 - fRemoved);
    fClassID[fCount - 1] = classID;
    fRemoved = 0;
  }
  void pop() {
    NEO_ASSERT(fCount - fRemoved);
    ++fRemoved;
  }
  NeoID getCurrentClassID() const {
    NEO_ASSERT(fCount - fRemoved && fCount <= kNeoClassTreeDepth);
    return fClassID[fCount - fRemoved - 1];
  }
  int32_t getLength() const { return fCount - fRemoved; }
  NeoID getClassIDAt(int32_t aWhich) const {
    NEO_ASSERT(aWhich >= 0 && aWhich < fCount - fRemoved);
    return fClassID[aWhich];
  }
  void setLength(int32_t aNewCount) {
    NEO_ASSERT(aNewCount >= 0 && aNewCount <= kNeoClassTreeDepth);
    fCount = uint8_t(aNewCount);
    fRemoved = 0;
  }
  // A trace of the one class, or an empty trace for 0.
  void setTo(NeoID classID) {
    fCount = classID ? 1 : 0;
    fRemoved = 0;
    if (classID) fClassID[0] = classID;
  }
  // Brings back the entries that `pop` marked removed.
  void restore() { fRemoved = 0; }
  void assign(const CNeoClassTrace& other) {
    fCount = other.fCount;
    fRemoved = other.fRemoved;
    for (int32_t i = 0; i < fCount; ++i) fClassID[i] = other.fClassID[i];
  }
  // Pops until the top is `classID`; answers false when the trace emptied.
  bool popTo(NeoID classID) {
    while (getLength() > 0 && getCurrentClassID() != classID) pop();
    return getLength() > 0;
  }

  uint8_t fCount = 0;
  uint8_t fRemoved = 0;
  NeoID fClassID[kNeoClassTreeDepth] = {};
};

class CNeoIndexList {
 public:
  void add(NeoID ownerID) {
    NEO_ASSERT(fCount < kNeoClassTreeDepth);
    fEntry[fCount].fOwnerID = ownerID;
    fEntry[fCount].fUseCnt = 1;
    ++fCount;
  }
  bool isOnTheList(NeoID classID) const { return find(classID) >= 0; }
  // Counts one more (increase) or one fewer use of an owner's tree. Answers
  // true when the walk may enter the tree: the owner is not on the list, or
  // its last user was counted off (the entry is then dropped).
  bool changeUse(NeoID classID, bool increase) {
    int32_t index = find(classID);
    if (index < 0) return true;
    if (increase) {
      ++fEntry[index].fUseCnt;
      return false;
    }
    if (--fEntry[index].fUseCnt > 0) return false;
    NEO_ASSERT(index + 1 == fCount);
    --fCount;
    return true;
  }
  int32_t find(NeoID classID) const {
    for (int32_t i = 0; i < fCount; ++i)
      if (fEntry[i].fOwnerID == classID) return i;
    return -1;
  }

  struct Entry {
    NeoID fOwnerID = 0;
    int16_t fUseCnt = 0;
  };
  uint8_t fCount = 0;
  Entry fEntry[kNeoClassTreeDepth];
};

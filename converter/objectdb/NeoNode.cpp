#include "converter/objectdb/NeoNode.h"

#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoMetaClass.h"
#include "converter/objectdb/NeoStream.h"

CNeoNode::CNeoNode(int32_t count, bool leaf, CNeoPersist* parent) {
  fLockState = 1;
  fCount = uint8_t(count);
  fLeaf = leaf;
  fParent = parent;
}

int32_t CNeoNode::getFileLength() const { return CNeoStream::getCurrentFormat()->keepsVersions() ? 8 : 4; }

void CNeoNode::readObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersist::readObject(stream, tag);
  int16_t count = stream.readShort(FourCharCode("NNcn"));
  // A count read from the file is checked before any entry is touched.
  NEO_ASSERT(count >= 0 && count <= getMaxEntryCount());
  fCount = uint8_t(count);
  fLockState = 1;
}

void CNeoNode::writeObject(CNeoStream& stream, NeoTag tag) {
  CNeoPersist::writeObject(stream, tag);
  stream.writeShort(int16_t(fCount), FourCharCode("NNcn"));
}

int32_t CNeoNode::removeTemporaries(bool, CNeoNode*&) { return 0; }

CNeoNode* CNeoNode::loadNode(NeoID leafClassID, NeoMark aMark, CNeoPersist* parent, int32_t position) {
  NEO_ASSERT(aMark);
  NEO_ASSERT(gNeoDatabase);
  // A mark read from the file must lead to a record inside the file.
  NEO_ASSERT(aMark >= kNeoDatabaseHeadSpace && aMark < gNeoDatabase->getLength());
  NeoID classID = CNeoPersist::isLeafNodeAt(aMark) ? leafClassID : kNeoInodeID;
  CNeoPersist* object = CNeoMetaClass::getMetaClass(classID)->getOne();
  auto* node = dynamic_cast<CNeoNode*>(object);
  if (!node) {
    if (object) object->decRefCnt();
    NEO_ASSERT(false);
  }
  node->fMark = aMark;
  node->fParent = parent;
  node->fID = position;
  try {
    node->readObject(*gNeoDatabase->getStream(false), kNeoObjectTag);
  } catch (...) {
    node->fParent = nullptr;
    node->fMark = 0;
    node->decRefCnt();
    throw;
  }
  return node;
}

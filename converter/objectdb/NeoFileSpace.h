// CNeoFileSpace: what the lower floors of the engine (persistent objects,
// streams, tree nodes, the free-space list) need of the database file they
// live in: its length, its stream and record format, space for records,
// the two roots its header names, and the object operations a tree step
// hands back to the class table. It holds the file's streams; the database
// implements the rest. The code below the database reaches the file
// through this interface only.
#pragma once

#include "converter/objectdb/NeoFormat.h"
#include "converter/objectdb/NeoStream.h"
#include "converter/objectdb/NeoTypes.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CNeoNode;
class CNeoPersist;

class CNeoFileSpace {
 public:
  CNeoFileSpace() = default;
  CNeoFileSpace(const CNeoFileSpace&) = delete;
  CNeoFileSpace& operator=(const CNeoFileSpace&) = delete;
  virtual ~CNeoFileSpace() = default;

  // ---- length, stream, format ----
  // Bytes the file holds (header and records).
  uint32_t getLength() const { return fStream ? fStream->getLength() : fStoredLength; }
  virtual void setLength(uint32_t length) = 0;
  // The stream records are read through (made first with create).
  CNeoFileStream* getStream(bool create) {
    if (!fStream && create) fStream = new CNeoFileStream(this);
    return fStream;
  }
  // The format records are written in.
  CNeoFormat* getFormat() const {
    if (fNewStream && fNewStream->fOutputFormat) return fNewStream->fOutputFormat;
    if (fStream && fStream->fOutputFormat) return fStream->fOutputFormat;
    return NeoDefaultFormat();
  }
  bool isOpen() const { return fStream && fStream->isOpen(); }
  virtual OSType getFileCreator() const = 0;
  virtual OSType getFileType() const = 0;
  virtual void setFileCreator(OSType code) = 0;
  virtual void setFileType(OSType code) = 0;

  // ---- space for records, inside an operation already under way ----
  // Space for length bytes: a free extent, first fit, else the end of the
  // file; 0 for length 0.
  virtual NeoMark allocateRecord(int32_t length) = 0;
  // A free extent below `before` (any when 0), or 0.
  virtual NeoMark allocateRecordBelow(int32_t length, NeoMark before) = 0;
  // Gives an extent back.
  virtual void releaseRecord(NeoMark mark, int32_t length) = 0;
  // The same release as an operation of its own (a release deferred to
  // idle time).
  virtual void freeSpace(NeoMark mark, int32_t length) = 0;
  virtual NeoID getNextID() = 0;

  // ---- the roots the header names ----
  virtual CNeoNode* getFreeListRoot() = 0;
  virtual void setFreeListRoot(CNeoNode* root) = 0;
  virtual void setClassRoot(CNeoNode* root, bool keepEmpty) = 0;

  // ---- objects, through the class table ----
  virtual void addObject(CNeoPersist* object) = 0;
  virtual void removeObject(CNeoPersist* object) = 0;

  // Releases that met a busy node of the free-space list while no chore
  // list was there to run them later: (mark, length), run by the next
  // commit before it writes.
  std::vector<std::pair<NeoMark, int32_t>> fDeferredReleases;
  // Ties the releases handed to a chore list to this opening of the file:
  // renewed when the file closes and gone with the database, so a chore
  // left over from an earlier opening does nothing.
  std::shared_ptr<const char> fOpening = std::make_shared<const char>();
  // An operation failed half-way and could not be undone: the database
  // refuses to commit until it is opened again.
  bool fHalfDone = false;
  // The length of a file that has no stream yet.
  uint32_t fStoredLength = kNeoDatabaseHeadSpace;
  // A new file being written (a save into another file), or nil.
  CNeoFileStream* fNewStream = nullptr;
  // The file's stream.
  CNeoFileStream* fStream = nullptr;
};

// The file space of the current database; nil when no database is current.
// The current database (gNeoDatabase, NeoDatabase.h) sets it whenever it
// changes.
extern CNeoFileSpace* gNeoFileSpace;
inline CNeoFileSpace* NeoFileSpace() { return gNeoFileSpace; }

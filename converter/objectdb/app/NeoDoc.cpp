/*
 * Connects documents with their databases: it keeps the ring of database documents, purges their
 * object caches and saves them. A document's file object is the database itself, so writing the
 * document means committing that database. Saving runs from SaveDocument through the disk-space
 * check to WriteDocument and the document's DoWrite; only a saved copy adds a second step, which
 * duplicates the finished file. The global current database is shared by all documents, so the
 * code that drops or replaces a document's database adjusts it too.
 */
#include "converter/objectdb/app/NeoDoc.h"

#include "converter/objectdb/NeoDatabase.h"
#include "converter/objectdb/NeoPersist.h"
#include "platform/classlib/base/TFile.h"

#include <algorithm>

CNeoDoc* CNeoDoc::FDocumentList = nullptr;
// The destructor does not lower this count, so closing a document does not free its number for the
// next one.
int32_t CNeoDoc::FDocCount = 0;

// ---------------------------------------------------------------------------
// CNeoDoc: the ring of database documents

CNeoDoc::CNeoDoc() : fDocNumber(++FDocCount) {
  // With the ring B, A and B as head, a new C takes over B's link to A and B then links to C,
  // which gives C, A, B. The first document links to itself, which keeps the ring closed.
  if (FDocumentList) {
    fNextDocument = FDocumentList->fNextDocument;
    FDocumentList->fNextDocument = this;
  } else {
    fNextDocument = this;
  }
  FDocumentList = this;
}

CNeoDoc::~CNeoDoc() {
  // Find the predecessor; the ring always holds this document.
  CNeoDoc* previous = FDocumentList;
  while (previous && previous->fNextDocument != this) {
    previous = previous->fNextDocument;
    if (previous == FDocumentList) previous = nullptr;  // came round: not in the ring
  }
  if (!previous) return;
  // A document that is its own predecessor is the only one, so the ring becomes empty.
  if (previous == this) {
    FDocumentList = nullptr;
  } else {
    previous->fNextDocument = fNextDocument;
    if (FDocumentList == this) FDocumentList = fNextDocument;
  }
  fNextDocument = nullptr;
}

// Only the head moves; the links stay as they are. The current database must belong to a document
// of the ring, since coming round to the old head fails the assertion. The check for a current
// database also keeps documents without one, which answer null, from matching.
void CNeoDoc::makeCurrentFirst() {
  if (!FDocumentList) return;
  CL_ASSERT(gNeoDatabase);
  CNeoDoc* document = FDocumentList;
  while (document->getDatabase() != gNeoDatabase) {
    document = document->fNextDocument;
    CL_ASSERT(document);
    CL_ASSERT(document != CNeoDoc::FDocumentList);
  }
  FDocumentList = document;
}

// ---------------------------------------------------------------------------
// CNeoDocMA

CNeoDocMA::~CNeoDocMA() {
  if (fDatabase && fDatabase == gNeoDatabase) gNeoDatabase = nullptr;
}

void CNeoDocMA::initDocument(TFile* file, OSType typeCode, OSType fileType, OSType scrapType) {
  // The database is known only once IFileBasedDocument has set up the file handler, so getDatabase
  // answers null until then.
  fDatabase = nullptr;
  fTypeCode = typeCode;
  SetScrapType(scrapType);
  IFileBasedDocument(file, fileType, scrapType);
  fDatabase = dynamic_cast<CNeoDatabase*>(GetFileHandler()->GetFile());
  CL_ASSERT(fDatabase);
}

TFileHandler* CNeoDocMA::DoMakeFileHandler(TFile* file) { return new CNeoFileHandler(this, file); }

void CNeoDocMA::DoNeedDiskSpace(TFile* file, int32_t& dataForkBytes, int32_t& rsrcForkBytes) {
  CNeoDoc::DoNeedDiskSpace(file, dataForkBytes, rsrcForkBytes);
  CL_ASSERT(fDatabase);
  // The byte count is signed, so a database of 3000000000 bytes is reported as 2147483647.
  dataForkBytes = int32_t(std::min<uint32_t>(fDatabase->getLength(), INT32_MAX));
}

void CNeoDocMA::DoWrite(TFile* file, bool makingCopy) {
  CNeoDoc::DoWrite(file, makingCopy);
  CL_ASSERT(fDatabase);
  fDatabase->commit(false);
}

void CNeoDocMA::setDatabase(CNeoDatabase* database) {
  // The comparison needs the old pointer, so it comes before the assignment. The current database
  // follows only if it was this document's; the old database is not deleted here.
  if (fDatabase && fDatabase == gNeoDatabase) gNeoDatabase = database;
  fDatabase = database;
}

bool CNeoDocMA::purgeDatabase(int32_t& bytes) {
  auto* database = dynamic_cast<CNeoDatabase*>(GetFile());
  if (!database) return bytes < 1;
  // What was freed: the fall of the object cache. The free-memory figures
  // are the machine's and move with every other process, so their growth
  // over the purge is no measure of it.
  const int32_t cacheBefore = CNeoCache::FCacheUsed;
  // The purge works on a copy, so `bytes` changes only by the measured fall of the cache.
  int32_t asked = bytes;
  (void)database->purge(asked);
  const int64_t freed = int64_t(cacheBefore) - int64_t(CNeoCache::FCacheUsed);
  // A cache that grew leaves the request as it was. With 1000 bytes asked and the cache falling
  // from 50000 to 48000, `bytes` becomes -1000 and the answer is true.
  if (freed > 0) bytes = int32_t(std::max<int64_t>(int64_t(bytes) - freed, INT32_MIN));
  return bytes < 1;
}

// ---------------------------------------------------------------------------
// CNeoFileHandler

namespace {

// Rounds up to whole blocks: 1 and 4096 give 4096, 4097 gives 8192. The 64-bit type leaves room
// for the addition even at the largest 32-bit length.
int64_t RoundToBlock(int64_t bytes) {
  if (bytes <= 0) return 0;
  return (bytes + kNeoAllocationBlock - 1) / kNeoAllocationBlock * kNeoAllocationBlock;
}

// The space an existing file takes (its data fork; files here have no
// resource fork), 0 for a missing file.
int64_t SpaceOfExistingFile(const FSSpec& spec) {
  TFile file;
  file.Specify(spec);
  OSErr err = file.OpenFile(fsRdPerm);
  if (err == fnfErr) return 0;
  FailOSErr(err);
  int32_t length = 0;
  // The error is held until the file has been closed, so a failed length query does not leave it
  // open.
  err = file.GetDataLength(length);
  (void)file.CloseFile();
  FailOSErr(err);
  return RoundToBlock(length);
}

}  // namespace

OSErr CNeoFileHandler::getVolumeFreeBytes(const FSSpec& spec, int64_t& freeBytes) {
  return FSGetVolumeFreeBytes(&spec, &freeBytes);
}

void CNeoFileHandler::checkDiskSpace(const FSSpec& target) {
  int32_t dataBytes = 0;
  int32_t rsrcBytes = 0;
  GetDocument()->DoNeedDiskSpace(GetFile(), dataBytes, rsrcBytes);
  const int64_t needed = RoundToBlock(dataBytes) + RoundToBlock(rsrcBytes);
  int64_t freeBytes = 0;
  FailOSErr(getVolumeFreeBytes(target, freeBytes));
  // One byte is held back, so a document that would fill the volume exactly does not pass the
  // first test.
  freeBytes -= 1;
  if (needed <= freeBytes) return;
  // The target is looked at only when the free space alone is too small. With 12288 needed, 8192
  // free and an old file of 5000 bytes, which takes 8192, the sum is 16383 and the save goes
  // ahead.
  freeBytes += SpaceOfExistingFile(target);
  if (needed > freeBytes) RaiseFailure(dskFulErr);
}

void CNeoFileHandler::ReadDocument(bool forPrinting) {
  auto* database = dynamic_cast<CNeoDatabaseMA*>(GetFile());
  CL_ASSERT(database);
  if (database->isOpen()) {
    // The file specification is copied while the database is still open, then given back after the
    // close so that the read below opens the same file.
    const FSSpec spec = database->getStream(false)->getFileSpec();
    database->close(false);
    database->Specify(spec);
  }
  TFileHandler::ReadDocument(forPrinting);
}

void CNeoFileHandler::WriteDocument(TFile* file, bool makingCopy) { GetDocument()->DoWrite(file, makingCopy); }

void CNeoFileHandler::SaveDocument(SaveMode mode, const FSSpec* target) {
  const int32_t message =
      mode == kSaveDocument ? kNeoSaveMessage : mode == kSaveDocumentAs ? kNeoSaveAsMessage : kNeoSaveACopyMessage;
  // Looked up outside the try block because the handler needs it for its flush. The assertion sits
  // inside, so its failure also carries the message of the mode.
  auto* database = dynamic_cast<CNeoDatabaseMA*>(GetFile());
  try {
    CL_ASSERT(database);
    const FSSpec own = database->isOpen() ? database->getStream(false)->getFileSpec() : database->GetFileSpec();
    // Any mode but a plain save needs a target; a null one raises before it is dereferenced.
    const FSSpec destination = mode == kSaveDocument ? own : (FailNIL(target), *target);
    checkDiskSpace(destination);
    switch (mode) {
      case kSaveDocument:
        if (!database->isOpen()) {
          // A document never saved: its file is made and opened first.
          database->Specify(own);
          FailOSErr(database->CreateFile());
          FailOSErr(database->OpenFile(fsRdWrPerm));
        }
        WriteDocument(database, false);
        break;
      case kSaveDocumentAs:
        // The database is written whole into the new file, which it keeps.
        database->Specify(destination);
        FailOSErr(database->CreateFile());
        FailOSErr(database->OpenFile(fsRdWrPerm));
        WriteDocument(database, false);
        break;
      case kSaveACopy: {
        // The database is saved in place, then the file is copied whole;
        // the document stays with its own file.
        WriteDocument(database, true);
        // The flush comes first because the copy reads from the database's own stream.
        database->flush(true);
        CNeoFileStream copy(nullptr);
        copy.setFileSpec(destination);
        copy.setStaged(true);
        copy.create();
        copy.open(fsRdWrPerm);
        // The copy is published only when it is complete. A failure discards it and goes on to the
        // outer handler, which adds the message.
        try {
          copy.copyFileFrom(*database->getStream(false));
          copy.publish();
        } catch (...) {
          copy.discardStaged();
          throw;
        }
        copy.close();
        break;
      }
    }
    // A copy is not the document's own file, so it does not make a new document count as having
    // one.
    if (mode != kSaveACopy) SetHasFile(true);
    FailOSErr(database->Flush());
  } catch (const Failure& failure) {
    // The result is dropped so that the first error is the one reported.
    if (database) (void)database->Flush();
    RaiseFailure(failure.GetError(), message);
  }
}

#include "converter/objectdb/NeoJournal.h"

#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"

#include <algorithm>

namespace {
constexpr uint32_t kJournalSignature = 0x4E656F4A;  // 'NeoJ'
constexpr size_t kJournalHead = 12;
constexpr size_t kJournalCheck = 8;

uint64_t Fnv1a(const uint8_t* bytes, size_t count) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < count; ++i) {
    hash ^= bytes[i];
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// Closes a reference number on every path; a failing close of a file only
// read, or of one whose bytes were already made durable, loses nothing.
struct ClosingRef {
  int16_t fRef = 0;
  ~ClosingRef() {
    if (fRef) FSClose(fRef);
  }
};
}  // namespace

FSSpec NeoJournalSpec(const FSSpec& database) {
  FSSpec journal;
  FSMakeFSSpec(database.path + "-journal", &journal);
  return journal;
}

std::vector<uint8_t> NeoEncodeJournal(const NeoJournalImage& image) {
  size_t size = kJournalHead + kJournalCheck;
  for (const NeoJournalRange& range : image.fRanges) size += 8 + range.fBytes.size();
  std::vector<uint8_t> out(size);
  uint8_t* p = out.data();
  bytes::PutBE32(p, kJournalSignature);
  bytes::PutBE32(p + 4, image.fOldLength);
  bytes::PutBE32(p + 8, uint32_t(image.fRanges.size()));
  p += kJournalHead;
  for (const NeoJournalRange& range : image.fRanges) {
    bytes::PutBE32(p, range.fOffset);
    bytes::PutBE32(p + 4, uint32_t(range.fBytes.size()));
    std::copy(range.fBytes.begin(), range.fBytes.end(), p + 8);
    p += 8 + range.fBytes.size();
  }
  const uint64_t check = Fnv1a(out.data(), size - kJournalCheck);
  bytes::PutBE32(p, uint32_t(check >> 32));
  bytes::PutBE32(p + 4, uint32_t(check));
  return out;
}

NeoJournalState NeoDecodeJournal(const std::vector<uint8_t>& in, NeoJournalImage& image) {
  image = NeoJournalImage{};
  if (in.size() < kJournalHead + kJournalCheck || bytes::GetBE32(in.data()) != kJournalSignature)
    return NeoJournalState::kIncomplete;
  const size_t body = in.size() - kJournalCheck;
  const uint64_t check = (uint64_t(bytes::GetBE32(in.data() + body)) << 32) | bytes::GetBE32(in.data() + body + 4);
  if (check != Fnv1a(in.data(), body)) return NeoJournalState::kIncomplete;
  const uint32_t oldLength = bytes::GetBE32(in.data() + 4);
  const uint32_t count = bytes::GetBE32(in.data() + 8);
  NeoJournalImage read;
  read.fOldLength = oldLength;
  size_t at = kJournalHead;
  for (uint32_t i = 0; i < count; ++i) {
    if (body - at < 8) return NeoJournalState::kIncomplete;
    const uint32_t offset = bytes::GetBE32(in.data() + at);
    const uint32_t length = bytes::GetBE32(in.data() + at + 4);
    at += 8;
    if (body - at < length) return NeoJournalState::kIncomplete;
    // A journal that checks out but names bytes outside the old file was
    // not written by a commit: nothing is rolled back on its word.
    if (uint64_t(offset) + length > oldLength || oldLength > uint32_t(INT32_MAX)) FailAssert(false, "journal range");
    read.fRanges.push_back({offset, std::vector<uint8_t>(in.begin() + ptrdiff_t(at), in.begin() + ptrdiff_t(at + length))});
    at += length;
  }
  if (at != body) return NeoJournalState::kIncomplete;
  image = std::move(read);
  return NeoJournalState::kComplete;
}

NeoJournalState NeoReadJournal(const FSSpec& database, NeoJournalImage& image) {
  const FSSpec spec = NeoJournalSpec(database);
  if (!FSpExists(spec)) return NeoJournalState::kNone;
  ClosingRef ref;
  FailOSErr(FSpOpenDF(&spec, fsRdPerm, &ref.fRef));
  int32_t eof = 0;
  FailOSErr(GetEOF(ref.fRef, &eof));
  std::vector<uint8_t> bytes(size_t(std::max(eof, 0)));
  int32_t count = eof;
  if (count > 0) FailOSErr(FSRead(ref.fRef, &count, bytes.data()));
  return NeoDecodeJournal(bytes, image);
}

namespace {
// Writes `bytes` as the file `spec` (replacing one there) and makes them
// durable.
void WriteDurably(const FSSpec& spec, const std::vector<uint8_t>& bytes) {
  if (FSpExists(spec)) FailOSErr(FSpDelete(&spec));
  FailOSErr(FSpCreate(&spec, 0, 0));
  ClosingRef ref;
  FailOSErr(FSpOpenDF(&spec, fsRdWrPerm, &ref.fRef));
  int32_t count = int32_t(bytes.size());
  FailOSErr(FSWrite(ref.fRef, &count, bytes.data()));
  FailOSErr(FSFlushFile(ref.fRef));
}

// The file a replacing journal is written to before it is renamed.
FSSpec NextJournalSpec(const FSSpec& database) {
  FSSpec next;
  FSMakeFSSpec(database.path + "-journal~", &next);
  return next;
}
}  // namespace

void NeoWriteJournal(const FSSpec& database, const std::vector<uint8_t>& bytes) {
  const FSSpec spec = NeoJournalSpec(database);
  WriteDurably(spec, bytes);
  FailOSErr(FSpFlushFolder(&spec));  // the journal's name is durable too
}

void NeoReplaceJournal(const FSSpec& database, const std::vector<uint8_t>& bytes) {
  const FSSpec spec = NeoJournalSpec(database);
  const FSSpec next = NextJournalSpec(database);
  try {
    WriteDurably(next, bytes);
    FailOSErr(FSpReplace(&next, &spec));
  } catch (...) {
    NeoQuietly([&] {
      if (FSpExists(next)) FailOSErr(FSpDelete(&next));
    });
    throw;
  }
  FailOSErr(FSpFlushFolder(&spec));
}

void NeoDeleteJournal(const FSSpec& database) {
  // A replacing journal a crash left half written is no journal.
  const FSSpec next = NextJournalSpec(database);
  if (FSpExists(next)) FailOSErr(FSpDelete(&next));
  const FSSpec spec = NeoJournalSpec(database);
  if (!FSpExists(spec)) return;
  FailOSErr(FSpDelete(&spec));
  // A deletion the folder forgets in a power cut would bring the journal back
  // and roll back a commit already reported done.
  FailOSErr(FSpFlushFolder(&spec));
}

void NeoRollBack(int16_t refNum, const NeoJournalImage& image) {
  FailOSErr(SetEOF(refNum, int32_t(image.fOldLength)));
  for (const NeoJournalRange& range : image.fRanges) {
    if (range.fBytes.empty()) continue;
    FailOSErr(SetFPos(refNum, fsFromStart, int32_t(range.fOffset)));
    int32_t count = int32_t(range.fBytes.size());
    FailOSErr(FSWrite(refNum, &count, range.fBytes.data()));
  }
  FailOSErr(FSFlushFile(refNum));
}

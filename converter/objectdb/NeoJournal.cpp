#include "converter/objectdb/NeoJournal.h"

#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"

#include <algorithm>
#include <random>

namespace {
constexpr uint32_t kJournalSignature = 0x4E654A32;  // 'NeJ2'
constexpr uint32_t kEarlierSignature = 0x4E656F4A;  // 'NeoJ': the form without a file state
constexpr uint32_t kSealSignature = 0x4E656F53;     // 'NeoS'
constexpr size_t kJournalHead = 16 + kNeoJournalHeaderBytes;
constexpr size_t kJournalCheck = 8;
constexpr size_t kSealBody = 8 + kNeoJournalHeaderBytes;
constexpr size_t kSealSize = kSealBody + 8;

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

uint64_t GetCheck(const uint8_t* p) { return (uint64_t(bytes::GetBE32(p)) << 32) | bytes::GetBE32(p + 4); }
void PutCheck(uint8_t* p, uint64_t check) {
  bytes::PutBE32(p, uint32_t(check >> 32));
  bytes::PutBE32(p + 4, uint32_t(check));
}

// The seal's check: over the journal's own check and the seal's fields.
uint64_t SealCheck(const uint8_t* journalCheck, const uint8_t* seal) {
  uint8_t covered[kJournalCheck + kSealBody];
  std::copy(journalCheck, journalCheck + kJournalCheck, covered);
  std::copy(seal, seal + kSealBody, covered + kJournalCheck);
  return Fnv1a(covered, sizeof covered);
}
}  // namespace

FSSpec NeoJournalSpec(const FSSpec& database) {
  FSSpec journal;
  FSMakeFSSpec(database.path + "-journal", &journal);
  return journal;
}

uint32_t NeoNewCommitMark() {
  static std::mt19937 draw{std::random_device{}()};
  for (;;) {
    const uint32_t mark = draw();
    // Never a version a file may hold (see the database header).
    const bool version = mark == uint32_t(kNeoFormat512) || mark == uint32_t(kNeoFormat768) ||
                         mark == uint32_t(kNeoFormat770) || (mark >> 16) == uint32_t(kNeoFormat769) ||
                         mark == uint32_t(kNeoFormat769) || mark == 0;
    if (!version) return mark;
  }
}

std::vector<uint8_t> NeoEncodeJournal(const NeoJournalImage& image) {
  size_t size = kJournalHead + kJournalCheck;
  for (const NeoJournalRange& range : image.fRanges) size += 8 + range.fBytes.size();
  const size_t body = size - kJournalCheck;
  if (image.fSealed) size += kSealSize;
  std::vector<uint8_t> out(size);
  uint8_t* p = out.data();
  bytes::PutBE32(p, kJournalSignature);
  bytes::PutBE32(p + 4, image.fOldLength);
  bytes::PutBE32(p + 8, uint32_t(image.fRanges.size()));
  bytes::PutBE32(p + 12, image.fCommitMark);
  std::copy(image.fBefore.begin(), image.fBefore.end(), p + 16);
  p += kJournalHead;
  for (const NeoJournalRange& range : image.fRanges) {
    bytes::PutBE32(p, range.fOffset);
    bytes::PutBE32(p + 4, uint32_t(range.fBytes.size()));
    std::copy(range.fBytes.begin(), range.fBytes.end(), p + 8);
    p += 8 + range.fBytes.size();
  }
  PutCheck(p, Fnv1a(out.data(), body));
  if (image.fSealed) {
    uint8_t* seal = p + kJournalCheck;
    bytes::PutBE32(seal, kSealSignature);
    bytes::PutBE32(seal + 4, image.fNewLength);
    std::copy(image.fAfter.begin(), image.fAfter.end(), seal + 8);
    PutCheck(seal + kSealBody, SealCheck(p, seal));
  }
  return out;
}

NeoJournalState NeoDecodeJournal(const std::vector<uint8_t>& in, NeoJournalImage& image) {
  image = NeoJournalImage{};
  if (in.size() >= 12 + kJournalCheck && bytes::GetBE32(in.data()) == kEarlierSignature &&
      GetCheck(in.data() + in.size() - kJournalCheck) == Fnv1a(in.data(), in.size() - kJournalCheck)) {
    // Whole, but it cannot say which file state it was made for.
    FailAssert(false, "journal of the earlier form");
  }
  if (in.size() < kJournalHead + kJournalCheck || bytes::GetBE32(in.data()) != kJournalSignature)
    return NeoJournalState::kIncomplete;
  const size_t limit = in.size() - kJournalCheck;  // the body ends at or before it
  NeoJournalImage read;
  read.fOldLength = bytes::GetBE32(in.data() + 4);
  const uint32_t count = bytes::GetBE32(in.data() + 8);
  read.fCommitMark = bytes::GetBE32(in.data() + 12);
  std::copy(in.begin() + 16, in.begin() + ptrdiff_t(kJournalHead), read.fBefore.begin());
  // The ranges are walked to find the check; they are taken only once it
  // matches.
  std::vector<std::pair<size_t, uint32_t>> places;  // (position of the bytes, offset)
  size_t at = kJournalHead;
  for (uint32_t i = 0; i < count; ++i) {
    if (limit - at < 8) return NeoJournalState::kIncomplete;
    const uint32_t offset = bytes::GetBE32(in.data() + at);
    const uint32_t length = bytes::GetBE32(in.data() + at + 4);
    at += 8;
    if (limit - at < length) return NeoJournalState::kIncomplete;
    places.emplace_back(at, offset);
    at += length;
  }
  if (GetCheck(in.data() + at) != Fnv1a(in.data(), at)) return NeoJournalState::kIncomplete;
  const size_t rest = in.size() - at - kJournalCheck;
  // A journal that checks out but names bytes outside the old file was
  // not written by a commit: nothing is rolled back on its word.
  if (read.fOldLength > uint32_t(INT32_MAX)) FailAssert(false, "journal range");
  for (size_t i = 0; i < places.size(); ++i) {
    const size_t from = places[i].first;
    const size_t to = i + 1 < places.size() ? places[i + 1].first - 8 : at;
    const uint32_t offset = places[i].second;
    if (uint64_t(offset) + (to - from) > read.fOldLength) FailAssert(false, "journal range");
    read.fRanges.push_back({offset, std::vector<uint8_t>(in.begin() + ptrdiff_t(from), in.begin() + ptrdiff_t(to))});
  }
  // A seal cut short or damaged: the commit never wrote its header.
  const uint8_t* seal = in.data() + at + kJournalCheck;
  if (rest == kSealSize && bytes::GetBE32(seal) == kSealSignature &&
      GetCheck(seal + kSealBody) == SealCheck(in.data() + at, seal) && bytes::GetBE32(seal + 4) <= uint32_t(INT32_MAX)) {
    read.fSealed = true;
    read.fNewLength = bytes::GetBE32(seal + 4);
    std::copy(seal + 8, seal + 8 + kNeoJournalHeaderBytes, read.fAfter.begin());
  }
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

void NeoSealJournal(const FSSpec& database, const NeoJournalImage& image) {
  const std::vector<uint8_t> bytes = NeoEncodeJournal(image);
  const FSSpec spec = NeoJournalSpec(database);
  ClosingRef ref;
  FailOSErr(FSpOpenDF(&spec, fsRdWrPerm, &ref.fRef));
  int32_t eof = 0;
  FailOSErr(GetEOF(ref.fRef, &eof));
  // The journal on disk is the same image unsealed: the seal goes after it.
  NEO_ASSERT(image.fSealed && size_t(eof) + kSealSize == bytes.size());
  FailOSErr(SetFPos(ref.fRef, fsFromStart, eof));
  int32_t count = int32_t(kSealSize);
  FailOSErr(FSWrite(ref.fRef, &count, bytes.data() + eof));
  FailOSErr(FSFlushFile(ref.fRef));
}

namespace {
// Reads `count` bytes of the file at `at`, zeros past its end.
void ReadPadded(int16_t refNum, uint32_t at, uint8_t* out, uint32_t count) {
  std::fill(out, out + count, uint8_t(0));
  int32_t eof = 0;
  FailOSErr(GetEOF(refNum, &eof));
  if (at >= uint32_t(eof)) return;
  int32_t n = int32_t(std::min<uint64_t>(count, uint32_t(eof) - at));
  FailOSErr(SetFPos(refNum, fsFromStart, int32_t(at)));
  FailOSErr(FSRead(refNum, &n, out));
}
}  // namespace

NeoHeaderBytes NeoReadHeaderBytes(int16_t refNum) {
  NeoHeaderBytes header;
  ReadPadded(refNum, 0, header.data(), kNeoJournalHeaderBytes);
  return header;
}

NeoJournalFit NeoFitJournal(const NeoJournalImage& image, int16_t refNum) {
  const NeoHeaderBytes header = NeoReadHeaderBytes(refNum);
  int32_t eof = 0;
  FailOSErr(GetEOF(refNum, &eof));
  const auto markAt = header.begin() + kNeoCommitMarkAt;
  if (std::equal(header.begin(), markAt, image.fBefore.begin()) &&
      bytes::GetBE32(header.data() + kNeoCommitMarkAt) == image.fCommitMark)
    return NeoJournalFit::kTorn;
  if (header == image.fBefore && uint32_t(eof) == image.fOldLength) {
    bool same = true;
    std::vector<uint8_t> bytes;
    for (const NeoJournalRange& range : image.fRanges) {
      bytes.resize(range.fBytes.size());
      ReadPadded(refNum, range.fOffset, bytes.data(), uint32_t(bytes.size()));
      if (bytes != range.fBytes) {
        same = false;
        break;
      }
    }
    if (same) return NeoJournalFit::kUntouched;
  }
  if (image.fSealed && header == image.fAfter) return NeoJournalFit::kWritten;
  return NeoJournalFit::kForeign;
}

void NeoWriteCommitMark(int16_t refNum, const NeoJournalImage& image) {
  int32_t eof = 0;
  FailOSErr(GetEOF(refNum, &eof));
  if (uint32_t(eof) < kNeoCommitMarkAt + 4) FailOSErr(SetEOF(refNum, int32_t(kNeoCommitMarkAt + 4)));
  uint8_t mark[4];
  bytes::PutBE32(mark, image.fCommitMark);
  FailOSErr(SetFPos(refNum, fsFromStart, int32_t(kNeoCommitMarkAt)));
  int32_t count = 4;
  FailOSErr(FSWrite(refNum, &count, mark));
  FailOSErr(FSFlushFile(refNum));
}

void NeoRollBack(int16_t refNum, const NeoJournalImage& image) {
  FailOSErr(SetEOF(refNum, int32_t(image.fOldLength)));
  for (const NeoJournalRange& range : image.fRanges) {
    if (range.fBytes.empty()) continue;
    FailOSErr(SetFPos(refNum, fsFromStart, int32_t(range.fOffset)));
    int32_t count = int32_t(range.fBytes.size());
    FailOSErr(FSWrite(refNum, &count, range.fBytes.data()));
  }
  // The old header takes the commit mark's place (the ranges need not hold
  // the header).
  const int32_t header = int32_t(std::min(image.fOldLength, kNeoJournalHeaderBytes));
  if (header > 0) {
    FailOSErr(SetFPos(refNum, fsFromStart, 0));
    int32_t count = header;
    FailOSErr(FSWrite(refNum, &count, image.fBefore.data()));
  }
  FailOSErr(FSFlushFile(refNum));
}

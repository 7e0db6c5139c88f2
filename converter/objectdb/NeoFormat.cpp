/*
 * Builds each stream format on first request and hands out that same object until
 * NeoReleaseFormats deletes it, so callers borrow the pointer and must not delete it.
 */
#include "converter/objectdb/NeoFormat.h"

CNeoFormat::CNeoFormat(int32_t signature, int32_t version, bool secondLayout, bool keepsVersions,
                       int32_t maxClassEntries, int32_t maxIndices)
    : fSignature(signature),
      fVersion(version),
      fSecondLayout(secondLayout ? 1 : 0),
      fKeepsVersions(keepsVersions ? 1 : 0),
      fMaxClassEntries(maxClassEntries),
      fMaxIndices(maxIndices) {}

int16_t CNeoFormat::compare(const CNeoFormat& other) const {
  if (fVersion == other.fVersion && fSignature == other.fSignature) return 2;
  // A higher version does not outweigh a lower signature: version 768, signature 5 against 769, 3
  // gives 6, but against 769, 5 gives 1.
  if (other.fVersion < fVersion || (other.fVersion >= fVersion && other.fSignature < fSignature)) return 6;
  return 1;
}

int16_t CNeoFormat::compareIndexes(const CNeoFormat&) const { return 2; }

namespace {
CNeoFormat* gFormat512 = nullptr;
CNeoFormat* gFormat768 = nullptr;
CNeoFormat* gFormat769 = nullptr;  // 769 and 770
CNeoFormat* gDefaultFormat = nullptr;

CNeoFormat* MakeFormat(int32_t version, int32_t signature) {
  // Cached formats differ only in version and signature; layout flags and limits are the same for
  // all.
  return new CNeoFormat(signature, version, true, true, 16, 8);
}
}  // namespace

CNeoFormat* NeoGetFormat(int32_t version, int32_t signature) {
  CNeoFormat** slot = nullptr;
  switch (version) {
    case kNeoFormat512: slot = &gFormat512; break;
    case kNeoFormat768: slot = &gFormat768; break;
    case kNeoFormat769:
    case kNeoFormat770: slot = &gFormat769; break;
    default: NEO_ASSERT(false);
  }
  // The first request fixes the object: after one for 769, a request for 770 gets fVersion 769,
  // and its signature is ignored.
  if (!*slot) *slot = MakeFormat(version, signature);
  return *slot;
}

CNeoFormat* NeoDefaultFormat() {
  if (!gDefaultFormat) gDefaultFormat = MakeFormat(kNeoFormat770, 0);
  return gDefaultFormat;
}

void NeoReleaseFormats() {
  for (CNeoFormat** slot : {&gFormat512, &gFormat768, &gFormat769, &gDefaultFormat}) {
    // Pointers handed out earlier dangle from here on; clearing the slot lets a later request
    // build a new format.
    delete *slot;
    *slot = nullptr;
  }
}

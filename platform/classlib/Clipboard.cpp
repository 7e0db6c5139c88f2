/*
 * Wraps each change of the desk scrap in a pair of notices and turns scrap errors into failures.
 * fScrapCount holds the scrap's change count as last seen, and RegainControl compares against it
 * to find changes made elsewhere.
 */
#include "platform/classlib/Clipboard.h"

#include "platform/classlib/Refusals.h"
#include "platform/classlib/base/Failure.h"
#include "platform/managers/Scrap.h"
#include "platform/toolbox/Memory.h"

TClipboardMgr* gClipboardMgr = nullptr;

void TClipboardMgr::AboutToChangeHands() { Changed(cClipboardChanging, this); }

void TClipboardMgr::ChangedHands() {
  // Taking the new count here keeps RegainControl from announcing the program's own change a
  // second time.
  fScrapCount = InfoScrap()->scrapCount;
  Changed(cClipboardChanged, this);
}

void TClipboardMgr::PutData(ResType type, const void* data, int32_t length) {
  AboutToChangeHands();
  int32_t err = ZeroScrap();
  if (err == noErr) err = PutScrap(length, type, data);
  // Sent even after an error, so dependents that heard the first notice also hear the second
  // before the failure leaves.
  ChangedHands();
  FailOSErr(OSErr(err));
}

bool TClipboardMgr::CanPaste(ResType type) { return ScrapOffers(type); }

int32_t TClipboardMgr::GetDataToPaste(ResType type, Handle h) {
  int32_t offset = 0;
  const int32_t n = GetScrap(h, type, &offset);
  if (n == noTypeErr) {
    if (const TransferRefusal why = ScrapTextRefusal(); type == FourCharCode("TEXT") && why != TransferRefusal::kNone)
      FailRefusedData(why);
    if (h) SetHandleSize(h, 0);
    return 0;
  }
  if (n < 0) RaiseFailure(OSErr(n));
  return n;
}

void TClipboardMgr::AboutToLoseControl(bool) { fScrapCount = InfoScrap()->scrapCount; }

void TClipboardMgr::RegainControl(bool checkClipboard) {
  if (!checkClipboard || InfoScrap()->scrapCount == fScrapCount) return;
  AboutToChangeHands();
  ChangedHands();
}

// The class library's clipboard manager: the program's side of the desk
// scrap (platform/managers/Scrap.h), one object made with the application
// (gClipboardMgr).
//
// Whoever changes the clipboard tells the manager before and after it
// changes hands, and the manager tells its dependents in this order:
//   1. cClipboardChanging   (AboutToChangeHands: the old contents still there)
//   2. the scrap is emptied and given the new data
//   3. cClipboardChanged    (ChangedHands: the new contents there)
// When the program regains control (RegainControl) after another program
// could have changed the clipboard and the desk scrap did change, the
// dependents hear the same two notices.
#pragma once

#include "platform/classlib/TEventHandler.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>

// Change numbers of the clipboard's notices.
constexpr ChangeID cClipboardChanging = ChangeID(FourCharCode("clp-"));
constexpr ChangeID cClipboardChanged = ChangeID(FourCharCode("clp+"));

class TClipboardMgr : public TEventHandler {
  CL_DECLARE_CLASS(TClipboardMgr, TEventHandler)

 public:
  TClipboardMgr() = default;

  // The clipboard is about to change hands, and has changed hands.
  void AboutToChangeHands();
  void ChangedHands();
  // Replaces the clipboard by `length` bytes of `type`, between the two
  // notices; a scrap error raises a failure (after the second notice).
  void PutData(ResType type, const void* data, int32_t length);

  // Whether the clipboard holds data of `type`, asked of another program
  // without its data (ScrapOffers): the Edit menu's check.
  bool CanPaste(ResType type);
  // The clipboard's data of `type` into `h` (resized); its length, 0 when
  // there is none. Another program's text that was refused whole raises
  // the failure that says why (Refusals.h); other errors raise a failure.
  int32_t GetDataToPaste(ResType type, Handle h);

  // The program is about to give the user to another program or a system
  // dialog, and has him back: when the desk scrap changed meanwhile (and
  // checkClipboard asks for it), the dependents are told.
  void AboutToLoseControl(bool convertClipboard);
  void RegainControl(bool checkClipboard);

 private:
  int16_t fScrapCount = 0;
};

extern TClipboardMgr* gClipboardMgr;

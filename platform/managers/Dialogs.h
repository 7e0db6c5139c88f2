// Dialog Manager, drawn: dialogs and alerts made from 'DLOG', 'ALRT' and
// 'DITL' resources, their items drawn in the dialog's window (controls
// through the Control Manager, texts with the parameter texts ^0 .. ^3 put
// in), and the modal loop that answers the item the user chose.
//
// Resources, big-endian:
//   'DLOG': 8 bounds, 2 window definition, 1 visible, 1 filler, 1 close
//           box, 1 filler, 4 reference, 2 'DITL' id, the title (Pascal
//           string).
//   'ALRT': 8 bounds, 2 'DITL' id, 2 stages (not read).
//   'DITL': 2 item count - 1, then per item 4 (not read), 8 bounds (local),
//           1 type (+128: disabled), 1 length, that many data bytes and a
//           pad byte when the length is odd. Controls' data is their
//           title; a 'CNTL' item's, icon's or picture's is its 2-byte id.
// A count, length or id that overruns the resource refuses it.
//
// The modal loop never waits for nobody: when its queue runs dry and no
// one outside the program can post (the offscreen display), it answers
// the dialog's cancel item.
#pragma once

#include "platform/managers/Controls.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Events.h"

#include <string>
#include <vector>

// Item types.
inline constexpr int16_t userItem = 0;
inline constexpr int16_t ctrlItem = 4;
inline constexpr int16_t btnCtrl = 0;
inline constexpr int16_t chkCtrl = 1;
inline constexpr int16_t radCtrl = 2;
inline constexpr int16_t resCtrl = 3;
inline constexpr int16_t statText = 8;
inline constexpr int16_t editText = 16;
inline constexpr int16_t iconItem = 32;
inline constexpr int16_t picItem = 64;
inline constexpr int16_t itemDisable = 128;

struct DialogRecord;
using DialogPtr = DialogRecord*;
using DialogRef = DialogRecord*;
// A user item's drawing procedure.
using UserItemProcPtr = void (*)(DialogPtr dialog, int16_t item);
// A modal filter: sees every event first; answering true ends the loop
// with *itemHit.
using ModalFilterProcPtr = bool (*)(DialogPtr dialog, EventRecord* event, int16_t* itemHit);

struct DialogItem {
  int16_t type = userItem;  // with itemDisable when disabled
  Rect rect;                // local
  std::string text;         // texts and control titles, Mac Roman
  int16_t resourceID = 0;   // 'CNTL', icon or picture
  ControlHandle control = nullptr;
  UserItemProcPtr proc = nullptr;
};

struct DialogRecord : WindowRecord {
  std::vector<DialogItem> items;
  int16_t defaultItem = 1;
  int16_t cancelItem = 0;  // 0: item 2 when there is one, else item 1
};

// 'DLOG' `dialogID` with its items; null when a resource is missing or
// damaged. `storage`: as NewWindow's.
DialogPtr GetNewDialog(int16_t dialogID, void* storage, WindowPtr behind);
// A dialog of the items of 'DITL' bytes; null when they are damaged.
DialogPtr NewDialogFromItems(void* storage, const Rect* bounds, ConstStr255Param title, bool visible,
                             int16_t procID, WindowPtr behind, bool goAwayFlag, int32_t refCon,
                             const std::vector<uint8_t>& itemList);
void CloseDialog(DialogPtr dialog);
void DisposeDialog(DialogPtr dialog);
// The dialog of a window, or null when it is no dialog.
DialogPtr GetDialogFromWindow(WindowPtr window);

int16_t CountDITL(DialogPtr dialog);
// An item's type, its control (null for other items) and its rectangle.
void GetDialogItem(DialogPtr dialog, int16_t item, int16_t* type, ControlHandle* control, Rect* box);
void SetDialogItemProc(DialogPtr dialog, int16_t item, UserItemProcPtr proc);
void GetDialogItemText(DialogPtr dialog, int16_t item, Str255 text);
void SetDialogItemText(DialogPtr dialog, int16_t item, ConstStr255Param text);
void SetDialogDefaultItem(DialogPtr dialog, int16_t item);
void SetDialogCancelItem(DialogPtr dialog, int16_t item);
int16_t GetDialogCancelItem(DialogPtr dialog);
// The item (1-based) under a local point; 0 for none.
int16_t FindDialogItem(DialogPtr dialog, Point where);
void DrawDialog(DialogPtr dialog);

// Runs the front dialog modally until an item is chosen: a click released
// in an enabled item, Return or Enter for the default item, Escape or
// command-period for the cancel item, or the filter's answer. Updates of
// the dialog are drawn; other windows' updates the filter does not take
// are let go (their pixels are kept).
void ModalDialog(ModalFilterProcPtr filter, int16_t* itemHit);

// The application's filter of alerts (none by default): the drawn alerts
// run their modal loop with it.
void SetAlertFilter(ModalFilterProcPtr filter);

// The plain message shown for an alert whose 'ALRT' or 'DITL' is missing
// or damaged: item 1 an OK button, item 2 the alert's non-empty parameter
// texts in order (or, with none, a line naming the alert), in a window of
// kPlainMessageBounds.
inline constexpr Rect kPlainMessageBounds{180, 318, 300, 698};
inline constexpr Rect kPlainMessageOK{86, 290, 106, 360};
inline constexpr Rect kPlainMessageText{14, 20, 76, 360};
std::vector<uint8_t> PlainMessageItems(int16_t alertID, const std::string (&params)[4]);

// Alerts drawn from 'ALRT' and 'DITL' and run modally: what a display with
// a person at it shows in place of recording the alerts; an alert the
// resources do not hold shows as the plain message above. A beep rings the
// display's bell.
class DrawnAlertPresenter : public AlertPresenter {
 public:
  int16_t PresentAlert(int16_t alertID, const std::string (&params)[4]) override;
  void Beep(int16_t duration) override;
  void PresentHelpTopic(int32_t topic) override;
};
// The start-up of the drawn managers: alerts are drawn when a person can
// answer them (an interactive display); otherwise they stay recorded.
void StartDrawnManagers();

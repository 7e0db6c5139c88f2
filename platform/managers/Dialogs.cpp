#include "platform/managers/Dialogs.h"

#include "platform/display/Display.h"
#include "platform/managers/ManagerInternals.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/Time.h"

#include <algorithm>
#include <new>

namespace {

using namespace mgr;

constexpr uint8_t kReturn = 13, kEnter = 3, kEscape = 27;
// How long the modal loop waits for a person before it looks again (a
// dialog's idle time: its caret); an alert, which has none, looks again
// once a second only, so that the program rests while it waits.
constexpr uint32_t kModalWaitTicks = 6;
constexpr uint32_t kAlertWaitTicks = 60;

std::vector<uint8_t> ResourceBytes(const char (&type)[5], int16_t id) {
  Handle h = GetResource(FourCharCode(type), id);
  if (!h || !*h) return {};
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

// The items of 'DITL' bytes; false when they are damaged.
bool ReadItems(const std::vector<uint8_t>& bytes, std::vector<DialogItem>* items) {
  qdraw::DataReader r(bytes.data(), bytes.size());
  const int32_t count = int32_t(r.s16()) + 1;
  if (!r.ok() || count < 0 || !r.has(size_t(count) * 14)) return false;
  for (int32_t i = 0; i < count; ++i) {
    DialogItem item;
    r.skip(4);
    item.rect = r.rect();
    item.type = r.u8();
    const uint8_t length = r.u8();
    const int16_t kind = int16_t(item.type & ~itemDisable);
    if (kind == ctrlItem + resCtrl || kind == iconItem || kind == picItem) {
      if (length != 2) return false;
      item.resourceID = r.s16();
    } else {
      item.text = ReadText(r, length);
    }
    if (length & 1) r.skip(1);
    if (!r.ok()) return false;
    items->push_back(std::move(item));
  }
  return r.ok();
}

// Puts the parameter texts in for ^0 .. ^3.
std::string WithParams(const std::string& text) {
  return ::WithParams(text, {GetParamText(0), GetParamText(1), GetParamText(2), GetParamText(3)});
}

// Makes the controls of the dialog's control items.
bool MakeControls(DialogPtr d) {
  for (DialogItem& item : d->items) {
    const int16_t kind = int16_t(item.type & ~itemDisable);
    if (kind < ctrlItem || kind > ctrlItem + resCtrl) continue;
    if (kind == ctrlItem + resCtrl) {
      item.control = GetNewControl(item.resourceID, d);
      if (!item.control) return false;
      MoveControl(item.control, item.rect.left, item.rect.top);
    } else {
      const std::string title = std::string(1, char(std::min<size_t>(item.text.size(), 255))) + item.text;
      const int16_t proc = kind == ctrlItem + btnCtrl ? pushButProc : kind == ctrlItem + chkCtrl ? checkBoxProc
                                                                                                   : radioButProc;
      item.control = NewControl(d, &item.rect, reinterpret_cast<ConstStr255Param>(title.data()), true, 0, 0, 1,
                                proc, 0);
      if (!item.control) return false;
    }
  }
  return true;
}

DialogItem* ItemOf(DialogPtr d, int16_t item) {
  if (!d || item < 1 || size_t(item) > d->items.size()) return nullptr;
  return &d->items[size_t(item) - 1];
}

void DrawItem(DialogPtr d, int16_t index) {
  DialogItem& item = d->items[size_t(index) - 1];
  const int16_t kind = int16_t(item.type & ~itemDisable);
  if (item.control) {
    Draw1Control(item.control);
    if (index == d->defaultItem && (item.control->procID & ~useWFont) == pushButProc) {
      // The default button's heavier outline.
      Rect outline = item.rect;
      InsetRect(&outline, -3, -3);
      PenSize(2, 2);
      RGBForeColor(&kBlack);
      FrameRect(&outline);
      PenNormal();
    }
    return;
  }
  switch (kind) {
    case statText:
    case editText: {
      if (kind == editText) {
        Fill(item.rect, kWhite);
        Rect frame = item.rect;
        InsetRect(&frame, -3, -3);
        Edge(frame, false);
      }
      const std::string text = kind == statText ? WithParams(item.text) : item.text;
      TextFont(systemFont);
      TextSize(12);
      RGBForeColor(&kBlack);
      FontInfo info;
      GetFontInfo(&info);
      // Line by line: a return breaks, and so does the item's right edge.
      int16_t v = int16_t(item.rect.top + info.ascent);
      for (const TextLine& line : WrapText(text, int16_t(item.rect.right - item.rect.left))) {
        if (v - info.ascent >= item.rect.bottom) break;
        MoveTo(item.rect.left, v);
        DrawText(text.data() + line.start, 0, int16_t(line.length));
        v = int16_t(v + info.ascent + info.descent + info.leading);
      }
      break;
    }
    case iconItem:
      if (CIconHandle icon = GetCIcon(item.resourceID)) {
        PlotCIcon(&item.rect, icon);
        DisposeCIcon(icon);
      } else if (IconSuiteRef suite = nullptr; GetIconSuite(&suite, item.resourceID, 0xFFFFFFFF) == noErr && suite) {
        PlotIconSuite(&item.rect, 0, 0, suite);
        DisposeIconSuite(suite, true);
      }
      break;
    case userItem:
      if (item.proc) item.proc(d, index);
      break;
    default: break;
  }
}

// The dialog runs out of chances to be answered: its cancel item.
int16_t CancelOf(DialogPtr d) { return GetDialogCancelItem(d); }

// Handles one event for the dialog; answers the item it chose, 0 for none.
int16_t HandleEvent(DialogPtr d, const EventRecord& e) {
  switch (e.what) {
    case mouseDown: {
      WindowPtr hit = nullptr;
      if (FindWindow(e.where, &hit) != inContent || hit != d) return 0;
      GrafPtr saved;
      GetPort(&saved);
      SetPort(d);
      Point local = e.where;
      GlobalToLocal(&local);
      SetPort(saved);
      const int16_t index = FindDialogItem(d, local);
      DialogItem* item = ItemOf(d, index);
      if (!item || (item->type & itemDisable)) return 0;
      if (item->control) return TrackControl(item->control, local, OwnActionProc()) ? index : 0;
      return index;
    }
    case keyDown:
    case autoKey: {
      const uint8_t ch = uint8_t(e.message & charCodeMask);
      if (ch == kReturn || ch == kEnter) return d->defaultItem;
      if (ch == kEscape || (ch == '.' && (e.modifiers & cmdKey))) return CancelOf(d);
      return 0;
    }
    case updateEvt: {
      WindowPtr w = WindowFromEventMessage(e.message);
      BeginUpdate(w);
      if (w == d) DrawDialog(d);
      EndUpdate(w);
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

namespace {

DialogPtr NewDialogOfItems(void* storage, const Rect* bounds, ConstStr255Param title, bool visible, int16_t procID,
                           WindowPtr behind, bool goAwayFlag, int32_t refCon, std::vector<DialogItem> items) {
  DialogPtr d = storage ? new (storage) DialogRecord : new (std::nothrow) DialogRecord;
  if (!d) return nullptr;
  d->ownsStorage = storage == nullptr;
  d->items = std::move(items);
  d->windowKind = dialogKind;
  // Made hidden, then shown with its controls.
  if (!SetUpWindow(d, bounds, title, false, procID, behind, goAwayFlag, refCon)) return nullptr;
  if (!MakeControls(d)) {
    CloseDialog(d);
    return nullptr;
  }
  if (visible) ShowWindow(d);
  return d;
}

}  // namespace

DialogPtr NewDialogFromItems(void* storage, const Rect* bounds, ConstStr255Param title, bool visible,
                             int16_t procID, WindowPtr behind, bool goAwayFlag, int32_t refCon,
                             const std::vector<uint8_t>& itemList) {
  std::vector<DialogItem> items;
  if (!ReadItems(itemList, &items)) return nullptr;
  return NewDialogOfItems(storage, bounds, title, visible, procID, behind, goAwayFlag, refCon, std::move(items));
}

DialogPtr GetNewDialog(int16_t dialogID, void* storage, WindowPtr behind) {
  const std::vector<uint8_t> bytes = ResourceBytes("DLOG", dialogID);
  qdraw::DataReader r(bytes.data(), bytes.size());
  const Rect bounds = r.rect();
  const int16_t procID = r.s16();
  const bool visible = r.u8() != 0;
  r.skip(1);
  const bool goAway = r.u8() != 0;
  r.skip(1);
  const int32_t refCon = int32_t(r.u32());
  const int16_t itemsID = r.s16();
  const std::string title = ReadPascal(r);
  if (bytes.empty() || !r.ok()) return nullptr;
  const std::string pascal = std::string(1, char(title.size())) + title;
  return NewDialogFromItems(storage, &bounds, reinterpret_cast<ConstStr255Param>(pascal.data()), visible, procID,
                            behind, goAway, refCon, ResourceBytes("DITL", itemsID));
}

void CloseDialog(DialogPtr dialog) { CloseWindow(dialog); }
void DisposeDialog(DialogPtr dialog) { CloseWindow(dialog); }

DialogPtr GetDialogFromWindow(WindowPtr window) {
  return window && window->windowKind == dialogKind ? static_cast<DialogPtr>(window) : nullptr;
}

int16_t CountDITL(DialogPtr dialog) { return dialog ? int16_t(dialog->items.size()) : 0; }

void GetDialogItem(DialogPtr dialog, int16_t item, int16_t* type, ControlHandle* control, Rect* box) {
  const DialogItem* i = ItemOf(dialog, item);
  if (type) *type = i ? i->type : 0;
  if (control) *control = i ? i->control : nullptr;
  if (box) *box = i ? i->rect : Rect{};
}

void SetDialogItemProc(DialogPtr dialog, int16_t item, UserItemProcPtr proc) {
  if (DialogItem* i = ItemOf(dialog, item)) i->proc = proc;
}

void GetDialogItemText(DialogPtr dialog, int16_t item, Str255 text) {
  const DialogItem* i = ItemOf(dialog, item);
  const std::string s = i ? i->text : std::string();
  const size_t n = std::min<size_t>(s.size(), 255);
  text[0] = uint8_t(n);
  std::copy(s.begin(), s.begin() + long(n), text + 1);
}

void SetDialogItemText(DialogPtr dialog, int16_t item, ConstStr255Param text) {
  DialogItem* i = ItemOf(dialog, item);
  if (!i) return;
  i->text = text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
  GrafPtr saved;
  GetPort(&saved);
  SetPort(dialog);
  Fill(i->rect, kWhite);
  DrawItem(dialog, item);
  SetPort(saved);
}

void SetDialogDefaultItem(DialogPtr dialog, int16_t item) {
  if (dialog) dialog->defaultItem = item;
}

void SetDialogCancelItem(DialogPtr dialog, int16_t item) {
  if (dialog) dialog->cancelItem = item;
}

int16_t GetDialogCancelItem(DialogPtr dialog) {
  if (!dialog) return 0;
  if (dialog->cancelItem) return dialog->cancelItem;
  return dialog->items.size() >= 2 ? 2 : 1;
}

int16_t FindDialogItem(DialogPtr dialog, Point where) {
  if (!dialog) return 0;
  for (size_t i = 0; i < dialog->items.size(); ++i) {
    if (PtInRect(where, &dialog->items[i].rect)) return int16_t(i + 1);
  }
  return 0;
}

void DrawDialog(DialogPtr dialog) {
  if (!dialog) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPort(dialog);
  PenNormal();
  Fill(dialog->portRect, kFace);
  for (size_t i = 1; i <= dialog->items.size(); ++i) DrawItem(dialog, int16_t(i));
  SetPort(saved);
}

namespace {

// ModalDialog, looking again every `waitTicks` while nothing comes.
void RunModalDialog(ModalFilterProcPtr filter, int16_t* itemHit, uint32_t waitTicks) {
  DialogPtr d = GetDialogFromWindow(FrontWindow());
  *itemHit = 0;
  if (!d) return;
  // A key or a click given while the program waited on another program
  // (a paste's or a drop's transfer) that this dialog ends was given
  // without seeing it: it answers nothing here. Set aside before the
  // dialog first shows, so that it never shows with one of them waiting
  // to answer it; what is given after the wait is taken, as is everything
  // given once the program read its input.
  struct Over {
    ~Over() { ForgetWaitOnOtherProgram(); }
  } forget;
  SetAsideInputGivenUnseen();
  for (;;) {
    PresentNow();
    EventRecord e;
    if (!GetNextEvent(everyEvent, &e)) {
      // Nothing waits: with nobody outside to post, nothing ever will.
      if (!InputIsInteractive()) {
        if (!filter || !filter(d, &e, itemHit)) *itemHit = CancelOf(d);
        return;
      }
      WaitForInput(waitTicks);
    }
    if (filter && filter(d, &e, itemHit)) return;
    if (const int16_t item = HandleEvent(d, e)) {
      *itemHit = item;
      return;
    }
  }
}

}  // namespace

void ModalDialog(ModalFilterProcPtr filter, int16_t* itemHit) { RunModalDialog(filter, itemHit, kModalWaitTicks); }

namespace {

ModalFilterProcPtr gAlertFilter = nullptr;

}  // namespace

void SetAlertFilter(ModalFilterProcPtr filter) { gAlertFilter = filter; }

namespace {

void PutItem(std::vector<uint8_t>& out, const Rect& r, uint8_t type, const std::string& text) {
  out.insert(out.end(), 4, 0);
  for (int16_t v : {r.top, r.left, r.bottom, r.right}) {
    out.push_back(uint8_t(uint16_t(v) >> 8));
    out.push_back(uint8_t(v));
  }
  out.push_back(type);
  out.push_back(uint8_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  if (text.size() & 1) out.push_back(0);
}

}  // namespace

std::vector<uint8_t> PlainMessageItems(int16_t alertID, const std::string (&params)[4]) {
  // The parameter texts that say something, as ^0 .. ^3 for the drawing
  // to put in (so a caret inside a text shows as it stands).
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (params[i].empty()) continue;
    if (!text.empty()) text += ' ';
    text += '^';
    text += char('0' + i);
  }
  if (text.empty()) text = "The program has message " + std::to_string(alertID) + " for you, but its text is missing.";
  std::vector<uint8_t> out(2, 0);
  out[1] = 1;  // two items
  PutItem(out, kPlainMessageOK, ctrlItem + btnCtrl, "OK");
  PutItem(out, kPlainMessageText, statText, text);
  return out;
}

namespace {

// The alert's static texts hold their lines whole (the parameter texts put
// in, wrapped at the words within each text's width): a text of more lines
// than its place grows by as many, the items below it move down as far and
// the window grows with them, rising where it would pass the screen's
// bottom. Only a text taller than the screen is cut, at the screen's
// bottom.
void FitAlertTexts(std::vector<DialogItem>& items, Rect& bounds) {
  // Measured in a port of its own, in the font the texts are drawn in.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  GWorldPtr scratch = nullptr;
  const Rect one{0, 0, 1, 1};
  if (NewGWorld(&scratch, 32, &one, nullptr, nullptr, 0) != noErr) return;
  SetPort(scratch);
  TextFont(systemFont);
  TextSize(12);
  FontInfo info;
  GetFontInfo(&info);
  const int32_t line = info.ascent + info.descent + info.leading;
  // The window may grow down to the screen's bottom, and rise up to the
  // menu bar's bottom and a margin.
  const Rect screen = GetScreenBounds();
  const int32_t highest = screen.top + kMenuBarHeight + 8;
  int32_t room = std::max<int32_t>(0, (screen.bottom - highest) - (bounds.bottom - bounds.top));
  for (DialogItem& item : items) {
    if ((item.type & ~itemDisable) != statText || room == 0) continue;
    const size_t lines = WrapText(WithParams(item.text), int16_t(item.rect.right - item.rect.left)).size();
    const int32_t grow = std::min<int32_t>(room, int32_t(lines) * line - (item.rect.bottom - item.rect.top));
    if (grow <= 0) continue;
    for (DialogItem& below : items) {
      if (&below != &item && below.rect.top >= item.rect.bottom) OffsetRect(&below.rect, 0, int16_t(grow));
    }
    item.rect.bottom = int16_t(item.rect.bottom + grow);
    bounds.bottom = int16_t(bounds.bottom + grow);
    room -= grow;
  }
  SetPort(saved);
  DisposeGWorld(scratch);
  if (bounds.bottom > screen.bottom) {
    const int16_t rise = int16_t(std::min<int32_t>(bounds.bottom - screen.bottom, bounds.top - highest));
    if (rise > 0) OffsetRect(&bounds, 0, int16_t(-rise));
  }
}

// The alert's dialog, its texts fitted: null when its items are damaged.
DialogPtr NewAlertDialog(const Rect& given, const std::vector<uint8_t>& itemList) {
  std::vector<DialogItem> items;
  if (!ReadItems(itemList, &items)) return nullptr;
  Rect bounds = given;
  FitAlertTexts(items, bounds);
  return NewDialogOfItems(nullptr, &bounds, nullptr, true, dBoxProc, InFront(), false, 0, std::move(items));
}

}  // namespace

int16_t DrawnAlertPresenter::PresentAlert(int16_t alertID, const std::string (&params)[4]) {
  const std::vector<uint8_t> bytes = ResourceBytes("ALRT", alertID);
  qdraw::DataReader r(bytes.data(), bytes.size());
  const Rect bounds = r.rect();
  const int16_t itemsID = r.s16();
  DialogPtr d = nullptr;
  if (!bytes.empty() && r.ok()) d = NewAlertDialog(bounds, ResourceBytes("DITL", itemsID));
  // An alert the resources lack, or hold damaged, still says what it has to
  // say: a plain message with the parameter texts and an OK button.
  if (!d) {
    d = NewAlertDialog(kPlainMessageBounds, PlainMessageItems(alertID, params));
    SetDialogCancelItem(d, 1);
  }
  if (!d) return 1;
  int16_t item = 0;
  {
    // The alert's loop gives no wait source a turn: what arrives for them
    // (a call on the bus) waits for the program's loop, after the answer.
    WaitSourcesSetAside aside;
    RunModalDialog(gAlertFilter, &item, kAlertWaitTicks);
  }
  DisposeDialog(d);
  return item;
}

// The beep rings the display's bell, whose length is the display's own
// setting.
void DrawnAlertPresenter::Beep(int16_t) {
  if (DisplayBackEnd* display = CurrentDisplay()) display->RingBell();
}

// The program has no help viewer: a help topic is let go without a trace on
// the screen.
void DrawnAlertPresenter::PresentHelpTopic(int32_t) {}

void StartDrawnManagers() {
  static DrawnAlertPresenter presenter;
  if (InputIsInteractive()) SetAlertPresenter(&presenter);
}

#include "platform/managers/Scrap.h"

#include "platform/display/Display.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Seams.h"

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr ResType kText = FourCharCode("TEXT");
constexpr ResType kPict = FourCharCode("PICT");

struct Item {
  ResType type;
  std::vector<uint8_t> bytes;
};

struct ScrapState {
  std::vector<Item> items;
  ScrapStuff info;
  // Whether the program owns the scrap (ZeroScrap since it last changed
  // hands).
  bool owned = false;
  // The display's clipboard as the scrap last followed it: which display
  // (its install) and its change count.
  uint32_t install = 0;
  uint32_t changes = 0;
  // Another program's clipboard, since it changed hands: whether its data
  // are still to be read, what it offers (asked once), and why its text
  // was refused whole when it was read.
  bool unread = false;
  std::optional<ClipboardKinds> offered;
  TransferRefusal refused = TransferRefusal::kNone;
};

ScrapState& State() {
  static ScrapState s;
  return s;
}

// Seam: an empty scrap that the program does not own.
const SeamReset kScrapSeam(kManagerSeams, [] { State() = ScrapState{}; });

int32_t ItemBytes(const Item& item) { return 8 + int32_t((item.bytes.size() + 1) & ~size_t(1)); }

void Recount() {
  ScrapState& s = State();
  s.info.scrapSize = 0;
  for (const Item& item : s.items) s.info.scrapSize += ItemBytes(item);
}

// Whether `type` is one the display's clipboard carries.
bool OnDisplay(ResType type) { return type == kText || type == kPict; }

// Follows the display's clipboard: when it changed hands since the scrap
// last looked (another program copied, or another display came), the
// scrap holds another program's clipboard from then on, its count moved;
// its data are read when `read` asks for them, once for each change.
void FollowDisplay(bool read) {
  DisplayBackEnd* display = CurrentDisplay();
  if (!display) return;
  ScrapState& s = State();
  const uint32_t install = DisplayInstallCount(), changes = display->ClipboardChangeCount();
  if (install != s.install || changes != s.changes) {
    s.install = install;
    s.changes = changes;
    s.items.clear();
    s.owned = false;
    s.unread = true;
    s.offered.reset();
    s.refused = TransferRefusal::kNone;
    ++s.info.scrapCount;
    Recount();
  }
  if (!read || !s.unread) return;
  ClipboardContents now = display->GetClipboard();
  std::vector<Item> items;
  if (!now.text.empty()) items.push_back({kText, std::vector<uint8_t>(now.text.begin(), now.text.end())});
  if (!now.picture.empty()) items.push_back({kPict, std::move(now.picture)});
  // Read once for each change, but for a text refused for want of memory
  // (or the scrap's copy of what was read, refused the same way): the next
  // paste asks for it again.
  s.unread = now.refused == TransferRefusal::kNoMemory;
  s.items = std::move(items);
  s.refused = now.refused;
  Recount();
}

void ShowOnDisplay() {
  ScrapState& s = State();
  ClipboardContents c;
  bool hasText = false, hasPict = false;
  for (const Item& item : s.items) {
    if (item.type == kText && !hasText) {
      c.text.assign(item.bytes.begin(), item.bytes.end());
      hasText = true;
    } else if (item.type == kPict && !hasPict) {
      c.picture = item.bytes;
      hasPict = true;
    }
  }
  DisplayBackEnd* display = CurrentDisplay();
  if (!display) return;
  display->SetClipboard(c);
  // The change is the program's own: the scrap stays its.
  s.install = DisplayInstallCount();
  s.changes = display->ClipboardChangeCount();
  s.unread = false;
  s.offered.reset();
  s.refused = TransferRefusal::kNone;
}

}  // namespace

int32_t ZeroScrap() {
  ScrapState& s = State();
  s.items.clear();
  s.owned = true;
  ++s.info.scrapCount;
  Recount();
  ShowOnDisplay();
  return noErr;
}

int32_t PutScrap(int32_t length, ResType type, const void* source) {
  if (length < 0 || (length > 0 && !source)) return paramErr;
  FollowDisplay(false);
  ScrapState& s = State();
  if (!s.owned) return noScrapErr;
  const auto* p = static_cast<const uint8_t*>(source);
  s.items.push_back({type, std::vector<uint8_t>(p, p + length)});
  Recount();
  if (OnDisplay(type)) ShowOnDisplay();
  return noErr;
}

int32_t GetScrap(Handle hDest, ResType type, int32_t* offset) {
  FollowDisplay(OnDisplay(type));
  int32_t at = 0;
  for (const Item& item : State().items) {
    if (item.type == type) {
      if (offset) *offset = at + 8;
      const auto length = int32_t(item.bytes.size());
      if (hDest) {
        SetHandleSize(hDest, length);
        if (MemError() != noErr) return MemError();
        if (length) std::memcpy(*hDest, item.bytes.data(), size_t(length));
      }
      return length;
    }
    at += ItemBytes(item);
  }
  return noTypeErr;
}

bool ScrapOffers(ResType type) {
  FollowDisplay(false);
  ScrapState& s = State();
  DisplayBackEnd* display = CurrentDisplay();
  if (display && s.unread && OnDisplay(type)) {
    if (!s.offered) s.offered = display->PeekClipboard();
    return type == kText ? s.offered->text : s.offered->picture;
  }
  if (type == kText && s.refused != TransferRefusal::kNone) return true;
  for (const Item& item : s.items)
    if (item.type == type) return true;
  return false;
}

// The scrap's own knowledge, not the display's now: the owner whose text
// was refused may have gone with the transfer's end, a change of hands
// that would forget the refusal before the paste could say it.
TransferRefusal ScrapTextRefusal() { return State().refused; }

int32_t LoadScrap() { return noErr; }
int32_t UnloadScrap() { return noErr; }

PScrapStuff InfoScrap() {
  FollowDisplay(false);
  return &State().info;
}

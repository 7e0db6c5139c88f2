#include "platform/managers/Scrap.h"

#include "platform/display/Display.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Seams.h"

#include <cstring>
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
  // hands), and what it last handed to the display.
  bool owned = false;
  ClipboardContents shown;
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

// Takes another program's clipboard when the display's differs from what
// this program handed it.
void FollowDisplay() {
  DisplayBackEnd* display = CurrentDisplay();
  if (!display) return;
  ScrapState& s = State();
  ClipboardContents now = display->GetClipboard();
  if (now == s.shown) return;
  s.items.clear();
  if (!now.text.empty()) s.items.push_back({kText, std::vector<uint8_t>(now.text.begin(), now.text.end())});
  if (!now.picture.empty()) s.items.push_back({kPict, now.picture});
  s.shown = std::move(now);
  s.owned = false;
  ++s.info.scrapCount;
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
  s.shown = c;
  if (DisplayBackEnd* display = CurrentDisplay()) display->SetClipboard(c);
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
  FollowDisplay();
  ScrapState& s = State();
  if (!s.owned) return noScrapErr;
  const auto* p = static_cast<const uint8_t*>(source);
  s.items.push_back({type, std::vector<uint8_t>(p, p + length)});
  Recount();
  if (type == kText || type == kPict) ShowOnDisplay();
  return noErr;
}

int32_t GetScrap(Handle hDest, ResType type, int32_t* offset) {
  FollowDisplay();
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

int32_t LoadScrap() { return noErr; }
int32_t UnloadScrap() { return noErr; }

PScrapStuff InfoScrap() {
  FollowDisplay();
  return &State().info;
}

// Scrap Manager: the desk scrap, the program's clipboard of typed data.
//
// The scrap is a list of items, each a type and its bytes, in the order
// put. 'TEXT' (Mac Roman) and 'PICT' items are also the display back end's
// clipboard, which other programs see: putting one hands it to the
// display, and when another program has changed the display's clipboard
// since, the scrap takes that text and picture as its only items and its
// count goes up (the count tells callers that the scrap changed hands).
// Other types stay inside the program.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>

enum : OSErr { noScrapErr = -100, noTypeErr = -102 };

struct ScrapStuff {
  int32_t scrapSize = 0;  // bytes of the scrap in its classic layout (below)
  int16_t scrapCount = 0;  // changes whenever the scrap is emptied or replaced
  int16_t scrapState = 1;  // in memory
};
using PScrapStuff = ScrapStuff*;

// Empties the scrap (and the display's clipboard) and changes its count.
int32_t ZeroScrap();
// Appends an item of `length` bytes. noScrapErr when the scrap was not
// emptied since the program started or since another program changed it;
// paramErr for a negative length.
int32_t PutScrap(int32_t length, ResType type, const void* source);
// The first item of `type`: its length (its bytes into hDest, resized, when
// hDest is not null), and in *offset where it lies in the classic layout:
// each item as its type (4 bytes), its length (4) and its bytes padded to
// an even length. noTypeErr (negative) when there is none.
int32_t GetScrap(Handle hDest, ResType type, int32_t* offset);
// The scrap stays in memory: both answer noErr.
int32_t LoadScrap();
int32_t UnloadScrap();
PScrapStuff InfoScrap();

// Scrap Manager: the desk scrap, the program's clipboard of typed data.
//
// The scrap is a list of items, each a type and its bytes, in the order
// put. 'TEXT' (Mac Roman) and 'PICT' items are also the display back end's
// clipboard, which other programs see: putting one hands it to the
// display, and when the display's clipboard has changed hands since (its
// change count moved: another program copied), the scrap's count goes up
// (the count tells callers that the scrap changed hands) and it takes that
// text and picture as its only items, read from the display once, when an
// item of theirs is first asked for. Other types stay inside the program.
#pragma once

#include "platform/display/Display.h"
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
// an even length. noTypeErr (negative) when there is none (another
// program's text that was refused whole among them: ScrapTextRefusal).
int32_t GetScrap(Handle hDest, ResType type, int32_t* offset);
// Whether the scrap holds an item of `type`: the check of an Edit menu,
// made at every key. Another program's clipboard not read yet is asked
// which kinds it holds (once for each change of hands), never for its
// data; its text that was refused whole counts, so that a paste of it
// says why.
bool ScrapOffers(ResType type);
// Why another program's text, as the scrap last read it, was refused
// whole; kNone when it was not. Asked after a GetScrap that found no text,
// it tells why that read found none, even when the clipboard has changed
// hands since (the owner went away with the transfer's end).
TransferRefusal ScrapTextRefusal();
// The scrap stays in memory: both answer noErr.
int32_t LoadScrap();
int32_t UnloadScrap();
// Its count and size; the size counts another program's items once read.
PScrapStuff InfoScrap();

// CNeoPersistMA: the persistent base that stored classes derive from; adds
// what the class library's object framework expects of an object (cloning,
// the clipboard record of an object).
#pragma once

#include "converter/objectdb/NeoPersist.h"

#include <cstdint>

// The desk scrap as the engine reads it: the length of the first item of
// `type` with its bytes put into hDest (resized), or a negative error when
// the scrap holds none (the Scrap Manager's GetScrap). The program's
// start-up installs the drawn Scrap Manager's; without one the scrap holds
// nothing.
using NeoGetScrapProc = int32_t (*)(Handle hDest, ResType type, int32_t* offset);
void SetNeoGetScrapProc(NeoGetScrapProc proc);

class CNeoPersistMA : public CNeoPersist {
  CL_DECLARE_CLASS(CNeoPersistMA, CNeoPersist)

 public:
  CNeoPersistMA() = default;
  CNeoPersistMA(const CNeoPersistMA&) = default;
  CNeoPersistMA& operator=(const CNeoPersistMA&) = default;

  // A shallow copy made fresh: no ID, no mark, no parent, one reference,
  // clean and not busy.
  TObject* Clone() const override;
  // Through the class library's streams: the object's record (readObject /
  // writeObject) on a CNeoStreamMA attached to the stream at hand.
  void ReadFromStream(TStream& stream) override;
  void WriteToStream(TStream& stream) const override;

  // The clipboard record of an object: 6 bytes, the ID and the flags word
  // in this platform's memory order. Records of several objects follow one
  // another in one handle.
  //
  // With `handle` nil the desk scrap's data of scrapType is read (through
  // the installed NeoGetScrapProc) into a new handle from offset 0; when
  // the scrap holds none, the handle is freed and stays nil and the object
  // is unchanged. Then the record at `offset` is taken (the record must lie
  // inside the handle) and offset grows by 6.
  virtual void readScrap(OSType scrapType, Handle& handle, int32_t& offset);
  // Appends this object's record at offset (growing the handle to offset +
  // extra + 6, or making one of extra + 6 bytes with offset 0); answers the
  // new offset.
  virtual int32_t writeScrap(Handle& handle, int32_t& offset, int32_t extra);
};

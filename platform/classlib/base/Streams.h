// Streams of the class library: a position over a run of bytes, with typed
// values written and read big-endian.
//
//   value     bytes
//   Integer   2, signed
//   Long      4, signed
//   Byte      1
//   Boolean   1: 1 for true, 0 for false; any non-zero byte reads as true
//   OSType    4
//   String    a length byte n, then n bytes (a Pascal string)
//
// Every operation raises a Failure: eofErr (-39) when fewer bytes remain
// than asked for, paramErr (-50) for a negative count or a stored string
// longer than the caller allows, posErr (-40) for a negative position.
#pragma once

#include "platform/classlib/base/TFile.h"
#include "platform/classlib/base/TObject.h"
#include "platform/toolbox/MacTypes.h"

class TStream : public TObject {
  CL_DECLARE_CLASS(TStream, TObject)

 public:
  // Reads exactly `count` bytes; a short read moves the position to the end
  // and raises eofErr.
  virtual void ReadBytes(void* buffer, int32_t count) = 0;
  virtual void WriteBytes(const void* buffer, int32_t count) = 0;

  virtual int32_t GetPosition() = 0;
  // Past the end: the position becomes the end and eofErr is raised.
  virtual void SetPosition(int32_t position) = 0;
  virtual int32_t GetSize() = 0;
  // The position never stays past a new, smaller size.
  virtual void SetSize(int32_t size) = 0;

  int16_t ReadInteger();
  void WriteInteger(int16_t value);
  int32_t ReadLong();
  void WriteLong(int32_t value);
  uint8_t ReadByte();
  void WriteByte(uint8_t value);
  bool ReadBoolean();
  void WriteBoolean(bool value);
  OSType ReadOSType();
  void WriteOSType(OSType value);
  // Reads a string of at most maxLength (0 .. 255) characters into s.
  void ReadString(StringPtr s, int16_t maxLength = 255);
  void WriteString(ConstStr255Param s);
  // A new handle holding the next `count` bytes (the caller owns it).
  Handle ReadHandle(int32_t count);
};

// A stream over a relocatable block; writing past the end grows the block
// to exactly the bytes written. The stream does not own the handle.
class THandleStream : public TStream {
  CL_DECLARE_CLASS(THandleStream, TStream)

 public:
  explicit THandleStream(Handle h);

  void ReadBytes(void* buffer, int32_t count) override;
  void WriteBytes(const void* buffer, int32_t count) override;
  int32_t GetPosition() override {
    ClampPosition();
    return fPosition;
  }
  void SetPosition(int32_t position) override;
  int32_t GetSize() override;
  void SetSize(int32_t size) override;

  Handle GetHandle() const { return fHandle; }

 private:
  void ClampPosition();

  Handle fHandle;
  int32_t fPosition = 0;
};

// A stream over the data fork of an open TFile (not owned); the stream's
// position is the file's data mark. File Manager errors are raised.
class TFileStream : public TStream {
  CL_DECLARE_CLASS(TFileStream, TStream)

 public:
  explicit TFileStream(TFile* file);

  void ReadBytes(void* buffer, int32_t count) override;
  void WriteBytes(const void* buffer, int32_t count) override;
  int32_t GetPosition() override;
  void SetPosition(int32_t position) override;
  int32_t GetSize() override;
  void SetSize(int32_t size) override;

  TFile* GetFile() const { return fFile; }

 private:
  TFile* fFile;
};

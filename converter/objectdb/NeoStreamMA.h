// CNeoStreamMA: a database stream that forwards to a class-library TStream,
// used for in-memory transfer of persistent objects through the class
// library. Longs, shorts and strings take the TStream's own forms; reals and
// bit fields travel as their plain bytes.
#pragma once

#include "converter/objectdb/NeoStream.h"

class TStream;

class CNeoStreamMA : public CNeoStream {
 public:
  // Attaches `stream` and owns it (it is freed with this object); nil
  // attaches nothing.
  explicit CNeoStreamMA(TStream* stream = nullptr);
  ~CNeoStreamMA() override;

  // Attaches a stream this object does not own (the previous one is freed
  // when owned); nil detaches.
  void attach(TStream* stream);
  TStream* getTStream() const { return fStream; }

  uint32_t getLength() const override;
  uint32_t getMark() const override;
  OSType getStreamType() const override { return kNeoStreamMAType; }
  bool isOpen() const override { return fStream != nullptr; }
  void setLength(uint32_t length, bool setEOF) override;
  void setMark(uint32_t mark) override;

  int32_t readBitFields(void* buffer, int32_t count, NeoTag tag) override;
  void* readBlock(uint32_t mark, int32_t& length, bool asHandle, NeoTag tag) override;
  void readChunk(void* buffer, int32_t count, NeoTag tag) override;
  int32_t readLong(NeoTag tag) override;
  void readString(unsigned char* string, int32_t aMaxLength, NeoTag tag) override;
  void beginReadObject(CNeoPersist*, NeoTag) override {}
  int16_t readShort(NeoTag tag) override;
  void readBuffer(void* buffer, int32_t count, NeoTag tag) override;

  void writeBitFields(const void* buffer, int32_t count, NeoTag tag) override;
  void writeBlock(const void* data, uint32_t mark, int32_t length, NeoTag tag) override;
  void writeChunk(const void* buffer, int32_t count, NeoTag tag) override;
  void writeLong(int32_t value, NeoTag tag) override;
  void writeString(const unsigned char* string, int32_t aMaxLength, NeoTag tag) override;
  void beginWriteObject(CNeoPersist*, NeoTag) override {}
  void writeShort(int16_t value, NeoTag tag) override;
  void writeBuffer(const void* buffer, int32_t count, NeoTag tag) override;

 private:
  TStream& stream() const;

  TStream* fStream = nullptr;
  bool fOwned = false;
};

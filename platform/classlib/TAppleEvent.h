// TAppleEvent: the class library's Apple-event object. It holds one event
// (a request or a reply) with its send mode and time-out, writes and reads
// parameters and raises a Failure with the Apple Event Manager's error
// instead of answering it. Lists are read and written through the helpers
// below, also raising.
#pragma once

#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>

class TAppleEvent {
 public:
  TAppleEvent() = default;
  // Wraps an event as it stands (a received request or its reply).
  explicit TAppleEvent(const AppleEvent& event) : fEvent(event) {}

  // A new event of class and id to the target, with a new return id.
  void IAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc& target, AESendMode mode,
                   int32_t timeOutInTicks = kAEDefaultTimeout, AEReturnID returnID = kAutoGenerateReturnID);

  AppleEvent& Event() { return fEvent; }
  const AppleEvent& Event() const { return fEvent; }
  AESendMode GetSendMode() const { return fSendMode; }
  void SetSendMode(AESendMode mode) { fSendMode = mode; }
  int32_t GetTimeout() const { return fTimeout; }
  void SetTimeout(int32_t ticks) { fTimeout = ticks; }
  AEReturnID GetReturnID() const { return AEReturnIDOf(fEvent); }
  // The 'esrc' attribute as a 16-bit integer.
  int16_t GetEventSource() const;

  bool HasParameter(AEKeyword key) const;
  void WriteLong(AEKeyword key, int32_t value);
  void WriteBoolean(AEKeyword key, bool value);
  void WriteText(AEKeyword key, ConstStr255Param text);
  void WritePtr(AEKeyword key, DescType type, const void* data, Size size);
  void WriteDesc(AEKeyword key, const AEDesc& desc);
  int32_t ReadLong(AEKeyword key) const;
  bool ReadBoolean(AEKeyword key) const;
  // At most maxLength (0 .. 255) characters.
  void ReadText(AEKeyword key, StringPtr text, int16_t maxLength = 255) const;
  // A raw block of exactly `size` bytes of the type; errAEWrongDataType for
  // any other size.
  void ReadBlock(AEKeyword key, DescType type, void* buffer, Size size) const;
  // A list parameter (errAEWrongDataType when it is none).
  AEDescList ReadList(AEKeyword key) const;

  // Sends the event with its mode and time-out; the reply (for the waiting
  // mode) lands in reply.
  void Send(AppleEvent* reply) const;

 private:
  AppleEvent fEvent;
  AESendMode fSendMode = kAENoReply;
  int32_t fTimeout = kAEDefaultTimeout;
};

// List helpers (items numbered from 1), raising on every error.
int32_t CountListItems(const AEDescList& list);
int32_t ReadListLong(const AEDescList& list, int32_t index);
// Item index of exactly `size` bytes of the type.
void ReadListBlock(const AEDescList& list, int32_t index, DescType type, void* buffer, Size size);
// The size of item index, which must be of the type.
Size ListItemSize(const AEDescList& list, int32_t index, DescType type);
AEDescList NewList();
void AppendListPtr(AEDescList& list, DescType type, const void* data, Size size);

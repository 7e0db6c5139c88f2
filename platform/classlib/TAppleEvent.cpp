/*
 * Wraps Apple Event Manager calls so that an error code becomes a raised Failure through
 * FailOSErr, leaving callers no result to check. A request is created first, then given its
 * parameters, then sent with the mode and time-out kept beside it. The number, boolean and text
 * writers build a descriptor and pass it to WriteDesc. The free functions do the same work for
 * lists.
 */
#include "platform/classlib/TAppleEvent.h"

#include "platform/classlib/base/Failure.h"

#include <cstring>

// The mode and time-out are stored only once the event exists, so a failed creation leaves the
// earlier ones in place.
void TAppleEvent::IAppleEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc& target,
                              AESendMode mode, int32_t timeOutInTicks, AEReturnID returnID) {
  FailOSErr(AECreateAppleEvent(eventClass, eventID, &target, returnID, kAnyTransactionID, &fEvent));
  fSendMode = mode;
  fTimeout = timeOutInTicks;
}

// An error raises; the initial kAEUnknownSource is no fallback answer for an attribute that cannot
// be read.
int16_t TAppleEvent::GetEventSource() const {
  int16_t source = kAEUnknownSource;
  FailOSErr(AEGetAttributePtr(&fEvent, keyEventSourceAttr, typeSInt16, nullptr, &source, 2, nullptr));
  return source;
}

// The one query here that does not raise: whatever the error, the parameter counts as absent.
bool TAppleEvent::HasParameter(AEKeyword key) const {
  DescType type;
  Size size;
  return AESizeOfKeyDesc(&fEvent, key, &type, &size) == noErr;
}

void TAppleEvent::WriteLong(AEKeyword key, int32_t value) {
  AEDesc d;
  FailOSErr(AECreateLongDesc(value, &d));
  WriteDesc(key, d);
}

void TAppleEvent::WriteBoolean(AEKeyword key, bool value) {
  AEDesc d;
  FailOSErr(AECreateBooleanDesc(value, &d));
  WriteDesc(key, d);
}

void TAppleEvent::WriteText(AEKeyword key, ConstStr255Param text) {
  AEDesc d;
  FailOSErr(AECreateTextDesc(text, &d));
  WriteDesc(key, d);
}

void TAppleEvent::WritePtr(AEKeyword key, DescType type, const void* data, Size size) {
  FailOSErr(AEPutParamPtr(&fEvent, key, type, data, size));
}

void TAppleEvent::WriteDesc(AEKeyword key, const AEDesc& desc) { FailOSErr(AEPutParamDesc(&fEvent, key, &desc)); }

int32_t TAppleEvent::ReadLong(AEKeyword key) const {
  int32_t v = 0;
  FailOSErr(AEGetParamPtr(&fEvent, key, typeSInt32, nullptr, &v, 4, nullptr));
  return v;
}

bool TAppleEvent::ReadBoolean(AEKeyword key) const {
  uint8_t b = 0;
  FailOSErr(AEGetParamPtr(&fEvent, key, typeBoolean, nullptr, &b, 1, nullptr));
  return b != 0;
}

void TAppleEvent::ReadText(AEKeyword key, StringPtr text, int16_t maxLength) const {
  AEDesc d;
  FailOSErr(AEGetParamDesc(&fEvent, key, typeChar, &d));
  FailOSErr(AEGetPString(d, text, maxLength));
}

void TAppleEvent::ReadBlock(AEKeyword key, DescType type, void* buffer, Size size) const {
  Size actual = 0;
  FailOSErr(AEGetParamPtr(&fEvent, key, type, nullptr, buffer, size, &actual));
  // The manager reports the parameter's full size even when it copies less: with size 8 and 12
  // bytes of data, actual is 12 and this raises. The buffer may already have been written by then.
  if (actual != size) RaiseFailure(errAEWrongDataType);
}

AEDescList TAppleEvent::ReadList(AEKeyword key) const {
  AEDescList list;
  FailOSErr(AEGetParamDesc(&fEvent, key, typeAEList, &list));
  if (list.descriptorType != typeAEList) RaiseFailure(errAEWrongDataType);
  return list;
}

void TAppleEvent::Send(AppleEvent* reply) const { FailOSErr(AESend(&fEvent, reply, fSendMode, 0, fTimeout)); }

int32_t CountListItems(const AEDescList& list) {
  int32_t n = 0;
  FailOSErr(AECountItems(&list, &n));
  return n;
}

int32_t ReadListLong(const AEDescList& list, int32_t index) {
  int32_t v = 0;
  FailOSErr(AEGetNthPtr(&list, index, typeSInt32, nullptr, nullptr, &v, 4, nullptr));
  return v;
}

void ReadListBlock(const AEDescList& list, int32_t index, DescType type, void* buffer, Size size) {
  Size actual = 0;
  FailOSErr(AEGetNthPtr(&list, index, type, nullptr, nullptr, buffer, size, &actual));
  if (actual != size) RaiseFailure(errAEWrongDataType);
}

Size ListItemSize(const AEDescList& list, int32_t index, DescType type) {
  DescType t;
  Size size = 0;
  FailOSErr(AESizeOfNthItem(&list, index, &t, &size));
  // The item's own type is compared, with no coercion tried, so the size is that of the data as
  // stored.
  if (t != type) RaiseFailure(errAECoercionFail);
  return size;
}

AEDescList NewList() {
  AEDescList list;
  FailOSErr(AECreateList(nullptr, 0, false, &list));
  return list;
}

void AppendListPtr(AEDescList& list, DescType type, const void* data, Size size) {
  // Index 0 adds after the last item: a list of two gets its item 3.
  FailOSErr(AEPutPtr(&list, 0, type, data, size));
}

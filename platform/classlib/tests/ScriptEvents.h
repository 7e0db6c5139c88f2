// Test helpers of scripting: descriptors of plain values, and an event sent
// to this program with its reply's error.
#pragma once

#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/ObjectSpecifiers.h"

#include <string>
#include <utility>
#include <vector>

inline AEDesc TypeDesc(DescType type) {
  uint8_t b[4];
  bytes::PutHost32(b, type);
  AEDesc d;
  AECreateDesc(typeType, b, 4, &d);
  return d;
}

inline AEDesc LongDesc(int32_t v) {
  AEDesc d;
  AECreateLongDesc(v, &d);
  return d;
}

inline AEDesc TextDesc(const std::string& s) {
  AEDesc d;
  AECreateDesc(typeChar, s.data(), Size(s.size()), &d);
  return d;
}

// Sends the event to this program and answers the reply's error (noErr
// when it has none); the reply is left in `reply`.
inline OSErr SendToSelf(AEEventClass eventClass, AEEventID eventID,
                        const std::vector<std::pair<AEKeyword, AEDesc>>& params, AppleEvent& reply) {
  AEAddressDesc self;
  AECreateCurrentProcessAddress(&self);
  AppleEvent event;
  AECreateAppleEvent(eventClass, eventID, &self, kAutoGenerateReturnID, kAnyTransactionID, &event);
  for (const auto& [key, value] : params) AEPutParamDesc(&event, key, &value);
  reply = AppleEvent{};
  if (OSErr err = AESend(&event, &reply, kAEWaitReply, 0, kNoTimeOut)) return err;
  int32_t error = 0;
  if (AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &error, 4, nullptr) != noErr) return noErr;
  return OSErr(error);
}

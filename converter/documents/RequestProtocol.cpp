#include "converter/documents/RequestProtocol.h"

#include "converter/documents/SchedulerDocument.h"
#include "platform/classlib/Failure.h"
#include "platform/toolbox/ByteOrder.h"

void CMultiplexLimits::SetCompositionChoice(int16_t choice) {
  static constexpr int16_t kLimits[4][4] = {{4, 0, 4, 1}, {1, 0, 4, 4}, {4, 4, 0, 1}, {1, 4, 0, 4}};
  if (choice < 1 || choice > 4) return;
  const int16_t* l = kLimits[choice - 1];
  fMaxA = l[0], fMaxC = l[1], fMaxG = l[2], fMaxT = l[3];
}

void CMultiplexLimits::Write(uint8_t* out) const {
  bytes::PutHost16(out + 0, uint16_t(fMaxA));
  bytes::PutHost16(out + 2, uint16_t(fMaxC));
  bytes::PutHost16(out + 4, uint16_t(fMaxG));
  bytes::PutHost16(out + 6, uint16_t(fMaxT));
  bytes::PutHost32(out + 8, uint32_t(fMinLengthDifference));
  bytes::PutHost16(out + 12, uint16_t(fMaxTmSpread));
}

void CMultiplexLimits::Read(const uint8_t* in) {
  fMaxA = int16_t(bytes::GetHost16(in + 0));
  fMaxC = int16_t(bytes::GetHost16(in + 2));
  fMaxG = int16_t(bytes::GetHost16(in + 4));
  fMaxT = int16_t(bytes::GetHost16(in + 6));
  fMinLengthDifference = int32_t(bytes::GetHost32(in + 8));
  fMaxTmSpread = int16_t(bytes::GetHost16(in + 12));
}

namespace {

struct Binding {
  AEEventID id;
  int32_t command;
};

constexpr Binding kQueueEvents[] = {
    {kFindDNAPCREvent, cFindDNAPCR},         {kFindTaqManEvent, cFindTaqMan},
    {kFindTaqManMGBEvent, cFindTaqManMGB},   {kFindNestedEvent, cFindNested},
    {kFindRTPCREvent, cFindRTPCR},           {kFindMultiplexEvent, cFindMultiplex},
    {kFindSequencingEvent, cFindSequencing}, {kFindAlleleSpecificEvent, cFindAlleleSpecific},
    {kGetProgressEvent, cGetProgress},       {kGetPrimersEvent, cFetchPrimers},
    {kCancelEvent, cCancelTask},
};

}  // namespace

void InstallRequestHandlers() {
  AECreateCurrentProcessAddress(&gTargetAddress);
  for (const Binding& b : kQueueEvents) {
    const int32_t command = b.command;
    AEInstallEventHandler(kPCRSEventClass, b.id, [command](const AppleEvent* event, AppleEvent* reply) -> OSErr {
      TSchedulerDocument* queue = dynamic_cast<TSchedulerDocument*>(gSchedulerDocument);
      if (!queue) return errAEEventNotHandled;
      try {
        queue->DoScriptCommand(command, *event, *reply);
      } catch (const Failure& failure) {
        return failure.GetError() != noErr ? failure.GetError() : OSErr(errAEEventNotHandled);
      }
      return noErr;
    });
  }
  for (AEEventID id : {kReturnJobIDEvent, kReturnProgressEvent, kReturnPrimersEvent})
    AEInstallEventHandler(kPCRSEventClass, id, [](const AppleEvent* event, AppleEvent*) -> OSErr {
      AEDeliverReply(*event);
      return noErr;
    });
}

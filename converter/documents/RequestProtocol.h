// Design requests: the Apple events of class 'PCRS' between a design
// document (the requester) and the request queue of this or another copy of
// the program.
//
//   event   sent by      to         command  mode         answer
//   'FTPP'  DNA PCR      queue      2000     queued reply 'UNIQ'
//   'FTTM'  TaqMan       queue      2003     queued reply 'UNIQ'
//   'FMGB'  TaqMan MGB   queue      2025     queued reply 'UNIQ'
//   'FNST'  nested PCR   queue      2005     queued reply 'UNIQ'
//   'FTRT'  RT-PCR       queue      2007     queued reply 'UNIQ'
//   'FMUL'  multiplex    queue      2009     queued reply 'UNIQ'
//   'FSEQ'  sequencing   queue      2013     queued reply 'UNIQ'
//   'FASP'  allele-spec. queue      2023     queued reply 'UNIQ'
//   'GPRG'  any document queue      2006     queued reply 'DONE' 'PROG'
//   'GTPR'  any document queue      2001     queued reply primer answer
//   'CNCL'  any document queue      2010     no reply     none
//   'RTID'  queue        requester  2002     no reply     (answers a find)
//   'RPRG'  queue        requester  2004     no reply     (answers 'GPRG')
//   'PTPR'  queue        requester  2008     no reply     (answers 'GTPR')
// Requests time out after 18000 ticks. A request the program sent to itself
// (event source 1) is answered by the events 'RTID', 'RPRG' and 'PTPR'
// carrying its return id, which go to the reply dispatch; a request of
// another copy is suspended and resumed with the answer in its reply.
//
// Blocks that cross, each checked for its exact size on arrival:
//   'PPP '  686 bytes  CStoredPCRParamRecord
//   'PS  '   70 bytes  CExtendedPenaltyParams
//   'AP  ' 1244 bytes  CSearchRegions block
//   'ppfr'   88 bytes  CSearchStatistics block
//   'mult'   14 bytes  CMultiplexLimits (below)
//   'DNA '  item i of 'SLis', exactly item i of 'SLLs' bytes
//   'PrPr'  a pair or set record of the kind, host order
//   'ShAr'  16-bit values, host order; 'BoAr' bytes
// A TaqMan or TaqMan MGB request carries the design's own 3'-end G/C limit
// as the Boolean 'TAQG' beside 'TAQT' and 'TAQF', so that its search
// applies the limit of that design alone, whichever copy runs it. A request
// without it (of a copy that does not send it) is searched with the limit
// on, as every TaqMan design has it until a person turns it off; every
// other kind searches without the limit.
// The design's probe Tm flag travels the same way, as a Boolean of its
// kind: 'TAQC' in a TaqMan request (one degree more per T of the probe),
// 'TAQA' in a TaqMan MGB request (the MGB Tm's alternative parameters). A
// request without its kind's flag is searched with it off, as a new design
// has it, whatever the switches of the program that runs it read.
#pragma once

#include "converter/documents/ApplicationGlobals.h"
#include "platform/toolbox/AppleEvents.h"

#include <cstdint>

class TAppleEvent;

inline constexpr AEEventClass kPCRSEventClass = FourCharCode("PCRS");

inline constexpr AEEventID kFindDNAPCREvent = FourCharCode("FTPP");
inline constexpr AEEventID kFindTaqManEvent = FourCharCode("FTTM");
inline constexpr AEEventID kFindTaqManMGBEvent = FourCharCode("FMGB");
inline constexpr AEEventID kFindNestedEvent = FourCharCode("FNST");
inline constexpr AEEventID kFindRTPCREvent = FourCharCode("FTRT");
inline constexpr AEEventID kFindMultiplexEvent = FourCharCode("FMUL");
inline constexpr AEEventID kFindSequencingEvent = FourCharCode("FSEQ");
inline constexpr AEEventID kFindAlleleSpecificEvent = FourCharCode("FASP");
inline constexpr AEEventID kGetProgressEvent = FourCharCode("GPRG");
inline constexpr AEEventID kGetPrimersEvent = FourCharCode("GTPR");
inline constexpr AEEventID kCancelEvent = FourCharCode("CNCL");
inline constexpr AEEventID kReturnJobIDEvent = FourCharCode("RTID");
inline constexpr AEEventID kReturnProgressEvent = FourCharCode("RPRG");
inline constexpr AEEventID kReturnPrimersEvent = FourCharCode("PTPR");

inline constexpr AEKeyword keySearchSerial = FourCharCode("SVER");
inline constexpr AEKeyword keyUserName = FourCharCode("USRN");
inline constexpr AEKeyword keySequenceName = FourCharCode("SEQN");
inline constexpr AEKeyword keySequenceLengths = FourCharCode("SLLs");
inline constexpr AEKeyword keySequences = FourCharCode("SLis");
inline constexpr AEKeyword keyRegionsList = FourCharCode("APLs");
inline constexpr AEKeyword keySearchParams = FourCharCode("PPP ");
inline constexpr AEKeyword keyPenaltySet = FourCharCode("PS  ");
inline constexpr AEKeyword keyBatchJob = FourCharCode("BJOB");
inline constexpr AEKeyword keyProbeTmOffset = FourCharCode("TAQT");
inline constexpr AEKeyword keyNoProbeG = FourCharCode("TAQF");
inline constexpr AEKeyword keyThreePrimeGCLimit = FourCharCode("TAQG");
inline constexpr AEKeyword keyProbeTmTCorrection = FourCharCode("TAQC");
inline constexpr AEKeyword keyMGBTmAltParameters = FourCharCode("TAQA");
inline constexpr AEKeyword keyGapMap = FourCharCode("INDL");
inline constexpr AEKeyword keyDifferenceMask = FourCharCode("SCRN");
inline constexpr AEKeyword keyMaxResults = FourCharCode("MAXR");
inline constexpr AEKeyword keyMultiplexLimits = FourCharCode("MULT");
inline constexpr AEKeyword keyJobID = FourCharCode("UNIQ");
inline constexpr AEKeyword keyDone = FourCharCode("DONE");
inline constexpr AEKeyword keyProgress = FourCharCode("PROG");
inline constexpr AEKeyword keyPairList = FourCharCode("PPLI");
inline constexpr AEKeyword keyStatisticsList = FourCharCode("FRLI");
inline constexpr AEKeyword keyTmProfiles = FourCharCode("TmLI");
inline constexpr AEKeyword keyGCProfiles = FourCharCode("GCLI");

inline constexpr DescType typeDNA = FourCharCode("DNA ");
inline constexpr DescType typeSearchRegions = FourCharCode("AP  ");
inline constexpr DescType typeSearchParams = FourCharCode("PPP ");
inline constexpr DescType typePenaltySet = FourCharCode("PS  ");
inline constexpr DescType typePairRecord = FourCharCode("PrPr");
inline constexpr DescType typeSearchStatistics = FourCharCode("ppfr");
inline constexpr DescType typeShortArray = FourCharCode("ShAr");
inline constexpr DescType typeByteArray = FourCharCode("BoAr");
inline constexpr DescType typeMultiplexLimits = FourCharCode("mult");

// Queue commands under which the application's Apple-event table delivers
// the events.
enum : int32_t {
  cFindDNAPCR = 2000,
  cFetchPrimers = 2001,
  cReplyDispatch1 = 2002,
  cFindTaqMan = 2003,
  cReplyDispatch2 = 2004,
  cFindNested = 2005,
  cGetProgress = 2006,
  cFindRTPCR = 2007,
  cReplyDispatch3 = 2008,
  cFindMultiplex = 2009,
  cCancelTask = 2010,
  cFindSequencing = 2013,
  cFindCycleSequencing = 2015,
  cFindAlleleSpecific = 2023,
  cFindTaqManMGB = 2025,
};

// Time-out of every request and answer: 5 minutes.
inline constexpr int32_t kRequestTimeout = 18000;

// Most items a request's lists may hold, and the longest sequence an item
// may carry (requests beyond fail as damaged).
inline constexpr int32_t kMaxRequestItems = 1000;
inline constexpr int32_t kMaxRequestSequenceLength = 100'000'000;

// CMultiplexLimits, 'mult', 14 bytes in host order:
//   0 int16 most A among the last four 3' bases    8 int32 least length
//   2 int16 most C                                   difference of a set's
//   4 int16 most G                                   amplicons
//   6 int16 most T                                  12 int16 most Tm spread of
//                                                      a set, whole degrees
struct CMultiplexLimits {
  static constexpr Size kSize = 14;
  int16_t fMaxA = 0;
  int16_t fMaxC = 0;
  int16_t fMaxG = 0;
  int16_t fMaxT = 0;
  int32_t fMinLengthDifference = 0;
  int16_t fMaxTmSpread = 0;

  // The 3'-end composition choice (1 .. 4) of a multiplex document.
  void SetCompositionChoice(int16_t choice);
  void Write(uint8_t* out) const;
  void Read(const uint8_t* in);
  bool operator==(const CMultiplexLimits&) const = default;
};

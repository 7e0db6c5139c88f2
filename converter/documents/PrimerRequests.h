// The requester's side of design requests, shared by the design documents:
// the find request built from a document's results and parameters, the
// primer answer read into its results, and the job requests ('GPRG',
// 'GTPR', 'CNCL') for its job id. The document kinds add their lists,
// extras and pair readers through the hooks.
#pragma once

#include "converter/model/params/SearchRegions.h"
#include "platform/classlib/TAppleEvent.h"
#include "platform/toolbox/AppleEvents.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CPCRParamRecord;
class CPCRResults;
class CPenaltyParams;
class CPrimerPair;
struct CSearchStatistics;
class TOVDocument;

using RequestWriter = std::function<void(TAppleEvent& request)>;
using PairReader = std::function<CPrimerPair*(const AEDescList& list, int16_t index)>;
using ReplyReader = std::function<void(const TAppleEvent& reply)>;

// Steps of a find after the closing check: the results select no pair and
// drop their pairs (2003); an empty sequence ends with status 0 and 2010;
// otherwise the remote job is cancelled, the serial moves on, the request
// ('SVER', 'USRN', 'SEQN', the lists, 'PPP ', 'PS  ', 'BJOB', the extras)
// goes out through a find client command, and the status becomes 3 (2001).
void SendFindRequest(TOVDocument& document, CPCRResults& results, AEEventID eventID, ConstStr255Param userName,
                     const CPCRParamRecord& params, const CPenaltyParams& weights, const RequestWriter& writeLists,
                     const RequestWriter& writeExtras);
// One amplicon request: a sequence (its length and codes) and the search
// regions of the request.
struct SequenceRequestItem {
  int32_t length;
  const uint8_t* codes;
  std::unique_ptr<CSearchRegions> regions;
};
// 'SLLs', 'SLis' and 'APLs' with one item per request, in order.
void WriteSequenceLists(TAppleEvent& request, const std::vector<SequenceRequestItem>& items);
// 'SLLs', 'SLis' and 'APLs' with one item each: the sequence of the results.
void WriteSingleSequenceLists(TAppleEvent& request, const CPCRResults& results);
// A 56-byte pair record of 'PPLI' as a new pair.
CPrimerPair* ReadPrimerPairRecord(const AEDescList& list, int16_t index);
// A set record of `size` bytes of 'PPLI' rebuilt into `set` (which the
// caller made of the kind's class); the set is returned.
CPrimerPair* ReadSetRecord(const AEDescList& list, int16_t index, std::unique_ptr<CPrimerPair> set, int32_t size);
// Item `index` of a 'ShAr' profile list as n 16-bit values (the item must
// hold exactly 2n bytes).
void ReadProfileItem(const AEDescList& list, int32_t index, int32_t n, std::vector<int16_t>& values);
// The first items of 'TmLI' and 'GCLI' as the profiles of the results'
// sequence, and the first item of 'FRLI' as its statistics (none taken
// from an empty list).
void ReadFirstProfiles(const TAppleEvent& reply, CPCRResults& results);
void ReadFirstStatistics(const TAppleEvent& reply, CPCRResults& results);
// Item `index` of a 'ppfr' statistics list (88 bytes).
std::unique_ptr<CSearchStatistics> ReadStatisticsItem(const AEDescList& list, int32_t index);
// Reads a primer answer whose 'SVER' is the document's search serial:
// pairs (optimal ones also into the optimal list), tails, profiles,
// statistics, status 4, rows, 2001, the best pair selected, 2003, and 2010
// posted. False (nothing changed) for an older serial. An answer that
// fails to be read keeps none of its pairs. Without readers of
// their own, the profiles and the statistics are those of one sequence
// (the first item of each list).
bool ReceivePrimerAnswer(TOVDocument& document, CPCRResults& results, const AppleEvent& reply,
                         ConstStr255Param forwardTail, ConstStr255Param reverseTail, const PairReader& readPair,
                         const ReplyReader& readProfiles = nullptr, const ReplyReader& readStatistics = nullptr);
// The job requests for the document's job id (none without a job).
void SendProgressRequest(TOVDocument& document);
void SendPrimersRequest(TOVDocument& document);
// 'CNCL' for the job, which the document then forgets; the request goes
// out also when the document closes before it is sent.
void SendCancelRequest(TOVDocument& document);

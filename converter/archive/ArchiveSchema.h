// The archive schema: the persistent classes of archive and export files,
// class ids 20 to 50, their superclasses, names, factories and index links,
// and the kind code each record class stands for.
//
// Registration order, id, superclass (0 none, 1 CNeoPersist) and index links
// (offset: index class; owner); offset 0 of every record class is the
// engine's own object-ID index:
//
//    1 23 0  CNeoLengthIndex                 (the engine's length index)
//    2 24 0  CDocumentNameIndex
//    3 25 0  CUserNameIndex
//    4 26 0  CDNAFileNameIndex
//    5 27 0  CModDateIndex
//    6 28 0  CNumPPIndex
//    7 29 0  CTypeIndex
//    8 20 1  COVDocData                      1..7: 23..29, own (owner 0)
//    9 21 20 CPCRDocData                     1..7: 23..29, owner 20
//   10 22 21 CTaqManDBData                   as 21
//   11 49 21 CTaqManMGBDBData                as 21
//   12 37 21 CNestedPCRDBData                as 21
//   13 39 21 CRTPCRDBData                    as 21
//   14 41 21 CASPDBData                      as 21
//   15 43 21 CSequencingPrimerDBData         as 21
//   16 45 21 CCycleSequencingPrimerDBData    as 21
//   17 47 21 CMultiplexPCRDBData             as 21
//   18 31 0  CRDateIndex
//   19 32 0  CRUserNameIndex
//   20 33 0  CRYieldIndex
//   21 34 0  CRAmpliconIndex
//   22 36 0  CRDTypeIndex
//   23 30 1  CResultsData                    1..4: 31..34, 5: 36, owner 30
//   24 35 30 CTaqManResultsData              as 30
//   25 50 30 CTaqManMGBResultsData           as 30
//   26 38 30 CNestedPCRResultsData           as 30
//   27 40 30 CRTPCRResultsData               as 30
//   28 42 30 CASPResultsData                 as 30
//   29 44 30 CSequencingPrimerResultsData    as 30
//   30 46 44 CCycleSequencingPrimerResultsData as 30
//   31 48 30 CMultiplexPCRResultsData        as 30
//
// Every document record, whatever its class, is so entered in the seven
// document indexes of class 20, and every result record in the five result
// indexes of class 30. The database file stores class ids only.
#pragma once

#include "converter/objectdb/NeoTypes.h"

#include <cstdint>

// Record classes.
constexpr NeoID kOVDocDataID = 20;
constexpr NeoID kPCRDocDataID = 21;
constexpr NeoID kTaqManDBDataID = 22;
constexpr NeoID kNestedPCRDBDataID = 37;
constexpr NeoID kRTPCRDBDataID = 39;
constexpr NeoID kASPDBDataID = 41;
constexpr NeoID kSequencingPrimerDBDataID = 43;
constexpr NeoID kCycleSequencingPrimerDBDataID = 45;
constexpr NeoID kMultiplexPCRDBDataID = 47;
constexpr NeoID kTaqManMGBDBDataID = 49;
constexpr NeoID kResultsDataID = 30;
constexpr NeoID kTaqManResultsDataID = 35;
constexpr NeoID kNestedPCRResultsDataID = 38;
constexpr NeoID kRTPCRResultsDataID = 40;
constexpr NeoID kASPResultsDataID = 42;
constexpr NeoID kSequencingPrimerResultsDataID = 44;
constexpr NeoID kCycleSequencingPrimerResultsDataID = 46;
constexpr NeoID kMultiplexPCRResultsDataID = 48;
constexpr NeoID kTaqManMGBResultsDataID = 50;

// Index classes (23 is the engine's length index).
constexpr NeoID kDocumentNameIndexID = 24;
constexpr NeoID kUserNameIndexID = 25;
constexpr NeoID kDNAFileNameIndexID = 26;
constexpr NeoID kModDateIndexID = 27;
constexpr NeoID kNumPPIndexID = 28;
constexpr NeoID kTypeIndexID = 29;
constexpr NeoID kRDateIndexID = 31;
constexpr NeoID kRUserNameIndexID = 32;
constexpr NeoID kRYieldIndexID = 33;
constexpr NeoID kRAmpliconIndexID = 34;
constexpr NeoID kRDTypeIndexID = 36;

// Kind codes of the records (never stored: each class's initialiser sets
// its own). The same codes name the document kinds.
constexpr int16_t kDNAPCRKind = 10101;
constexpr int16_t kRTPCRKind = 10102;
constexpr int16_t kNestedPCRKind = 10103;
constexpr int16_t kAlleleSpecificKind = 10104;
constexpr int16_t kMultiplexPCRKind = 10105;
constexpr int16_t kCycleSequencingKind = 10106;
constexpr int16_t kTaqManKind = 10112;
constexpr int16_t kSequencingPrimerKind = 10113;
constexpr int16_t kTaqManMGBKind = 10114;

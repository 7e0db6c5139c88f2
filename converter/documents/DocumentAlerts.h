// The alerts the design and batch documents, their pages and the print
// handler show (their items are in resources/alerts.rtext).
#pragma once

#include <cstdint>

// A searched pattern or repeated motif was found nowhere: ^0 what was
// searched.
constexpr int16_t kNotFoundAlert = 1002;
// A pattern to find is shorter than 4 letters.
constexpr int16_t kPatternTooShortAlert = 1004;
// A result was stored into the archive: ^0 the document's title, ^1 the
// stored result's name (the experiment-results page).
constexpr int16_t kResultsStoredAlert = 1006;
// Nothing similar to the chosen sequences was found.
constexpr int16_t kNothingSimilarAlert = 1008;
// Similar regions were excluded in batch members: ^0 " " and the member's
// name, or "s " and the members' names joined by ", ".
constexpr int16_t kMembersChangedAlert = 1009;
// A save into the archive without both a document name and a user name.
constexpr int16_t kEmptyNameAlert = 1012;
// A result to store of a document that has no archive record yet (the
// experiment-results page).
constexpr int16_t kNoArchiveRecordAlert = 1014;
// The archive already holds a document of the name to save under.
constexpr int16_t kDuplicateNameAlert = 1016;
// Make Protocol with reagents beyond the reaction volume: ^0 by how many
// ul (the protocol page).
constexpr int16_t kReagentsExceedVolumeAlert = 1020;
// Make Protocol with a reagent the protocol pipettes whose final is above
// 0 and whose stock is 0: ^0 the reagent's name (the protocol page).
constexpr int16_t kStockMissingAlert = 1062;
// File > Print said where the pages went: ^0 "page was" or "n pages
// were", ^1 the folder that holds them.
constexpr int16_t kPrintedPagesAlert = 1021;
// File > Print could not write a page's file (or make the print's folder):
// ^0 the file, ^1 the error's number, ^2 why (the words of list
// kExportFailureWordsID, FileNotWrittenWords).
constexpr int16_t kPrintFailedAlert = 1051;
// An import that left feature items out, the design holding the first
// 32,767 of them: ^0 the words of 'STR#' 1022 (item 1 when several were
// left out, 2 when one was), whose ^0 is the features the design holds, ^1
// those the file's entry held, ^2 the file's name and ^3 those left out
// (DNAPCRDocument.h, FeaturesLeftOutWords).
constexpr int16_t kFeaturesLeftOutAlert = 1022;
constexpr int16_t kFeaturesLeftOutWordsID = 1022;
// An import whose names held characters the program's character set
// lacks, each now '?': ^0 the words of 'STR#' 1058 (item 1 of one name, ^0
// the name and ^1 the file's name; item 2 of several, ^0 how many and ^1
// the file's name).
constexpr int16_t kNamesChangedAlert = 1058;
constexpr int16_t kNamesChangedWordsID = 1058;
// The words of a sequence file's import that could not be done (a 'STR#'
// list; resources/alerts.rtext says what each item is for): the error
// alert's operation that names the file, a script's words, and why.
constexpr int16_t kImportWordsID = 1050;
// Items of that list that say why a file gave a design nothing, said in
// the error alert's brackets: a first entry without bases while a later one
// holds some, in a design that takes a file's first entry; ^0 entries none
// of which holds bases. And what a multiplex design says after the why of
// a file of several sequences one of which was refused: ^0 the file's
// sequences, ^1 the number of the one refused (the first is 1), ^2 its
// name.
enum : int16_t {
  kFirstEntryEmptyWords = 9,
  kNoEntryHoldsBasesWords = 10,
  kNoSequenceTakenWords = 11,
};
// The message of an import refused because the file's introns cover every
// base of its entry (an item of that list).
constexpr int32_t kIntronsCoverEveryBaseMessage = (int32_t(kImportWordsID) << 16) | 7;
// A file of more sequences than a multiplex design had room for, the
// design holding the first ones: ^0 the words of 'STR#' 1023 (item 1 when
// several were left out, 2 when one was), whose ^0 is the file's sequences
// the design took, ^1 those the file holds, ^2 the file's name and ^3
// those left out.
constexpr int16_t kSequencesLeftOutAlert = 1023;
constexpr int16_t kSequencesLeftOutWordsID = 1023;
// Its items: the sequences left out (several, one), and the records of a
// GenBank or EMBL file after its first, which a design does not read
// (several, one), with the same ^0 to ^3.
enum : int16_t {
  kSequencesLeftOutWords = 1,
  kLastSequenceLeftOutWords = 2,
  kRecordsLeftOutWords = 3,
  kLastRecordLeftOutWords = 4,
};
// File > Export could not write the design's export file: ^0 the file, ^1
// the error's number, ^2 why, and that the earlier export of that name is
// kept when one stands there (the words of list kExportFailureWordsID).
constexpr int16_t kExportFailedAlert = 1040;
// The words of that alert's ^2 (a 'STR#' list; resources/alerts.rtext
// says what each item is for).
constexpr int16_t kExportFailureWordsID = 1040;
// File > Export wrote the design under a sequence name cut for the file's
// name: ^0 the file, ^1 the sequence name's characters, ^2 those the name
// kept.
constexpr int16_t kExportNameCutAlert = 1049;
// The words of a save into the archive that failed (a 'STR#' list: the
// message of the failure, ArchiveChangeFailureMessage, in the items' order
// of the archive's other such lists; resources/alerts.rtext says what each
// item is for).
constexpr int16_t kSaveFailureWordsID = 1041;
// Its items that say what the design lacks (after the archive's six), or
// what it holds that a stored design cannot: a date the clock gives before
// 1991, a multiplex setting outside the record's ranges.
enum : int16_t {
  kSaveNoSequenceNameWords = 7,
  kSaveNoSequenceWords = 8,
  kSaveClockWords = 9,
  kSaveKindSettingsWords = 10,
};
// Items of the archive's list kResultsNotStoredWordsID (after the
// archive's six) that say what results to store lack or hold that stored
// results cannot: a sequence name, a user name, a date after 1990.
enum : int16_t {
  kResultsNoSequenceNameWords = 7,
  kResultsNoUserWords = 8,
  kResultsClockWords = 9,
};
// A stored design the archive's open could not read: ^0 the design's
// name, ^1 why (an item of list kDesignNotOpenedWordsID).
constexpr int16_t kDesignNotOpenedAlert = 1042;
// The words of that alert's ^1 (a 'STR#' list; resources/alerts.rtext
// says what each item is for).
constexpr int16_t kDesignNotOpenedWordsID = 1042;
enum : int16_t {
  kAlignmentNotSequenceWords = 1,
  kPairBeyondSequenceWords = 2,
};
// An alignment file the design cannot hold: ^0 the file's name, ^1 why (an
// item of list kAlignmentRefusedWordsID).
constexpr int16_t kAlignmentRefusedAlert = 1043;
// The words of that alert's ^1 (a 'STR#' list; resources/alerts.rtext
// says what each item is for).
constexpr int16_t kAlignmentRefusedWordsID = 1043;
enum : int16_t {
  kLongSequenceNameWords = 1,
  kTooManyColumnsWords = 2,
  kNoAlignmentFormWords = 3,
};

// A search the request queue could not finish: ^0 the words of list
// kSearchFailedWordsID's first item, whose ^0 is the error's number, ^1
// why (the memory or the engine item) and ^2 the design's title. Items 2
// and 3 say it on the status line and on standard error.
constexpr int16_t kSearchFailedAlert = 1048;
constexpr int16_t kSearchFailedWordsID = 1048;
enum : int16_t {
  kSearchFailedAlertWords = 1,
  kSearchFailedStatusWords = 2,
  kSearchFailedScriptWords = 3,
  kSearchOutOfMemoryWords = 4,
  kSearchEngineFailedWords = 5,
};

// A search not started while a target or excluded region is turned round
// or has no place yet: ^0 the words of list kSearchRefusedWordsID (item 1
// or 2; resources/alerts.rtext says what each item and parameter is for).
constexpr int16_t kSearchRefusedAlert = 1053;
constexpr int16_t kSearchRefusedWordsID = 1053;
enum : int16_t {
  kRegionTurnedRoundWords = 1,
  kRegionWithoutPlaceWords = 2,
  kTargetRegionWords = 3,
  kExcludedRegionWords = 4,
};

// Results to store whose amplicon the archive holds already under a name
// too long to take the number that tells them apart (the experiment-results
// page): nothing is stored.
constexpr int16_t kResultsNameTooLongAlert = 1044;

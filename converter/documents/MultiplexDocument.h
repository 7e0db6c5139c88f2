// The multiplex PCR document: sets of primer pairs that amplify several
// amplicons in one reaction, designed on up to 16 sequences at once. Every
// target of every sequence (or the whole sequence, for one without
// targets) is one amplicon request; every found set holds one pair per
// amplicon. The sequences belong to the results (CMultiplexPCRResults),
// whose own sequence is sequence 0; the document keeps no copy of them.
//
//   type 5, windows 9 and 15, open command 9896 while the document holds
//   only its empty first sequence (9996 afterwards), automatic search off,
//   untitled "Multiplex #n", export name: the first sequence's name cut to
//   18 characters, then " Multiplex".
//
// Three settings of its own go into the request ('MULT') and the record:
//   fThreePrimeEndPreference  1 to 4, the 3'-end composition choice
//   fMinAmpliconSpacing       > 0, least length difference of two amplicons
//   fMaxTmDiffBetweenSets     0 to 100, most Tm spread within a set
#pragma once

#include "converter/documents/DNAPCRDocument.h"

#include <functional>
#include <string>

extern int16_t gMultiplexUntitledCount;

class CMultiplexPCRResults;
class CMultiplexPCRDBData;

class TMultiplexPCRDocument : public TDNAPCRDocument {
  CL_DECLARE_CLASS(TMultiplexPCRDocument, TDNAPCRDocument)

 public:
  static constexpr int16_t kDocumentType = 5;
  static constexpr int32_t kNewCommand = 10005;
  static constexpr int32_t kStoredCommand = 10105;
  // The sequences a document holds: the file chooser's room counts to it,
  // and a file's further entries stop there (a file dropped on a document
  // that holds 16 is still taken, its first entry alone).
  static constexpr int16_t kMaxSequences = 16;
  static constexpr int16_t kChooseSeveralFilesCommand = 9896;
  static constexpr int16_t kChooseOneFileCommand = 9996;
  // The settings of a new document.
  static constexpr int16_t kDefaultThreePrimeEndPreference = 1;
  static constexpr int32_t kDefaultMinAmpliconSpacing = 8;
  static constexpr int16_t kDefaultMaxTmDiffBetweenSets = 3;

  // The base's initialisation, then the settings 1, 8, 3 and the kind's
  // open command, automatic search off, window ids and type.
  void IMultiplexPCRDocument();

  // Sequences, through the results' list.
  int16_t GetSequenceCount() const;
  int16_t GetCurrentSequence() const;
  // Commits the last command of the document (no Undo reaches across to a
  // sequence no longer shown, and a typing run ends), stores the index,
  // then announces change 2000: the Sequence page, its editor and the maps
  // show that sequence.
  void SetCurrentSequence(int16_t index);
  void GetSequenceName(int16_t index, StringPtr name) const;
  using TDNAPCRDocument::GetSequenceName;
  // The current sequence is the one shown.
  int16_t GetShownSequenceIndex() const override { return GetCurrentSequence(); }
  CDNAObj* GetSequenceAt(int16_t index) const override;

  bool MakeUntitledName(StringPtr title) override;
  // 16 minus the sequence count.
  int16_t GetMaxImportFiles() const override;
  // 9896 while the document holds one empty sequence, 9996 otherwise.
  int16_t GetOpenCommand() const override;
  // True while the document holds 16 sequences or fewer: a file dropped on
  // the window is taken as one more sequence.
  bool IsSequenceEmpty() const override;
  void DoMakeResults() override;
  void LoadParamsFrom(TOVPreferenceDocument* preferences) override;
  void ResetParams() override;
  CPenaltyParams GetPenaltySet() const override;
  std::vector<int16_t> GetNotebookPages() const override;
  // An empty first sequence: the base's Revert (the design starts anew,
  // its last command committed). Otherwise a new empty sequence is
  // appended and made current, and change 2000 is posted; an edit's Undo
  // still goes to the sequence it changed.
  void Revert() override;
  // The results with every sequence but the first dropped, then the base's
  // reset.
  void ResetDocument() override;
  // A file of several entries gives the document one sequence an entry
  // that holds bases, in the file's order (an entry without bases, first or
  // later, makes none), while the document holds fewer than 16 sequences;
  // the first of them is taken even by a document that holds 16 (a drop).
  // The file is taken whole or not at all: every sequence is checked before
  // Revert makes room for it, and one refused takes the sequences made
  // before it away again, the document as it was, the failure going on
  // with words that say the design took none and which one was refused
  // (CImportRefusal). The list of further entries is emptied and its
  // entries freed whatever happens.
  OSErr ImportSequenceFile(AliasHandle alias, const std::function<void()>& taken = nullptr) override;
  // The sequences of the file as above; no entry with bases answers false,
  // saying so when the file holds several.
  bool TakeImportedFile(const CImportedSequence& imported, ConstStr255Param fileName, std::string& whyNone) override;
  // The base's words, then the sequences left out once the document holds
  // 16 and the records of a GenBank or EMBL file after its first, which the
  // reader does not read (kSequencesLeftOutAlert, through TellImportWords).
  void TellImportLeftOut(const CImportedSequence& imported, ConstStr255Param fileName) override;
  // The names of the sequences taken that lost characters, however many.
  void TellNamesChanged(const CImportedSequence& imported, ConstStr255Param fileName) override;
  // The words that say how many of a file's `held` sequences the document
  // took and that the rest were left out ('STR#' 1023), in the program's
  // text; empty when none was left out.
  static std::string SequencesLeftOutWords(int32_t took, int32_t held, ConstStr255Param fileName);
  // The words that say the document took the first of a GenBank or EMBL
  // file's `records` and left the others out ('STR#' 1023); empty for a
  // file of one record.
  static std::string RecordsLeftOutWords(int32_t records, ConstStr255Param fileName);

  // Requests and replies.
  // Every sequence of the document.
  std::vector<const CDNAObj*> GetSearchedSequences() const override;
  AEEventID GetFindEventID() const override;
  // One item in each of the three lists per amplicon request of every
  // sequence; the amplicon count becomes the number of items.
  void WriteFindRequest(TAppleEvent& request) override;
  // 'MULT': the four 3'-end limits of the preference, the spacing and the
  // Tm spread.
  void WriteKindRequestExtras(TAppleEvent& request) override;
  // A set of amplicon count x 60 bytes.
  CPrimerPair* ReadPrimerPair(const AEDescList& list, int16_t index) override;
  // 'TmLI' and 'GCLI': one profile per sequence.
  void ReadProfiles(const TAppleEvent& reply) override;
  // 'FRLI': one statistics record per amplicon.
  void ReadSearchStatistics(const TAppleEvent& reply) override;

  // Archive exchange.
  CPCRDocData* DoMakeDocRecord() override;
  CResultsData* DoMakeResultsRecord() override;
  // The settings and the amplicon count first, then the base's reading.
  void ReadFromRecord(CPCRDocData* record) override;
  void WriteKindExtras(CPCRDocData* record) override;
  // The base's reasons, then the three settings outside the ranges the
  // record holds.
  EUnstorable WhyUnstorable() const override;
  // Each stored set's first pair against the stored length of its
  // sequence (-20006 when it lies beyond).
  void CheckPrimersAgainstSequence(CPCRDocData* record) override;
  void GetExportName(StringPtr name) const override;

  // The best set, amplicon by amplicon (line feeds).
  void WriteResultsReport(CTextBuffer& buffer) override;

  int16_t GetThreePrimeEndPreference() const { return fThreePrimeEndPreference; }
  void SetThreePrimeEndPreference(int16_t value) { fThreePrimeEndPreference = value; }
  int32_t GetMinAmpliconSpacing() const { return fMinAmpliconSpacing; }
  void SetMinAmpliconSpacing(int32_t value) { fMinAmpliconSpacing = value; }
  int16_t GetMaxTmDiffBetweenSets() const { return fMaxTmDiffBetweenSets; }
  void SetMaxTmDiffBetweenSets(int16_t value) { fMaxTmDiffBetweenSets = value; }

  CMultiplexPCRResults& MultiplexResults() const;

 private:
  void SetDefaultSettings();
  // The entries of a file that hold bases, and how many of them became
  // sequences.
  struct CEntriesTaken {
    int32_t held = 0;
    int32_t took = 0;
    // The names taken that lost characters, and the first of them.
    int32_t namesLost = 0;
    Str255 lostName = {0};
  };
  // What the last import took of its file.
  CEntriesTaken fEntriesTaken;

  int16_t fThreePrimeEndPreference = kDefaultThreePrimeEndPreference;
  int32_t fMinAmpliconSpacing = kDefaultMinAmpliconSpacing;
  int16_t fMaxTmDiffBetweenSets = kDefaultMaxTmDiffBetweenSets;
};

// TBatchPCRDocument: a batch of up to 48 sequence files, each turned into a
// design document of one of six kinds, searched one after another and
// summarised. Each member is a TDocumentFuture: the promise of a design
// document that is made only when needed (to search, to show, to report)
// and that is stored into the open archive and closed again when finished,
// so that a batch of 48 does not keep 48 documents open.
//
// A member is in one of three conditions:
//   unopened  no document, no record: only the alias of its sequence file;
//             its kind can still change
//   open      fDocument set
//   stored    a record id set, the document closed (after Finish, unless
//             the user opened its window)
//
// The run (RunNext): the first waiting member's document gets a find
// command; when that document announces its primers (change 2010), the
// member is finished and the next waiting one starts; the run ends by
// itself when no member is waiting. A member that cannot be stored stays
// open, unsaved, its window shown, and the run goes on; the failure is
// raised once the next member has started. A member the run cannot start
// (its file gone or unreadable, its search not sent or refused by the
// queue) is passed: it reads "Not Ready" and waits no more, the run goes
// on with the next, and the failure is said, an import's in the error
// alert naming the member's file.
//
// Finishing stores the member in the archive: without an open archive it
// fails with kBatchNeedsArchiveErr (the member stays open, nothing is
// lost) instead of storing into nothing. A store that fails names the
// member in the error alert.
//
// A member's design that holds what is stored nowhere (searched, or
// changed since it was stored) is asked about as any changed design is
// when the batch closes and when the program quits (the quit reaches the
// member's window, or the batch's): Save stores it as the batch does,
// Don't Save drops the design (the member goes back to its file or its
// record; one made from an entry of a file, which has neither, leaves the
// batch), Cancel keeps it, the batch and the program. Closing the
// member's own window stores it, as finishing does.
#pragma once

#include "converter/documents/OVDocument.h"
#include "platform/classlib/DragDrop.h"
#include "platform/classlib/TCommand.h"
#include "platform/managers/Drag.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CNeoPersist;
struct CImportedSequence;
class TBatchPCRDocument;
class TBatchPreferenceDocument;
class TDNAPCRDocument;
class TView;

class TApplication;

// Frees every document the application still has open: the batches first,
// since a batch frees its member documents and its own preferences itself
// (freed in list order, a member or those preferences would go before the
// batch that frees them again).
void FreeOpenDocuments(TApplication& application);

// The batch document's counter of "Batch #<n>" (1 at start-up).
extern int16_t gBatchUntitledCount;

// Finishing a member needs the archive open.
constexpr OSErr kBatchNeedsArchiveErr = fnfErr;
constexpr int16_t kBatchMessagesID = 1014;
constexpr int32_t kBatchNeedsArchiveMessage = (int32_t(kBatchMessagesID) << 16) | 1;
// What the error alert says could not be done when a member's file could
// not be imported, or a member could not be stored: ^0 the member's name.
constexpr int16_t kMemberNotImportedOperation = 2;
constexpr int16_t kMemberNotStoredOperation = 3;

// Commands of the batch.
constexpr CommandNumber kTargetRepeatInAllCommand = 4003;
constexpr CommandNumber kFindAndExcludeInAllCommand = 4004;
constexpr CommandNumber kBatchDeleteCommandNumber = 9005;

// What a drop on a batch or on Find and Exclude Similar's list does not
// take, in the error alert of CDropRefusals (items of the list of drops,
// 'STR#' kDropWordsID): a dropped file of no sequence kind, a folder with
// no sequence file, a folder whose files cannot be listed. Their error is
// paramErr (a file the list does not take), the listing's own for the last.
constexpr int32_t kDropNotSequenceFileMessage = (int32_t(kDropWordsID) << 16) | 10;
constexpr int32_t kDropFolderWithoutSequenceMessage = (int32_t(kDropWordsID) << 16) | 11;
constexpr int32_t kDropFolderNotListedMessage = (int32_t(kDropWordsID) << 16) | 12;
// The kinds a drop of sequence files takes (IsImportableFileType).
const CDroppedFileKinds& DroppedSequenceFileKinds();

// The six member kinds (1..6) and the document-kind command each makes.
struct BatchMemberKind {
  int16_t kind;
  const char* name;  // Mac Roman ("TaqMan" + 0xA8)
  CommandNumber command;
};
const BatchMemberKind* FindBatchMemberKind(int16_t kind);

class TDocumentFuture : public TObject {
  CL_DECLARE_CLASS(TDocumentFuture, TObject)

 public:
  TDocumentFuture() = default;
  TDocumentFuture(const TDocumentFuture&) = delete;
  TDocumentFuture& operator=(const TDocumentFuture&) = delete;
  // Disposes the alias and frees the document.
  ~TDocumentFuture() override;

  // Keeps the alias (taken over; may be nil) and the batch, and is
  // appended to the batch at once.
  void IDocumentFuture(AliasHandle alias, TBatchPCRDocument* batch);

  // The member's document, made on demand (from the record, or by
  // importing the file; a file of several sequences adds DNA PCR members
  // for the others).
  TDNAPCRDocument* GetDocument();
  bool HasDocument(const TOVDocument* document) const;
  // Stores the member in the archive and closes its document unless the
  // user opened its window. A failure names the member
  // (COperationFailure).
  void Finish();
  // Stores the member in the archive, its document left open; a failure
  // names the member (COperationFailure).
  void Store();
  // The member's design holds what is stored nowhere: it changed since it
  // was made from its file, read or stored (a search changes it; a design
  // of no bases never counts as changed).
  bool NeedsStoring() const;
  // Shows the member's window (made the first time).
  void Show();

  // Without a document or record, the name of the member's file, as its
  // alias recorded it: the file need not be there any more.
  void GetName(StringPtr name) const;
  // The name for an alert's words ("???" when even that cannot be had).
  std::string NameInWords() const;
  void GetKindName(StringPtr name) const;
  // The status's text; "No Sequence" for a member whose document holds no
  // bases (its file held none), "Not Ready" for one the run could not
  // start.
  void GetStatusText(StringPtr text) const;
  void GetTargetText(StringPtr text) const;
  void GetPrimersText(StringPtr text) const;
  int16_t GetKind() const { return fKind; }
  void SetKind(int16_t kind) { fKind = kind; }
  CommandNumber GetKindCommand() const;
  bool IsUnopened() const { return !fDocument && fRecordID == -1; }
  // Not for a member the run could not start.
  bool IsWaiting() const;
  bool IsDone() const;
  // The record of fRecordID in the open archive, with one reference for
  // the caller; nil for -1.
  CNeoPersist* GetRecord() const;

  TDNAPCRDocument* GetOpenDocument() const { return fDocument; }
  int32_t GetRecordID() const { return fRecordID; }
  int32_t GetStoredStatus() const { return fStatus; }
  bool IsWindowShown() const { return fWindowShown; }
  AliasHandle GetAlias() const { return fAlias; }

 private:
  friend class TBatchPCRDocument;
  int32_t StatusValue() const;
  TDNAPCRDocument* MakeDocument(CommandNumber command);
  // A member for each further entry of the file read, named by its entry
  // or else by the file and the entry's number.
  void MakeExtraMembers(const CImportedSequence& file);
  // Closes the design without storing it: the member goes back to its file
  // or its record.
  void DropDesign();

  // Kept while the document is open (the document holds a copy), so that
  // a member whose design is dropped is made again from its file.
  AliasHandle fAlias = nullptr;
  TDNAPCRDocument* fDocument = nullptr;
  int16_t fKind = 1;
  bool fWindowShown = false;
  int32_t fRecordID = -1;
  TBatchPCRDocument* fBatch = nullptr;
  int32_t fStatus = 1;
  // The run could not start the member (its file could not be imported, or
  // its search ended without an answer): it waits no more until its
  // document is made anew or the person changes it.
  bool fNotStarted = false;
  // The further entries of its file were made members.
  bool fEntriesMade = false;
};

// The batch view's side (the batch window, made from view resource 3000 by
// class name): told when the members or the run change.
class MBatchView {
 public:
  virtual ~MBatchView() = default;
  virtual void MembersAdded() = 0;
  virtual void MembersRemoved() = 0;
  virtual void UpdateButtons() = 0;
  virtual void UpdateRunButton() = 0;
};

class TBatchPCRDocument : public TOVDocument, public MBatchOwner {
  CL_DECLARE_CLASS(TBatchPCRDocument, TOVDocument)

 public:
  static constexpr int16_t kWindowViewID = 3000;
  static constexpr int16_t kMaxMembers = 48;

  TBatchPCRDocument() = default;
  // Frees every member (with its document), then the preferences.
  ~TBatchPCRDocument() override;
  void IBatchPCRDocument();

  bool MakeUntitledName(StringPtr title) override;
  void MakeWindows() override;
  int16_t GetMaxImportFiles() const override { return kMaxMembers; }
  void ShowDocumentWindow() override;
  void DoSetupMenus() override;
  bool DoMenuCommand(CommandNumber command) override;
  void DoUpdate(ChangeID change, TObject* changedObject, TObject* changedBy) override;
  void MemberWindowClosed(TOVDocument* member) override;
  // The running member's search ended without an answer: the member is
  // passed and the run goes on (through a posted change 2010, as after an
  // answer).
  void MemberSearchFailed(TOVDocument* member) override;
  // Closing a batch never asks to save the batch; it asks about each member
  // that holds what is stored nowhere (TBatchCloseCommand).
  int32_t GetChangeCount() const override { return 0; }
  TCommand* MakeCloseCommand(CommandNumber command) override;
  TCommand* MakeMemberCloseCommand(TOVDocument* member, CommandNumber command) override;
  // Each member that holds what is stored nowhere, in the batch's order, is
  // asked about (AskAboutMember).
  void AskAboutMembersNotStored(bool endRequested);
  // The close of a member's design, as the quit or a script closes it:
  // asked about when `askToSave` (AskAboutMember); then its windows are
  // hidden as its own window's close hides them, the design kept in the
  // batch, unless it was dropped.
  void CloseMember(TOVDocument* design, bool askToSave, bool endRequested);

  // ---- members (rows are 1-based positions)
  void AddMember(TDocumentFuture* member);
  // Takes the member out without freeing it.
  void RemoveMember(TDocumentFuture* member);
  // Takes those of the members that are in the batch out, without freeing
  // them, in one walk of the list.
  void RemoveMembers(const std::vector<TDocumentFuture*>& members);
  int32_t CountMembers() const { return int32_t(fMembers.size()); }
  TDocumentFuture* GetMemberAt(int32_t row) const;
  void GetMemberName(int32_t row, StringPtr text) const;
  void GetMemberKindName(int32_t row, StringPtr text) const;
  int16_t GetMemberKind(int32_t row) const;
  void GetMemberStatusText(int32_t row, StringPtr text) const;
  void GetMemberTargetText(int32_t row, StringPtr text) const;
  void GetMemberPrimersText(int32_t row, StringPtr text) const;
  bool IsMemberUnopened(int32_t row) const;
  void SetMemberKind(int16_t kind, int32_t row);
  void ShowMemberAt(int32_t row);
  void SetKindOfUnopenedMembers(int16_t kind);
  bool IsEmpty() const { return fMembers.empty(); }
  int32_t CountWaiting() const;
  bool HasDoneMember() const;
  bool IsFull() const { return CountMembers() >= GetMaxImportFiles(); }
  // Every dragged item carries the 'hfs ' flavour (false for none).
  bool AcceptsDrag(const std::vector<std::vector<OSType>>& itemFlavours) const;

  // ---- actions
  // Chooses sequence files (command 9896); each becomes a member. The
  // choice holds at most as many files as the batch has room for (files
  // dropped on the batch are not limited).
  void AddMembersFromFiles();
  // Adds the files as members, in order (an alias each).
  void AddMembersForFiles(const std::vector<FSSpec>& files);
  void ToggleRunning();
  void RunNext();
  void MakeSummary();
  void MakeBatchOrder();
  void ShowPreferences();
  void FinishMemberOf(TOVDocument* document);
  // Target a repeat motif in every member: answers how many members had
  // it (alert 1002 when the dialog was accepted and none had).
  int32_t TargetRepeatInAll(ConstStr255Param motif, int16_t count, bool fromStart);
  // Marks, in every member, the regions similar to any of the sequences
  // (base codes); alert 1009 with the changed members' names, or 1008 when
  // none changed.
  int32_t FindAndExcludeInAll(const std::vector<std::vector<uint8_t>>& sequences, int32_t window, double fraction);
  // Commands 4003 and 4004: the target dialog (2011) or the find-and-
  // exclude dialog (2020), posed modally and closed however they end; on
  // OK the tool runs over every member.
  void AskTargetRepeatInAll();
  void AskFindAndExcludeInAll();

  bool IsRunning() const { return fRunning; }
  TDNAPCRDocument* GetRunningDocument() const { return fRunningDocument; }
  TDocumentFuture* GetRunningMember() const { return fRunningMember; }
  TBatchPreferenceDocument* GetPreferences() const { return fPreferences; }
  void SetBatchView(MBatchView* view) { fBatchView = view; }
  MBatchView* GetBatchView() const { return fBatchView; }

  // While one is held, the batch view hears of the members added or
  // removed once, when the last one held ends: a drop of thousands of files
  // updates the buttons and the table once, not once a member (each update
  // walks every member).
  class CMemberChanges {
   public:
    explicit CMemberChanges(TBatchPCRDocument& batch) : fBatch(batch) { ++fBatch.fHeldChanges; }
    ~CMemberChanges() noexcept(false);
    CMemberChanges(const CMemberChanges&) = delete;
    CMemberChanges& operator=(const CMemberChanges&) = delete;

   private:
    TBatchPCRDocument& fBatch;
  };
  // The member documents the batch made are titled after their sequence.
  void GetBatchTitle(StringPtr title) const { GetTitle(title); }

 private:
  friend class TDocumentFuture;
  // A member whose file could not be imported: its name, the failure.
  struct CNotImported {
    std::string name;
    OSErr error;
    int32_t message;
  };
  // The error alert naming the member's file and why.
  static void SayNotImported(const CNotImported& failure);
  // The save-changes question about a member whose design holds what is
  // stored nowhere (nothing is asked about any other), its title named:
  // Save stores it (a failure goes on, naming it), Don't Save drops its
  // design, Cancel raises userCanceledErr. At the system's request to end
  // (`endRequested`) a value its window refuses is given up first. Answers
  // false when the design was dropped.
  bool AskAboutMember(TDocumentFuture& member, bool endRequested);
  // Closes the member's design unstored (TDocumentFuture::DropDesign); a
  // member with neither file nor record leaves the batch.
  void DropMemberDesign(TDocumentFuture* member);
  std::vector<TDocumentFuture*> fMembers;
  MBatchView* fBatchView = nullptr;
  int32_t fHeldChanges = 0;
  bool fAddedWhileHeld = false;
  bool fRemovedWhileHeld = false;
  bool fRunning = false;
  TDNAPCRDocument* fRunningDocument = nullptr;
  TDocumentFuture* fRunningMember = nullptr;
  TBatchPreferenceDocument* fPreferences = nullptr;
};

// The close of a batch (no member given) or of a member's design: with
// fAskToSave (a person's close, a quit that asks) the members holding what
// is stored nowhere are asked about first (TBatchPCRDocument), then the
// batch closes as a document does; a member's design closes as
// TBatchPCRDocument::CloseMember says.
class TBatchCloseCommand : public TCloseDocCommand {
  CL_DECLARE_CLASS(TBatchCloseCommand, TCloseDocCommand)

 public:
  TBatchCloseCommand() = default;
  void IBatchCloseCommand(CommandNumber number, TBatchPCRDocument* batch, TOVDocument* member);
  void DoIt() override;

 private:
  TBatchPCRDocument* fBatch = nullptr;
  TOVDocument* fMember = nullptr;
};

// Deletes the member of a row; undo puts it back at the end of the list.
class TBatchDeleteCommand : public TCommand {
  CL_DECLARE_CLASS(TBatchDeleteCommand, TCommand)

 public:
  TBatchDeleteCommand() = default;
  ~TBatchDeleteCommand() override;
  void IBatchDeleteCommand(TBatchPCRDocument* batch, int32_t row);
  void DoIt() override;
  void UndoIt() override;
  void Commit() override;
  TDocumentFuture* GetMember() const { return fMember; }

 private:
  TBatchPCRDocument* fBatch = nullptr;
  TDocumentFuture* fMember = nullptr;
  bool fCommitted = false;
};

// Adds dropped files and the importable files of dropped folders (one
// level deep): a dropped file by the type its flavour carries, a folder's
// files by the type a dropped file counts as (DroppedFileTypeOf: a picture
// is not taken); undo takes the members it added out, redo puts them back.
// A member is made without reading its file, so the drop first asks that
// each file can be read. What it does not take (a file of another kind, a
// folder without a sequence file, a file that may not be read: permErr and
// the import's words for it) is kept in its refusals, which the view
// settles and says in one alert.
class TBatchDropCommand : public TCommand {
  CL_DECLARE_CLASS(TBatchDropCommand, TCommand)

 public:
  TBatchDropCommand() = default;
  ~TBatchDropCommand() override;
  // The dropped items (files, or folders of type kFolderFileType); the
  // members are added at once.
  void IBatchDropCommand(TBatchPCRDocument* batch, const std::vector<HFSFlavor>& items);
  void DoIt() override {}
  void UndoIt() override;
  void RedoIt() override;
  void Commit() override;
  const std::vector<TDocumentFuture*>& GetMembers() const { return fMembers; }
  const CDropRefusals& GetRefusals() const { return fRefusals; }

 private:
  void AddDroppedFile(const FSSpec& spec);
  TBatchPCRDocument* fBatch = nullptr;
  std::vector<TDocumentFuture*> fMembers;
  bool fInBatch = true;
  CDropRefusals fRefusals;
};

// Whether the batch takes a file of this type ('NRV1', 'NRVI', 'DNA ',
// 'TEXT').
bool IsBatchFileType(OSType type);

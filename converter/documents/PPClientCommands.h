// The commands through which a design document talks to a request queue:
// client commands that carry one request and hand its reply to the
// document that asked (unless it has gone away meanwhile), and the command
// that starts a search.
//
// A primer answer whose error number ('errn') comes with the search's
// serial ('SVER') is a search the queue could not finish: its document
// says so (TOVDocument::SearchFailed), unless it has moved on to another
// search. Any other reply with an error number other than 0 or an error
// text ('errs') is reported through the application's Apple-event error
// report;
// with an error number the document is not told, except that a failed
// progress request clears the document's pending flag so that it asks
// again, and a refused search, or a failed request for a job's progress
// or primers, lets the search go. A reply the document cannot read is
// said where it is read, in the error alert (kSearchAnswerNotReadMessage),
// and the document lets its search go, ready to search again.
#pragma once

#include "platform/classlib/TClientCommand.h"

#include <cstdint>
#include <functional>
#include <string>

class TDocument;
class TOVDocument;

// The message of the error alert that says a search's answer could not be
// read and that the design is ready to search again (the program's list of
// error messages, 'STR#' 130).
constexpr int32_t kSearchAnswerNotReadMessage = (130 << 16) | 13;

// The application's Apple-event error report: command number, error number
// and text (Mac Roman). The application's start-up installs its report
// (TAmpliScribeApplication::ReportAppleEventError); a test may replace it.
extern std::function<void(int32_t command, int16_t error, const std::string& text)> gReportAppleEventError;

class TPPClientCommand : public TClientCommand {
  CL_DECLARE_CLASS(TPPClientCommand, TClientCommand)

 public:
  TPPClientCommand();
  TPPClientCommand(const TPPClientCommand&) = delete;
  TPPClientCommand& operator=(const TPPClientCommand&) = delete;
  ~TPPClientCommand() override;
  void IPPClientCommand(TOVDocument* document, const TAppleEvent& request);

  void HandleReply(const AppleEvent& reply) override;
  void Completed() override;
  virtual void ProcessReply() {}
  // A reply whose error number is not 0 (the document gets no answer; the
  // kinds may tell it that its request failed).
  virtual void ProcessFailedReply() {}
  // A reply whose error number `error` is not 0, first: true when it is the
  // answer of a search that could not finish, which the document has taken
  // (nothing else is reported).
  virtual bool TakeFailedSearch(const TAppleEvent&, OSErr) { return false; }
  // ProcessReply failed: the document lets its search go (DropSearch), the
  // queue asked to cancel a job it may still run.
  virtual void LetUnreadSearchGo(TOVDocument& document);

  // The document is being freed: every command of it that still waits
  // forgets it.
  static void OrphanCommandsOf(TDocument* document);
  bool IsOrphaned() const { return fOrphaned != 0; }

 protected:
  // The context document when it is still one of the application's
  // documents and the command is not orphaned; else null.
  TOVDocument* LiveDocument() const;

 private:
  TOVDocument* fDocument = nullptr;
  uint8_t fOrphaned = 0;
};

class TFindPrimersClientCommand : public TPPClientCommand {
  CL_DECLARE_CLASS(TFindPrimersClientCommand, TPPClientCommand)

 public:
  TFindPrimersClientCommand() = default;
  void ProcessReply() override;
  // The queue did not take the search: the document lets it go, ready to
  // calculate again (no job will answer it).
  void ProcessFailedReply() override;
};

class TGetProgressInfoClientCommand : public TPPClientCommand {
  CL_DECLARE_CLASS(TGetProgressInfoClientCommand, TPPClientCommand)

 public:
  TGetProgressInfoClientCommand() = default;
  void ProcessReply() override;
  // The next poll may ask again; a failure for the document's job drops it.
  void ProcessFailedReply() override;
};

class TGetPrimersClientCommand : public TPPClientCommand {
  CL_DECLARE_CLASS(TGetPrimersClientCommand, TPPClientCommand)

 public:
  TGetPrimersClientCommand() = default;
  void ProcessReply() override;
  // A failure for the document's job drops it.
  void ProcessFailedReply() override;
  // The queue's answer that the search could not finish, for the
  // document's search: its SearchFailed.
  bool TakeFailedSearch(const TAppleEvent& reply, OSErr error) override;
  // The queue let the job go when it answered: nothing is cancelled.
  void LetUnreadSearchGo(TOVDocument& document) override;
};

// Command 8008: the document's FindPrimers. Made while another process's
// Apple event is handled (a script's), the search is the script's: its
// failure is said on standard error, not in an alert.
class TFindPrimerPairCommand : public TCommand {
  CL_DECLARE_CLASS(TFindPrimerPairCommand, TCommand)

 public:
  static constexpr int32_t kCommandNumber = 8008;
  TFindPrimerPairCommand() = default;
  void IFindPrimerPairCommand(TOVDocument* document);
  void DoIt() override;

 private:
  TOVDocument* fDocument = nullptr;
  bool fAskedByScript = false;
};

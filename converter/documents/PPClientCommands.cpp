#include "converter/documents/PPClientCommands.h"

#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/OVDocument.h"
#include "converter/documents/RequestProtocol.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Seams.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <vector>

std::function<void(int32_t, int16_t, const std::string&)> gReportAppleEventError;

namespace {

// Before start-up nothing is reported.
const SeamReset kReportSeam(kDocumentSeams, [] { gReportAppleEventError = nullptr; });

std::vector<TPPClientCommand*>& LiveCommands() {
  static std::vector<TPPClientCommand*> commands;
  return commands;
}

bool IsOpenDocument(const TDocument* document) {
  if (!gApplication || !document) return false;
  for (ArrayIndex i = 1; i <= gApplication->GetDocumentCount(); ++i)
    if (gApplication->DocumentAt(i) == document) return true;
  return false;
}

}  // namespace

TPPClientCommand::TPPClientCommand() { LiveCommands().push_back(this); }

TPPClientCommand::~TPPClientCommand() {
  auto& live = LiveCommands();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void TPPClientCommand::IPPClientCommand(TOVDocument* document, const TAppleEvent& request) {
  IClientCommand(0, document, request);
  fDocument = document;
  fOrphaned = 0;
}

void TPPClientCommand::OrphanCommandsOf(TDocument* document) {
  for (TPPClientCommand* c : LiveCommands())
    if (c->fDocument == document) {
      c->fDocument = nullptr;
      c->fOrphaned = 1;
    }
}

TOVDocument* TPPClientCommand::LiveDocument() const {
  return !fOrphaned && IsOpenDocument(fDocument) ? fDocument : nullptr;
}

void TPPClientCommand::HandleReply(const AppleEvent& reply) {
  TClientCommand::HandleReply(reply);
  TAppleEvent r(reply);
  const int32_t error = r.HasParameter(keyErrorNumber) ? r.ReadLong(keyErrorNumber) : 0;
  Str255 text = {0};
  if (r.HasParameter(keyErrorString)) r.ReadText(keyErrorString, text);
  // A search the queue could not finish is said by its document.
  if (error != 0 && LiveDocument() && TakeFailedSearch(r, OSErr(error))) return;
  if ((error != 0 || text[0] != 0) && gApplication && gReportAppleEventError)
    gReportAppleEventError(GetCommandNumber(), int16_t(error), PStrToString(text));
  if (error != 0) {
    if (LiveDocument()) ProcessFailedReply();
    return;
  }
  if (!LiveDocument()) return;
  try {
    ProcessReply();
  } catch (const Failure& failure) {
    // The document could not take the reply in. It is said here, where it
    // happened: the answers of this copy's own queue come as events of
    // their own while the queue handles the request, and a failure let go
    // on would become the error of a reply nobody waits for, leaving the
    // design calculating without a word. The design lets the search go, so
    // that the person can search again.
    if (TOVDocument* document = LiveDocument()) LetUnreadSearchGo(*document);
    if (gApplication) gApplication->ShowError(failure.GetError(), kSearchAnswerNotReadMessage);
  }
}

void TPPClientCommand::LetUnreadSearchGo(TOVDocument& document) {
  document.CancelRemoteJob();
  document.DropSearch();
}

void TPPClientCommand::Completed() {}

void TFindPrimersClientCommand::ProcessReply() {
  LiveDocument()->ReceiveJobID(TAppleEvent(GetReply()).ReadLong(keyJobID));
}

void TFindPrimersClientCommand::ProcessFailedReply() {
  // Only the document's last search: an earlier one refused late leaves
  // the search that replaced it running.
  TOVDocument* document = LiveDocument();
  if (GetRequest().ReadLong(keySearchSerial) == document->GetSearchSerial()) document->DropSearch();
}

void TGetProgressInfoClientCommand::ProcessReply() {
  TAppleEvent r(GetReply());
  Str255 text;
  r.ReadText(keyProgress, text);
  LiveDocument()->ReceiveProgress(r.ReadBoolean(keyDone), text);
}

void TGetProgressInfoClientCommand::ProcessFailedReply() {
  TOVDocument* document = LiveDocument();
  document->ClearProgressPending();
  document->DropFailedJob(GetRequest().ReadLong(keyJobID));
}

void TGetPrimersClientCommand::ProcessReply() {
  LiveDocument()->ReceivePrimers(GetReply());
}

void TGetPrimersClientCommand::ProcessFailedReply() { LiveDocument()->DropFailedJob(GetRequest().ReadLong(keyJobID)); }

bool TGetPrimersClientCommand::TakeFailedSearch(const TAppleEvent& reply, OSErr error) {
  if (!reply.HasParameter(keySearchSerial)) return false;
  TOVDocument* document = LiveDocument();
  // The failure of a search the document has moved on from says nothing.
  if (reply.ReadLong(keySearchSerial) != document->GetSearchSerial()) return true;
  document->SearchFailed(error);
  return true;
}

void TGetPrimersClientCommand::LetUnreadSearchGo(TOVDocument& document) { document.DropSearch(); }

void TFindPrimerPairCommand::IFindPrimerPairCommand(TOVDocument* document) {
  fDocument = document;
  fAskedByScript = HandlingAnotherProcessEvent();
  ICommand(kCommandNumber, document, false, false);
}

void TFindPrimerPairCommand::DoIt() {
  if (!fDocument) return;
  fDocument->SetSearchAskedByScript(fAskedByScript);
  fDocument->FindPrimers();
}

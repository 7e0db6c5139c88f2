#include "converter/export/AutomationServer.h"

#include "converter/documents/AmpliScribeApplication.h"
#include "converter/export/Converter.h"
#include "converter/export/ProgramStartup.h"
#include "converter/export/XMLWriter.h"
#include "platform/automation/AppleEventTransport.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/BusConnection.h"
#include "platform/classlib/Owners.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/display/DisplayStartup.h"
#include "platform/toolbox/Alerts.h"
#include "platform/win32/Desktop.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>

namespace {

// Server state: the object and its bus form. The object serves until the
// program ends: a quit (a client's Quit, SIGTERM) is certain only once its
// questions are answered, and one the person at the display cancels leaves
// the program serving as before. The name is owned from its claim (at the
// single-instance check, or at registration) until the server is revoked.
struct ServerState {
  std::unique_ptr<ConverterApplication> application;
  std::unique_ptr<CAutomationObject> object;
};
ServerState gServer;
std::unique_ptr<CBusConnection> gBus;
bool gNameOwned = false;

bool ClaimConverterName(CBusConnection& bus) {
  if (!gNameOwned) gNameOwned = bus.ClaimName(kConverterBusName);
  return gNameOwned;
}

// The program's bus connection, opened on first use; null without a bus.
CBusConnection* ProgramBus() {
  if (!gBus) {
    try {
      gBus = CBusConnection::OpenSession();
    } catch (const Failure&) {
      return nullptr;
    }
  }
  return gBus.get();
}

// Runs a converter operation under a failure handler: the application
// object must exist; the frame is minimised, then hidden, first.
template <typename F>
int32_t Guarded(char* message, bool beep, F&& operation) {
  try {
    if (!gApplication) {
      if (beep) SysBeep(0);
      return -1;
    }
    return operation();
  } catch (const Failure& failure) {
    if (message) message[0] = 0;
    return int32_t(int16_t(failure.GetError()));
  } catch (const std::bad_alloc&) {
    if (message) message[0] = 0;
    return memFullErr;
  }
}

template <typename F>
int32_t GuardedOperation(char* message, F&& operation) {
  return Guarded(message, true, [&] {
    MinimizeMainWindow();
    HideMainWindow();
    return operation();
  });
}

// The bus form of the object: its methods and properties over one
// ConverterApplication, each with its own signature. Initialize and Finish
// answer their code alone: the converter leaves their message empty.
std::unique_ptr<CAutomationObject> PublishConverterObject(CBusConnection& bus, ConverterApplication& app) {
  auto object = std::make_unique<CAutomationObject>(bus, kConverterObjectPath, kConverterInterface);
  const CAutomationParams result{{"result", "i"}};
  object->AddMethod("Initialize", {}, result, [&app](const CAutomationValues&) {
    std::string message;
    return CAutomationValues{app.Initialize(message)};
  });
  object->AddMethod("Finish", {}, result, [&app](const CAutomationValues&) {
    std::string message;
    return CAutomationValues{app.Finish(message)};
  });
  object->AddMethod("Convert", {{"input", "s"}, {"output", "s"}}, {{"result", "i"}, {"message", "s"}},
                    [&app](const CAutomationValues& args) {
                      std::string message;
                      const int32_t code =
                          app.Convert(std::get<std::string>(args[0]), std::get<std::string>(args[1]), message);
                      return CAutomationValues{code, message};
                    });
  object->AddMethod("Quit", {}, result, [&app](const CAutomationValues&) {
    // Answered at once: the quit's questions come after, in the loop.
    return CAutomationValues{app.Quit()};
  });
  object->AddMethod("Raise", {}, result, [&app](const CAutomationValues&) {
    app.Raise();
    return CAutomationValues{int32_t(0)};
  });
  object->AddProperty("Name", "s", [&app] { return CAutomationValue(app.GetName()); });
  object->AddProperty("FullName", "s", [&app] { return CAutomationValue(app.GetFullName()); });
  object->AddProperty("Application", "o", [&app] { return CAutomationValue(app.GetApplication()); });
  object->AddProperty("Parent", "o", [&app] { return CAutomationValue(app.GetApplication()); });
  object->AddProperty(
      "Visible", "b", [&app] { return CAutomationValue(app.GetVisible() != 0); },
      [&app](const CAutomationValue& v) { app.SetVisible(std::get<bool>(v)); });
  object->Publish();
  return object;
}

// A failed start: the object offers Raise alone in place of its methods,
// so that a second start still brings the frame with the start's alert
// forward while no conversion or other call runs in a program that could
// not start (a client's call of another method is refused by the bus).
void OfferOnlyRaise() {
  if (!gBus || !gServer.application) return;
  gServer.object.reset();
  ConverterApplication& app = *gServer.application;
  try {
    auto object = std::make_unique<CAutomationObject>(*gBus, kConverterObjectPath, kConverterInterface);
    object->AddMethod("Raise", {}, {{"result", "i"}}, [&app](const CAutomationValues&) {
      app.Raise();
      return CAutomationValues{int32_t(0)};
    });
    object->Publish();
    gServer.object = std::move(object);
  } catch (const std::exception&) {
    // The bus refused the object (a failure, or the bus library's error):
    // a second start brings nothing forward, and the alert waits in the
    // frame all the same.
  }
}

// The bus in the event loop: the loop's wait watches the connection and
// wakes for its traffic (and for the request to end), and the loop's idle
// step gives it its turn, which handles what has arrived without waiting.
// Once the start has failed (ServeFailedStart) the loop has ended: every
// wait serves the bus, the wait of the start's alert among them, and only
// Raise is offered.
class BusTrafficHandler : public WaitSource {
 public:
  BusTrafficHandler() { AddWaitSource(this); }
  ~BusTrafficHandler() override { RemoveWaitSource(this); }
  BusTrafficHandler(const BusTrafficHandler&) = delete;
  BusTrafficHandler& operator=(const BusTrafficHandler&) = delete;

  void ServeFailedStart() {
    fFailedStart = true;
    OfferOnlyRaise();
  }

  int WaitDescriptor() override { return gBus && !fQuitting ? gBus->WaitDescriptor() : -1; }
  bool WaitsToWrite() override { return gBus && !fQuitting && gBus->WaitsToWrite(); }
  int WaitTimeoutMs() override { return gBus && !fQuitting ? gBus->WaitTimeoutMs() : -1; }
  // Raise only shows the frame: safe in the middle of the alert's wait.
  bool ServedByEveryWait() override { return fFailedStart; }
  bool Serve() override {
    bool handled = false;
    if (fFailedStart) {
      (void)ProcessAutomationTraffic(0, &handled);
      return handled;
    }
    bool reachable = true;
    try {
      reachable = ProcessAutomationTraffic(0, &handled);
    } catch (...) {
      // The traffic failed (memory refused to it, which may go on at every
      // turn): a request to end is not kept waiting behind it.
      if (IsEndRequested() && !fQuitting) return Quit();
      throw;
    }
    // SIGTERM quits as Quit does, between calls: a conversion under way has
    // finished (its output whole), and the shut-down releases the name. A
    // bus that has gone away quits the same way, once: no client can reach
    // the server any more, and it would otherwise wait for nobody.
    if (!reachable && !fBusLostQuit) {
      std::fprintf(stderr, "OVXToXML: the session bus has gone away; no client can reach the converter, so it quits\n");
      fBusLostQuit = true;
      if (!fQuitting) return Quit();
    }
    if (IsEndRequested() && !fQuitting) return Quit();
    return handled;
  }

  // The quit was cancelled by the person at the display: the bus is
  // served again (unless it has gone away), and the next SIGTERM asks anew.
  void QuitStopped() {
    ForgetEndRequest();
    fQuitting = fBusLostQuit;
  }

 private:
  // The quit, once: the bus waits until its questions are answered. A quit
  // that cannot be made or run (no memory for it) ends the loop all the
  // same (TApplication::PostEndRequest).
  bool Quit() {
    fQuitting = true;
    (void)GuardedQuit();
    return true;
  }

  bool fQuitting = false;
  bool fBusLostQuit = false;
  bool fFailedStart = false;
};

// Another copy of the converter, reached over the bus: bringing it forward
// is its Raise method.
class BusRunningCopy : public RunningCopy {
 public:
  bool IsMinimized() const override { return false; }
  bool IsVisible() const override { return true; }
  void Restore() override {}
  void Show(int16_t) override {}
  void BringToFront() override {
    CBusConnection* bus = ProgramBus();
    if (!bus) return;
    try {
      CAutomationClient(*bus, kConverterBusName, kConverterObjectPath, kConverterInterface).Call("Raise", {}, 2000);
    } catch (const Failure&) {
      // The other copy went away meanwhile: nothing to bring forward.
    }
  }
};

// Step 5 over the bus: the look for another copy is the claim of the name
// itself, in one step, so that of copies started at once exactly one runs.
// The copy that gets the name keeps it for its server (step 8); the others
// find the owner running.
class BusRunningCopyFinder : public RunningCopyFinder {
 public:
  std::unique_ptr<RunningCopy> Find(const std::string& windowClass) override {
    if (windowClass != kMainWindowClass) return nullptr;
    CBusConnection* bus = ProgramBus();
    try {
      if (!bus || ClaimConverterName(*bus)) return nullptr;
    } catch (const Failure&) {
      return nullptr;
    }
    return std::make_unique<BusRunningCopy>();
  }
};

// This copy's service to other copies while its application runs: the
// design requests they send (Apple events on the program's bus) reach this
// copy's request queue under the bus name kCopyNamePrefix + "p<pid>", and
// this copy's own requests to another copy leave by the same transport.
class CopyRequestService {
 public:
  ~CopyRequestService() { SetServerCopyLister(nullptr); }
  CopyRequestService() {
    CBusConnection* bus = ProgramBus();
    if (!bus) return;
    fTransport = std::make_unique<CAppleEventTransport>(*bus);
    // The server chooser offers the other copies of this user on the bus.
    SetServerCopyLister([transport = fTransport.get()] { return transport->ListCopies(); });
    try {
      fTransport->Serve(CAppleEventTransport::DefaultCopyName());
    } catch (const std::exception&) {
      // The copy's name is taken or the bus refused the object: other
      // copies cannot send to this one, which still designs and converts
      // on its own (nothing is lost).
    }
  }

 private:
  std::unique_ptr<CAppleEventTransport> fTransport;
};

}  // namespace

int32_t GuardedQuit() {
  return Guarded(nullptr, false, [] {
    gApplication->PostEndRequest();
    return int32_t(0);
  });
}

int32_t GuardedInitializeConverter(char* message) {
  return GuardedOperation(message, [&] { return InitializeConverter(message); });
}

int32_t GuardedFinishConverter(char* message) {
  return GuardedOperation(message, [&] { return FinishConverter(message); });
}

int32_t GuardedConvert(const char* inputPath, const char* outputPath, char* message) {
  const int32_t code = GuardedOperation(message, [&] { return ConvertFileToXML(inputPath, outputPath, message); });
  // A failure caught on the way answers the plain text of its error too, as
  // the command line shows it (-1, no application object, stays silent).
  if (code < 0 && gApplication && message && !message[0]) {
    std::strncpy(message, ConversionErrorMessage(code), kConverterMessageSize - 1);
    message[kConverterMessageSize - 1] = 0;
  }
  return code;
}

ConverterApplication::ConverterApplication(FrameWindow& mainWindow, std::string fullName, std::string name)
    : fMainWindow(mainWindow), fFullName(std::move(fullName)), fName(std::move(name)) {}

int32_t ConverterApplication::GetVisible() const { return fMainWindow.IsVisible() ? 1 : 0; }

void ConverterApplication::SetVisible(bool visible) { fMainWindow.Show(visible ? SW_SHOW : SW_HIDE); }

void ConverterApplication::Raise() {
  if (fMainWindow.IsMinimized()) {
    fMainWindow.Show(SW_RESTORE);
  } else if (!fMainWindow.IsVisible()) {
    fMainWindow.Show(SW_SHOW);
  }
}

int32_t ConverterApplication::Initialize(std::string& message) {
  char buffer[kConverterMessageSize] = {};
  const int32_t code = GuardedInitializeConverter(buffer);
  message = buffer;
  return code;
}

int32_t ConverterApplication::Finish(std::string& message) {
  char buffer[kConverterMessageSize] = {};
  const int32_t code = GuardedFinishConverter(buffer);
  message = buffer;
  return code;
}

int32_t ConverterApplication::Convert(const std::string& inputPath, const std::string& outputPath,
                                      std::string& message) {
  // The server's folder is not its client's: a relative path would name
  // another file than the client meant. Refused as an invalid path.
  auto relative = [](const std::string& path) { return !path.empty() && path[0] != '/'; };
  if (relative(inputPath) || relative(outputPath)) {
    message = kConvertMessages[kArchiveBadPath];
    return kArchiveBadPath;
  }
  char buffer[kConverterMessageSize] = {};
  const int32_t code = GuardedConvert(inputPath.c_str(), outputPath.c_str(), buffer);
  message = buffer;
  return code;
}

int32_t ConverterApplication::Quit() { return GuardedQuit(); }

int32_t RegisterAutomationServer(FrameWindow& mainWindow) {
  // A name claimed at the single-instance check is kept.
  gServer.object.reset();
  gServer = ServerState();
  CBusConnection* bus = ProgramBus();
  if (!bus) return connectionInvalid;
  try {
    gServer.application = std::make_unique<ConverterApplication>(mainWindow, GetModulePath().substr(0, 259),
                                                                  LoadProgramString(kApplicationNameString).substr(0, 199));
    gServer.object = PublishConverterObject(*bus, *gServer.application);
    // Owned already when the single-instance check claimed it.
    if (!ClaimConverterName(*bus)) RaiseFailure(dupFNErr);
  } catch (const Failure& failure) {
    RevokeAutomationServer();
    return failure.GetError();
  } catch (const std::bad_alloc&) {
    RevokeAutomationServer();
    return memFullErr;
  }
  return 0;
}

void RevokeAutomationServer() {
  gServer.object.reset();
  if (gNameOwned && gBus) gBus->ReleaseName(kConverterBusName);
  gNameOwned = false;
  gServer = ServerState();
}

ConverterApplication* GetConverterApplication() { return gServer.application.get(); }

bool ProcessAutomationTraffic(int timeoutMs, bool* handled) {
  if (handled) *handled = false;
  if (!gBus) return true;
  const bool any = timeoutMs > 0 ? gBus->WaitAndProcess(timeoutMs) : gBus->ProcessPending();
  if (handled) *handled = any;
  return !gBus->IsLost();
}

void InstallBusRunningCopyFinder() {
  static BusRunningCopyFinder finder;
  SetRunningCopyFinder(&finder);
}

EntryServices MakeConverterEntryServices() {
  EntryServices services;
  // The desktop program's frame is a window when there is a display.
  services.showFrame = [](FrameWindow& frame) {
    if (StartWindowedDisplay(kMainWindowClass)) frame.ShowOnDisplay();
  };
  services.registerAutomationServer = [](FrameWindow& frame) { return RegisterAutomationServer(frame) == 0; };
  services.revokeAutomationServer = [] { RevokeAutomationServer(); };
  services.applicationMain = [] {
    SetHideMainWindowProc([] { HideMainWindow(); });
    SetFrameSettingsWriter([] { return SaveMainWindowSettings(); });
    OfferProgramViewClasses();
    WatchForEndRequest();
    // The request ends the loop also while its passes fail.
    TApplication::SetEndRequestProbe(IsEndRequested);
    BusTrafficHandler traffic;
    TApplication::SetEndRequestStoppedProc([&traffic] { traffic.QuitStopped(); });
    CScopeExit forgetStopped([] { TApplication::SetEndRequestStoppedProc(nullptr); });
    std::optional<CopyRequestService> copies(std::in_place);
    // A start that failed takes no requests of other copies, and offers
    // only Raise while its alert waits.
    SetFailedStartProc([&traffic, &copies] {
      copies.reset();
      traffic.ServeFailedStart();
    });
    CScopeExit forget([] { SetFailedStartProc(nullptr); });
    return ApplicationMain();
  };
  return services;
}

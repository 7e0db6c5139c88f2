// The converter's automation server: one ConverterApplication object
// published on the session bus under a well-known name, for any number of
// clients of this user (every client reaches the same object).
//
// On the bus (each method and property with its own signature, see
// AutomationObject.h):
//   name       org.ampliscribe.OVXToXML
//   object     /org/ampliscribe/OVXToXML/ConverterApplication
//   interface  org.ampliscribe.OVXToXML.ConverterApplication
//   Initialize ()                        -> i result
//   Finish     ()                        -> i result
//   Convert    (s input, s output)       -> i result, s message
//   Quit       ()                        -> i result
//   Raise      ()                        -> i 0: restores, shows and brings
//                                           the frame forward (a second
//                                           start calls it)
//   Name, FullName                       s, read-only
//   Visible                              b, read and write
//   Application, Parent                  o, the object's path, read-only
// The bus's introspection data describes the interface, and busctl,
// gdbus and python3-dbus call it as it stands (the README has an example).
//
// Codes: 0 success; 1, 2, 3 from Convert with their messages (see
// Converter.h); -1 when there is no application object (the program beeps
// for Initialize, Finish and Convert); otherwise a file-system error or
// the error of a failure caught in the call, a 16-bit number
// sign-extended, with Convert's message the error's plain text ("the
// output is not a regular file", ConversionErrorMessage), the same the
// command line shows. Quit answers 0 at once (the quit was asked for); the
// quit command then runs in the event loop, its questions asked, and the
// object serves until the program ends: a quit the person at the display
// cancels leaves it serving as before.
#pragma once

#include "converter/export/ProgramEntry.h"

#include <cstdint>
#include <memory>
#include <string>

class CBusConnection;

constexpr const char* kConverterBusName = "org.ampliscribe.OVXToXML";
constexpr const char* kConverterObjectPath = "/org/ampliscribe/OVXToXML/ConverterApplication";
constexpr const char* kConverterInterface = "org.ampliscribe.OVXToXML.ConverterApplication";

// The guarded glue into the application: with an application object
// (gApplication) the main window is minimised, then hidden, then the
// operation runs; without one the program beeps and answers -1. A caught
// failure answers its error (GuardedConvert's message its plain text).
// GuardedQuit posts the quit command (36) as the system's request to end
// (the program ends after its questions unless the person at the display
// cancels one) and answers 0, or -1 without an application (no beep).
int32_t GuardedQuit();
int32_t GuardedInitializeConverter(char* message);
int32_t GuardedFinishConverter(char* message);
int32_t GuardedConvert(const char* inputPath, const char* outputPath, char* message);

// The automation object's behaviour, apart from the bus.
class ConverterApplication {
 public:
  ConverterApplication(FrameWindow& mainWindow, std::string fullName, std::string name);

  // New copies each time.
  std::string GetName() const { return fName; }
  std::string GetFullName() const { return fFullName; }
  std::string GetApplication() const { return kConverterObjectPath; }
  // 1 when the main window is shown, else 0.
  int32_t GetVisible() const;
  void SetVisible(bool visible);
  void Raise();

  int32_t Initialize(std::string& message);
  int32_t Finish(std::string& message);
  // The paths reach the converter whole: a path cut short could name
  // another file. A relative path (not starting with "/") answers 1,
  // "Supplied file path is invalid.": it would be taken in the server's
  // folder, not the client's.
  int32_t Convert(const std::string& inputPath, const std::string& outputPath, std::string& message);
  int32_t Quit();

 private:
  FrameWindow& fMainWindow;
  std::string fFullName;
  std::string fName;
};

// Step 8: publishes the object and claims the well-known name on the
// program's bus connection (opened on first use), unless step 5 claimed it
// already. Answers 0, or the failure's error (dupFNErr when another copy
// owns the name); on a failure nothing stays registered. No bus traffic is
// handled between the claim and the publication, so a client never finds
// the name without the object.
int32_t RegisterAutomationServer(FrameWindow& mainWindow);
// Step 10: the object leaves the bus and the name is released; harmless
// when nothing is registered.
void RevokeAutomationServer();
// The registered object; null when there is none.
ConverterApplication* GetConverterApplication();

// Handles the bus traffic that has arrived, waiting at most timeoutMs for
// some (0: not at all). The program's event loop calls it when its wait
// saw traffic (the connection is one of its wait sources). Answers false
// once the bus has gone away (no client can reach the server any more);
// *handled tells whether any message was handled.
bool ProcessAutomationTraffic(int timeoutMs, bool* handled = nullptr);

// The program's start-up services: the frame as a window when DISPLAY
// names a display, the server, its bus traffic handled in the event loop's
// idle time, the single-instance check over the bus, and the application's
// main entry with the frame hidden, the view classes of the layers above
// the documents offered, and the design requests of other copies served
// (kCopyNamePrefix + "p<pid>", AppleEventTransport.h) while the application
// runs.
EntryServices MakeConverterEntryServices();
// Step 5 over the bus: the copy claims the well-known name in one step
// (never queued); another copy is running when it owns the name already,
// and bringing it forward calls its Raise. Of copies started at once
// exactly one gets the name and runs; the others end with 0.
void InstallBusRunningCopyFinder();

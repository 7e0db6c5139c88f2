// OVXToXML: the converter program. Without arguments of its own it starts
// as the desktop program (frame window, the automation server on the
// session bus, application) and runs until a client calls Quit; with
// "--convert IN OUT" it starts the application without a frame, converts
// one archive document in this process and exits with the conversion's
// code (0, 1, 2, 3, or a failure code, which the exit status shows modulo
// 256), the message on standard error.
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/ApplicationGlobals.h"
#include "converter/export/AutomationServer.h"
#include "converter/export/Converter.h"
#include "converter/export/DocumentConversion.h"
#include "converter/export/ProgramEntry.h"
#include "platform/toolbox/Files.h"
#include "platform/win32/Desktop.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string_view>

int main(int argc, char** argv) {
  // A standard descriptor the caller left closed (`>&-`) is held on
  // /dev/null, so that no file the program opens takes its number and
  // receives what was meant for it; /dev/stdout then names no output.
  HoldClosedStandardDescriptors();
  // A write past the file-size limit set for the program fails and is said
  // where it happens (an export's alert, a save's, a start's, a
  // conversion's words), instead of ending the program with its unsaved
  // designs.
  IgnoreFileSizeLimitSignal();
  if (argc >= 2 && std::string_view(argv[1]) == "--convert") {
    if (argc != 4) {
      std::fprintf(stderr, "usage: %s --convert IN.ovx OUT.xml\n", argv[0]);
      return 64;
    }
    return int(RunHeadlessConvertCommand(argv[2], argv[3], stderr));
  }
  // SIGTERM is watched for before the bus name is claimed: a client that
  // sees the name may end the program at once, and the program then quits
  // in order (at its loop's first idle step) instead of being killed.
  WatchForEndRequest();
  // The desktop program: found by its clients on the session bus.
  InstallBusRunningCopyFinder();
  try {
    std::unique_ptr<CConversionApplication> application = MakeProgramConversionApplication();
    SetConversionApplication(application.get());
    const int32_t code = ConverterWinMain(JoinCommandLine(argc, argv), SW_SHOWNORMAL, MakeConverterEntryServices());
    SetConversionApplication(nullptr);
    return int(code);
  } catch (const std::bad_alloc&) {
    // Memory refused to a step of the start outside the application's own
    // (the frame, the bus, the entry's services): a failed start, said.
    SetConversionApplication(nullptr);
    SayOnStandardErrorWithoutMemory("could not start (error -108): there is not enough memory");
    return int(kFailedRunStatus);
  }
}

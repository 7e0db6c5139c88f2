// xdragsource: drags files or a text onto an X window as another program
// does, through the desktop's drag-and-drop protocol (XdndSource.h), for
// the drawn runs.
//
//   xdragsource WINDOW [--hold] [--pieces BYTES,SECONDS [--fault FAULT,N] | --whole | --beforehand | --refuse]
//               (--files PATH... | --text TEXT | --text-file FILE | --uri-list FILE) -- H,V...
//   xdragsource --clipboard [--pieces BYTES,SECONDS [--fault FAULT,N] | --whole | --refuse]
//               [--gone-after-targets] (--text TEXT | --text-file FILE)
//
// The drag enters WINDOW (an X window id), moves through the points H,V
// (relative to WINDOW's top left), printing the target's answer to each:
// "status accept ACTION", "status refuse None", or "status none" when no
// answer came in 5 s; then drops and prints "finished accept ACTION",
// "finished refuse None" or "finished none" (no answer in 120 s). With --hold it prints
// "holding" after the last point and reads a line from standard input:
// "drop" drops, anything else (or its end) leaves ("left").
// --uri-list offers FILE's bytes as they are as the text/uri-list (a long
// list, a damaged one); --text-file offers FILE's bytes as a text (UTF-8),
// as --text does its argument (a text longer than an argument can be).
// --pieces sends the data in pieces of at most BYTES (the incremental
// transfer), each SECONDS after the target took the one before (a slow
// source); --whole gives them in one property however large (big
// requests), where data too large for one request otherwise go in pieces;
// --beforehand gives them whole and puts them on WINDOW when the drag
// enters, so that a request for them is answered at once however long they
// are and however loaded the machine.
// --fault breaks the pieces as a broken or hostile source does, at piece N
// (1-based; XdndSource::PieceFault): "marker" (an INCR marker in its
// place), "other-type" (its bytes as STRING), "wide-items" (as 16-bit
// items), "gone" (written and deleted before it can be read), "end-early"
// (the end in its place), "all-at-once" (every piece written at once, each
// over the last; N unused), "silent" (it never comes: the source falls
// silent and stays, and prints "silent" then), "dies" (asked for it, the
// source goes away).
// --refuse: every request for the data is refused (a selection notice
// with property None), though the forms are offered (and said to a
// request for TARGETS), as a program whose data went bad after it offered
// them.
// --gone-after-targets: the source goes away right after it answered a
// request for TARGETS, before it gives any text. A source that goes away
// prints "gone" (a clipboard's owner after what it prints at its end,
// below), then kills itself (SIGKILL): its connection is cut as a killed
// program's is, without a word to the server.
// With --clipboard it owns CLIPBOARD with the text (UTF8_STRING and
// STRING), as a program that copied it, prints "owning" and answers the
// requests of pastes until a line (or the end) comes on standard input;
// then it prints "requested" and the forms asked for, in order (TARGETS
// among them), and ends with 0.
// Exit status 0 when the drop was taken (or the drag left), 1 when it was
// refused or not answered, 2 on wrong use or no display.
#include "platform/display/tools/XdndSource.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The bytes of the file `path`; false when it cannot be read.
bool ReadFile(const char* path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in.tellg();
  if (!in || size < 0) return false;
  bytes.assign(size_t(size), '\0');
  in.seekg(0);
  return bool(in.read(bytes.data(), std::streamsize(bytes.size())));
}

int Usage() {
  std::fprintf(stderr,
               "usage: xdragsource WINDOW [--hold] [--pieces BYTES,SECONDS [--fault FAULT,N] | --whole | --beforehand "
               "| --refuse] (--files PATH... | --text TEXT | --text-file FILE | --uri-list FILE) -- H,V...\n"
               "       xdragsource --clipboard [--pieces BYTES,SECONDS [--fault FAULT,N] | --whole | --refuse] "
               "[--gone-after-targets] (--text TEXT | --text-file FILE)\n");
  return 2;
}

// The fault named `name`; false for none of them.
bool FaultNamed(const std::string& name, XdndSource::PieceFault& fault) {
  using F = XdndSource::PieceFault;
  const struct {
    const char* name;
    F fault;
  } faults[] = {{"marker", F::kMarker},       {"other-type", F::kOtherType}, {"wide-items", F::kWideItems},
                {"gone", F::kGone},           {"end-early", F::kEndEarly},   {"all-at-once", F::kAllAtOnce},
                {"silent", F::kSilent},       {"dies", F::kDies}};
  for (const auto& f : faults) {
    if (name == f.name) {
      fault = f.fault;
      return true;
    }
  }
  return false;
}

// Whether standard input has a line, or its end, to read.
bool InputWaits() {
  pollfd in{0, POLLIN, 0};
  return ::poll(&in, 1, 0) > 0;
}

void Print(const char* step, const XdndSource::Answer& answer) {
  if (!answer.came)
    std::printf("%s none\n", step);
  else
    std::printf("%s %s %s\n", step, answer.accepted ? "accept" : "refuse", answer.action.c_str());
  std::fflush(stdout);
}

// A source that went away (XdndSource::Gone) says so and kills itself:
// its connection is cut without a word to the server, as a killed
// program's is.
void GoIfGone(const XdndSource& source) {
  if (!source.Gone()) return;
  std::printf("gone\n");
  std::fflush(stdout);
  ::kill(::getpid(), SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const bool clipboard = std::strcmp(argv[1], "--clipboard") == 0;
  if (!clipboard && argc < 5) return Usage();
  const Window target = clipboard ? 0 : Window(std::strtoul(argv[1], nullptr, 0));
  bool hold = false, whole = false, beforehand = false, goneAfterTargets = false, refuse = false;
  size_t pieceBytes = 0;
  double pieceDelay = 0;
  XdndSource::PieceFault fault = XdndSource::PieceFault::kNone;
  size_t faultPiece = 0;
  std::vector<XdndSource::Offer> offers;
  std::vector<std::pair<int, int>> points;
  int i = 2;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--hold") == 0) {
      hold = true;
    } else if (std::strcmp(argv[i], "--pieces") == 0 && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%zu,%lf", &pieceBytes, &pieceDelay) != 2 || pieceBytes == 0) return Usage();
    } else if (std::strcmp(argv[i], "--fault") == 0 && i + 1 < argc) {
      const std::string named = argv[++i];
      const size_t comma = named.find(',');
      if (comma == std::string::npos || !FaultNamed(named.substr(0, comma), fault)) return Usage();
      faultPiece = std::strtoul(named.c_str() + comma + 1, nullptr, 10);
    } else if (std::strcmp(argv[i], "--gone-after-targets") == 0 && clipboard) {
      goneAfterTargets = true;
    } else if (std::strcmp(argv[i], "--whole") == 0) {
      whole = true;
    } else if (std::strcmp(argv[i], "--beforehand") == 0) {
      whole = beforehand = true;
    } else if (std::strcmp(argv[i], "--refuse") == 0) {
      refuse = true;
    } else if (std::strcmp(argv[i], "--uri-list") == 0 && i + 1 < argc) {
      std::string list;
      if (!ReadFile(argv[++i], list)) return Usage();
      offers = {{"text/uri-list", std::move(list)}};
    } else if (std::strcmp(argv[i], "--text-file") == 0 && i + 1 < argc) {
      std::string text;
      if (!ReadFile(argv[++i], text)) return Usage();
      offers = clipboard ? XdndSource::ClipboardTextOffer(text) : XdndSource::TextOffer(text);
    } else if (std::strcmp(argv[i], "--text") == 0 && i + 1 < argc) {
      offers = clipboard ? XdndSource::ClipboardTextOffer(argv[++i]) : XdndSource::TextOffer(argv[++i]);
    } else if (std::strcmp(argv[i], "--files") == 0 && !clipboard) {
      std::vector<std::string> paths;
      while (i + 1 < argc && std::strcmp(argv[i + 1], "--") != 0) paths.push_back(argv[++i]);
      offers = XdndSource::FilesOffer(paths);
    } else {
      return Usage();
    }
  }
  for (++i; i < argc; ++i) {
    int h = 0, v = 0;
    if (std::sscanf(argv[i], "%d,%d", &h, &v) != 2) return Usage();
    points.emplace_back(h, v);
  }
  if (offers.empty() || (whole && pieceBytes > 0) || (fault != XdndSource::PieceFault::kNone && pieceBytes == 0) ||
      (refuse && (whole || pieceBytes > 0)))
    return Usage();
  if (clipboard ? hold || !points.empty() : target == 0 || points.empty()) return Usage();

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xdragsource: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreError);
  int status = 1;
  {
    XdndSource source(display);
    if (pieceBytes > 0) source.SetPieces(pieceBytes, pieceDelay);
    source.SetPieceFault(fault, faultPiece);
    source.SetWhole(whole);
    source.SetBeforehand(beforehand);
    source.SetGoneAfterTargets(goneAfterTargets);
    source.SetRefusing(refuse);
    if (clipboard) {
      source.OwnClipboard(offers);
      std::printf("owning\n");
      std::fflush(stdout);
      // A day at most: the run that started it ends it. A source that
      // falls silent says so once, so that the run knows the paste waits.
      bool saidSilent = false;
      source.Serve(
          [&] {
            if (source.FellSilent() && !saidSilent) {
              saidSilent = true;
              std::printf("silent\n");
              std::fflush(stdout);
            }
            return InputWaits();
          },
          86400);
      std::printf("requested");
      for (const std::string& form : source.Requested()) std::printf(" %s", form.c_str());
      std::printf("\n");
      std::fflush(stdout);
      GoIfGone(source);
      status = 0;
    } else {
      source.Enter(target, offers);
      for (const auto& [h, v] : points) {
        int rootH = h, rootV = v;
        Window child = None;
        XTranslateCoordinates(display, target, DefaultRootWindow(display), h, v, &rootH, &rootV, &child);
        Print("status", source.Position(rootH, rootV));
        GoIfGone(source);
      }
      std::string command = "drop";
      if (hold) {
        std::printf("holding\n");
        std::fflush(stdout);
        if (!std::getline(std::cin, command)) command.clear();
      }
      if (command == "drop") {
        // A target may look at what it was given before it answers (the
        // picture window counts a picture's drawing work), which an
        // unoptimised build on a loaded machine does in many seconds.
        const XdndSource::Answer finished = source.Drop(120);
        Print("finished", finished);
        GoIfGone(source);
        status = finished.came && finished.accepted ? 0 : 1;
      } else {
        source.Leave();
        XSync(display, False);
        std::printf("left\n");
        status = 0;
      }
    }
  }
  XCloseDisplay(display);
  return status;
}

/*
 * Runs a private X server with the x11 back end on it, and a second program that owns the
 * clipboard there. The constructor stops at the first step that fails and leaves the reason in
 * fProblem, which the destructor reads to know whether a display was installed. Each Copy replaces
 * the program before it, and End stops the program and hands back what it was asked for.
 */
#include "platform/classlib/tests/ForeignClipboard.h"

#include "platform/display/OffscreenDisplay.h"
#include "platform/display/X11Display.h"

#include <gtest/gtest.h>

// After gtest, whose own name None the X headers' macro would take.
#include "platform/display/tests/X11TestKit.h"

#include <functional>

struct TForeignClipboard::Server {
  PrivateXServer x;
};

struct TForeignClipboard::Program {
  explicit Program(const std::string& server, const std::function<void(XdndSource&)>& setUp) : owner(server, setUp) {}
  TThreadedOwner owner;
};

TForeignClipboard::TForeignClipboard() {
  if (!OnPath("Xvfb")) {
    fProblem = "skip: Xvfb is not installed (scripts/deps.sh installs it)";
    return;
  }
  fServer = std::make_unique<Server>();
  if (fServer->x.Name().empty()) {
    fProblem = "Xvfb started but does not answer";
    return;
  }
  std::unique_ptr<X11Display> display = X11Display::Open(fServer->x.Name().c_str(), "test", fProblem);
  if (display) InstallDisplay(std::move(display));
}

TForeignClipboard::~TForeignClipboard() {
  // The program is a client of the server, so it has to stop first.
  End();
  // The x11 back end goes before its server does.
  if (fServer && fProblem.empty()) InstallDisplay(std::make_unique<OffscreenDisplay>());
}

// Needs a running server, as fServer is used unchecked: call it only when Problem() is empty.
void TForeignClipboard::Copy(const std::vector<std::pair<std::string, std::string>>& offers, size_t piece,
                             Fault fault, size_t faultPiece) {
  End();
  fProgram = std::make_unique<Program>(fServer->x.Name(), [&](XdndSource& owner) {
    if (piece > 0) owner.SetPieces(piece, 0);
    owner.SetGoneAfterTargets(fault == Fault::kGoneAfterForms);
    if (fault == Fault::kGoneAtPiece) owner.SetPieceFault(XdndSource::PieceFault::kDies, faultPiece);
    if (fault == Fault::kSilentAtPiece) owner.SetPieceFault(XdndSource::PieceFault::kSilent, faultPiece);
    std::vector<XdndSource::Offer> forms;
    for (const auto& [form, bytes] : offers) forms.push_back({form, bytes});
    owner.OwnClipboard(forms);
  });
}

std::vector<std::string> TForeignClipboard::End() {
  // Makes End harmless when no program runs, as on the first Copy.
  if (!fProgram) return {};
  fProgram->owner.End();
  // The list is copied out before the reset destroys its owner.
  std::vector<std::string> requested = fProgram->owner.Requested();
  fProgram.reset();
  return requested;
}

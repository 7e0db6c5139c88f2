// Another program's clipboard on a real X server, for the class library's
// tests: a private Xvfb with the x11 back end installed on it, and a
// program of the test's own (the kit's XdndSource on a thread with its own
// connection) that copies and answers pastes. The X headers stay in the
// source file: their names (Region, Cursor) are QuickDraw's here.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TForeignClipboard {
 public:
  // Starts the server and installs the x11 back end on it; Problem() says
  // why not (empty: ready), "skip: ..." when Xvfb is not installed. An
  // offscreen back end takes its place before the server ends.
  TForeignClipboard();
  ~TForeignClipboard();
  TForeignClipboard(const TForeignClipboard&) = delete;
  TForeignClipboard& operator=(const TForeignClipboard&) = delete;
  const std::string& Problem() const { return fProblem; }

  // What goes wrong with the program's text (the kit's faults): the
  // program goes away right after it said its forms (TARGETS), or when it
  // is asked for piece n of its text; it falls silent at piece n.
  enum class Fault { kNone, kGoneAfterForms, kGoneAtPiece, kSilentAtPiece };
  // Another program copies: it owns CLIPBOARD with the forms and their
  // bytes `offers`, given in pieces of `piece` bytes (0: whole), until
  // End, which answers the forms it was asked for, in order.
  void Copy(const std::vector<std::pair<std::string, std::string>>& offers, size_t piece,
            Fault fault = Fault::kNone, size_t faultPiece = 0);
  std::vector<std::string> End();

 private:
  struct Server;
  struct Program;
  std::unique_ptr<Server> fServer;
  std::unique_ptr<Program> fProgram;
  std::string fProblem;
};

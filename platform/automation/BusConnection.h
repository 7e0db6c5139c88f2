// A connection to the D-Bus session bus, processed inside the program's own
// event loop: no thread of the bus library runs, and every callback (method
// calls to our objects, replies to our calls) runs in the thread that calls
// ProcessPending, one after the other.
//
// Only processes of the same user reach a session bus (the bus admits no
// other user); the objects of this layer check the caller's user id once
// more on every call.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace sdbus {
class IConnection;
class IObject;
class Message;
}

class CBusConnection {
 public:
  // Connects to the session bus named by DBUS_SESSION_BUS_ADDRESS; a
  // failure raises connectionInvalid (-609).
  static std::unique_ptr<CBusConnection> OpenSession();
  ~CBusConnection();
  CBusConnection(const CBusConnection&) = delete;
  CBusConnection& operator=(const CBusConnection&) = delete;

  // Owns a well-known name; a name another connection owns raises
  // dupFNErr (-48).
  void RequestName(const std::string& name);
  // Claims a well-known name in one step, never queued behind its owner
  // (the bus's do-not-queue flag): true when this connection owns it now
  // (or already did), false when another connection owns it. Of copies
  // claiming at once exactly one gets true. A bus that cannot answer
  // raises connectionInvalid.
  bool ClaimName(const std::string& name);
  void ReleaseName(const std::string& name);
  // Whether some connection owns a well-known name (asked of the bus);
  // a bus that cannot answer raises connectionInvalid.
  bool NameHasOwner(const std::string& name);
  std::string GetUniqueName() const;

  // Handles every message that has arrived; answers whether there was one.
  // A bus that has gone away (its daemon ended, the connection cut) makes
  // the connection lost: nothing arrives any more, and nothing is raised.
  // Memory refused to the bus library's reading is std::bad_alloc, the
  // connection as it was.
  bool ProcessPending();
  // Waits at most timeoutMs for traffic, then handles what has arrived;
  // returns at once on a lost connection.
  bool WaitAndProcess(int timeoutMs);
  bool IsLost() const { return fLost; }
  // For the program's own event wait: the descriptor whose input means
  // traffic (-1 once lost), whether output waits to go out on it, and the
  // milliseconds until the connection needs
  // ProcessPending without it (0 with messages read already, -1 never).
  int WaitDescriptor();
  bool WaitsToWrite();
  int WaitTimeoutMs();

  sdbus::IConnection& Raw() { return *fConnection; }
  // Publishes `object` (its methods and properties made reachable); the
  // bus library's refusal of memory is std::bad_alloc. A publication that
  // fails (memory refused to it) may leave the bus
  // library's record of the object's path behind, which the library's
  // freeing of the connection takes for a fault of its own and ends the
  // process on: such a connection is kept, not freed, when it goes (the
  // system closes it with the process).
  void Publish(sdbus::IObject& object);

 private:
  explicit CBusConnection(std::unique_ptr<sdbus::IConnection> connection);
  std::unique_ptr<sdbus::IConnection> fConnection;
  bool fLost = false;
  bool fKeptAtEnd = false;
};

// Whether a method call came from a process of this user.
bool IsSameUserCaller(uid_t callerUid);
bool IsSameUserCall(const sdbus::Message& call);
// Whether the connection of a unique bus name (":1.42") is of this user,
// asked of the bus (once per name); false for another name or when the bus
// cannot say.
bool IsSameUserName(sdbus::IConnection& connection, const std::string& uniqueName);
// Makes every caller seem to be of user `uid` (the bus admits no other
// user, so that only this shows the objects' own check at work); none
// gives back the bus's report.
void InjectCallerUid(std::optional<uid_t> uid);

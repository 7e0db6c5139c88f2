// A second copy for bus tests: a child process with a connection of its
// own that serves until the parent ends it.
#pragma once

#include "platform/automation/BusConnection.h"
#include "platform/toolbox/AppleEvents.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

class BusChild {
 public:
  // The child runs setup on its own connection, then processes the bus and
  // the Apple Event Manager's pending events until it is killed (at most
  // 60 seconds).
  explicit BusChild(std::function<void(CBusConnection&)> setup) {
    fPid = ::fork();
    if (fPid == 0) {
      int status = 0;
      try {
        auto bus = CBusConnection::OpenSession();
        setup(*bus);
        for (int i = 0; i < 1200; ++i) {
          bus->WaitAndProcess(50);
          AEProcessPendingEvents();
        }
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
  }
  ~BusChild() {
    if (fPid > 0) {
      ::kill(fPid, SIGKILL);
      ::waitpid(fPid, nullptr, 0);
    }
  }
  BusChild(const BusChild&) = delete;
  BusChild& operator=(const BusChild&) = delete;

 private:
  pid_t fPid = -1;
};

// Pumps the bus and the pending events until done() holds (at most
// rounds x 50 ms).
inline bool PumpUntil(CBusConnection& bus, const std::function<bool()>& done, int rounds = 200) {
  for (int i = 0; i < rounds && !done(); ++i) {
    bus.WaitAndProcess(50);
    AEProcessPendingEvents();
  }
  return done();
}

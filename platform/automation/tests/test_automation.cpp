// Automation objects and Apple events between two processes on a private
// session bus (each test runs under dbus-run-session).
#include "BusChild.h"

#include "platform/automation/AppleEventTransport.h"
#include "platform/automation/AutomationObject.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/TargetRecord.h"

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kName = "org.ampliscribe.Test";
constexpr const char* kPath = "/org/ampliscribe/Test";
constexpr AEEventClass kTest = FourCharCode("TEST");

// Calls until the child owns its name (it starts in parallel).
template <typename F>
auto Retry(F&& f) {
  for (int i = 0;; ++i) {
    try {
      return f();
    } catch (const Failure& failure) {
      if (failure.GetError() != procNotFound || i == 100) throw;
      ::usleep(50000);
    }
  }
}

// Each method and property with its own signature: arguments and results
// cross as the declared types, failures as the same Failure, and the bus
// refuses arguments that do not match before the method runs.
TEST(AutomationObject, MethodsAndPropertiesByNameWithTypedSignatures) {
  BusChild child([](CBusConnection& bus) {
    static std::string name = "first";
    static bool shown = false;
    static CAutomationObject object(bus, kPath, kName);
    object.AddMethod("Add", {{"a", "i"}, {"b", "i"}}, {{"sum", "i"}}, [](const CAutomationValues& a) {
      return CAutomationValues{std::get<int32_t>(a.at(0)) + std::get<int32_t>(a.at(1))};
    });
    const CAutomationParams all{{"flag", "b"}, {"count", "i"}, {"real", "d"}, {"text", "s"}, {"bytes", "ay"}};
    object.AddMethod("Echo", all, all, [](const CAutomationValues& a) { return a; });
    object.AddMethod("Fail", {}, {}, [](const CAutomationValues&) -> CAutomationValues { RaiseFailure(fnfErr, 1302); });
    // A method whose result is not of its declared type fails the call.
    object.AddMethod("Wrong", {}, {{"count", "i"}}, [](const CAutomationValues&) {
      return CAutomationValues{std::string("text")};
    });
    object.AddProperty("Name", "s", [] { return CAutomationValue(name); },
                       [](const CAutomationValue& v) { name = std::get<std::string>(v); });
    object.AddProperty("Shown", "b", [] { return CAutomationValue(shown); },
                       [](const CAutomationValue& v) { shown = std::get<bool>(v); });
    object.AddProperty("Count", "i", [] { return CAutomationValue(int32_t(3)); });
    object.AddProperty("Self", "o", [] { return CAutomationValue(std::string(kPath)); });
    object.Publish();
    bus.RequestName(kName);
  });
  auto bus = CBusConnection::OpenSession();
  CAutomationClient client(*bus, kName, kPath, kName);
  CAutomationValues sum = Retry([&] { return client.Call("Add", {int32_t(2), int32_t(3)}); });
  EXPECT_EQ(sum, CAutomationValues{int32_t(5)});
  const CAutomationValues all{true, int32_t(-7), 2.5, std::string("Tm \xC2\xB0"), std::vector<uint8_t>{0, 1, 255}};
  EXPECT_EQ(client.Call("Echo", all), all);
  try {
    client.Call("Fail", {});
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetError(), fnfErr);
    EXPECT_EQ(f.GetMessage(), 1302);
  }
  // Arguments that do not match the signature: too few, of another type,
  // none.
  for (const CAutomationValues& args : {CAutomationValues{int32_t(2)}, CAutomationValues{int32_t(2), std::string("3")},
                                        CAutomationValues{}}) {
    try {
      client.Call("Add", args);
      ADD_FAILURE() << "arguments taken";
    } catch (const Failure& f) {
      EXPECT_EQ(f.GetError(), paramErr);
    }
  }
  try {
    client.Call("Wrong", {});
    ADD_FAILURE() << "a result of another type";
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetError(), errAEWrongDataType);
  }
  EXPECT_EQ(client.Call("Add", {int32_t(20), int32_t(22)}), CAutomationValues{int32_t(42)});

  EXPECT_EQ(client.Get("Name"), CAutomationValue(std::string("first")));
  client.Set("Name", std::string("second"));
  EXPECT_EQ(client.Get("Name"), CAutomationValue(std::string("second")));
  EXPECT_EQ(client.Get("Shown"), CAutomationValue(false));
  client.Set("Shown", true);
  EXPECT_EQ(client.Get("Shown"), CAutomationValue(true));
  EXPECT_THROW(client.Set("Shown", int32_t(1)), Failure);  // an int32 is not a "b"
  EXPECT_EQ(client.Get("Shown"), CAutomationValue(true));
  EXPECT_EQ(client.Get("Count"), CAutomationValue(int32_t(3)));
  EXPECT_EQ(client.Get("Self"), CAutomationValue(std::string(kPath)));
  EXPECT_THROW(client.Set("Count", int32_t(4)), Failure);
  EXPECT_THROW(client.Call("Missing", {}), Failure);

  // The introspection data shows each signature with its names.
  auto proxy = sdbus::createProxy(bus->Raw(), kName, kPath);
  std::string xml;
  proxy->callMethod("Introspect").onInterface("org.freedesktop.DBus.Introspectable").storeResultsTo(xml);
  for (const char* part :
       {R"(<method name="Add">)", R"(<arg type="i" name="a" direction="in")", R"(<arg type="i" name="sum" direction="out")",
        R"(<arg type="ay" name="bytes" direction="in")", R"(<property name="Name" type="s" access="readwrite")",
        R"(<property name="Shown" type="b" access="readwrite")", R"(<property name="Count" type="i" access="read")",
        R"(<property name="Self" type="o" access="read")"})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
  EXPECT_EQ(xml.find(R"(type="av")"), std::string::npos);

  CAutomationClient nobody(*bus, "org.ampliscribe.Nobody", kPath, kName);
  try {
    nobody.Call("Add", {});
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetError(), procNotFound);
  }
}

TEST(BusConnection, OfCopiesClaimingANameAtOnceExactlyOneGetsIt) {
  // Each round, eight processes claim the name together (released by a
  // pipe) and report through their exit status; the owner holds the name
  // until every process has answered, however late the slowest one runs.
  for (int round = 0; round < 5; ++round) {
    int go[2], answered[2], release[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(answered), 0);
    ASSERT_EQ(::pipe(release), 0);
    std::vector<pid_t> children;
    for (int k = 0; k < 8; ++k) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(go[1]);
        ::close(answered[0]);
        ::close(release[1]);
        auto bus = CBusConnection::OpenSession();
        char c;
        (void)::read(go[0], &c, 1);
        const bool claimed = bus->ClaimName(kName);
        // A second claim by the owner keeps it.
        const bool again = claimed && bus->ClaimName(kName);
        (void)::write(answered[1], "a", 1);
        if (claimed) (void)::read(release[0], &c, 1);  // end of file once all have answered
        ::_exit(claimed ? (again ? 10 : 11) : 20);
      }
      children.push_back(pid);
    }
    ::close(go[0]);
    ::close(answered[1]);
    ::close(release[0]);
    ::close(go[1]);  // every child reads end of file at once
    char c;
    int answers = 0;
    while (answers < 8 && ::read(answered[0], &c, 1) == 1) ++answers;
    EXPECT_EQ(answers, 8) << "round " << round;
    ::close(answered[0]);
    ::close(release[1]);  // the owner lets the name go
    int owners = 0, others = 0;
    for (pid_t pid : children) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      owners += code == 10;
      others += code == 20;
    }
    EXPECT_EQ(owners, 1) << "round " << round;
    EXPECT_EQ(others, 7) << "round " << round;
  }
  // Once released, the name can be claimed again.
  auto bus = CBusConnection::OpenSession();
  EXPECT_TRUE(bus->ClaimName(kName));
  bus->ReleaseName(kName);
  EXPECT_FALSE(bus->NameHasOwner(kName));
}

// A served copy: 'ECHO' answers its 'valu' + 1 and the event source it saw;
// 'HOLD' is suspended until a 'RELS' event releases it with 'valu' 99.
void ServeEvents(CBusConnection& bus) {
  static CAppleEventTransport transport(bus);
  static std::optional<std::pair<AppleEvent, AppleEvent>> held;
  AEInstallEventHandler(kTest, FourCharCode("ECHO"), [](const AppleEvent* e, AppleEvent* reply) {
    int32_t v = 0;
    AEGetParamPtr(e, FourCharCode("valu"), typeSInt32, nullptr, &v, 4, nullptr);
    ++v;
    int16_t source = 0;
    AEGetAttributePtr(e, keyEventSourceAttr, typeSInt16, nullptr, &source, 2, nullptr);
    AEPutParamPtr(reply, FourCharCode("esrc"), typeSInt16, &source, 2);
    return AEPutParamPtr(reply, FourCharCode("valu"), typeSInt32, &v, 4);
  });
  AEInstallEventHandler(kTest, FourCharCode("HOLD"), [](const AppleEvent* e, AppleEvent* reply) {
    held.emplace(*e, *reply);
    return AESuspendTheCurrentEvent(e);
  });
  AEInstallEventHandler(kTest, FourCharCode("RELS"), [](const AppleEvent*, AppleEvent*) {
    if (!held) return OSErr(errAECantSuspend);
    int32_t v = 99;
    AEPutParamPtr(&held->second, FourCharCode("valu"), typeSInt32, &v, 4);
    OSErr err = AEResumeTheCurrentEvent(&held->first, &held->second, kAENoDispatch);
    held.reset();
    return err;
  });
  transport.Serve("server");
}

int32_t LongParam(const AppleEvent& e, AEKeyword key) {
  int32_t v = 0;
  AEGetParamPtr(&e, key, typeSInt32, nullptr, &v, 4, nullptr);
  return v;
}

TEST(AppleEventTransport, EventsCrossToAnotherCopyInEverySendMode) {
  BusChild child(ServeEvents);
  auto bus = CBusConnection::OpenSession();
  CAppleEventTransport transport(*bus);
  const AEAddressDesc server = CAppleEventTransport::AddressOf(std::string(kCopyNamePrefix) + "server");

  AppleEvent e, reply;
  AECreateAppleEvent(kTest, FourCharCode("ECHO"), &server, kAutoGenerateReturnID, 0, &e);
  int32_t v = 41;
  AEPutParamPtr(&e, FourCharCode("valu"), typeSInt32, &v, 4);
  OSErr err = procNotFound;
  for (int i = 0; i < 100 && err == procNotFound; ++i) {
    err = AESend(&e, &reply, kAEWaitReply, 0, 600);
    if (err == procNotFound) ::usleep(50000);
  }
  ASSERT_EQ(err, noErr);
  EXPECT_EQ(LongParam(reply, FourCharCode("valu")), 42);
  EXPECT_EQ(LongParam(reply, FourCharCode("esrc")), kAELocalProcess);  // never a direct call
  EXPECT_EQ(AEReturnIDOf(reply), AEReturnIDOf(e));

  // Queued: the reply comes back through the event loop to its waiter.
  std::optional<AppleEvent> got;
  AEExpectReply(AEReturnIDOf(e), 600, [&](const AppleEvent& r) { got = r; });
  ASSERT_EQ(AESend(&e, &reply, kAEQueueReply, 0, 600), noErr);
  ASSERT_TRUE(PumpUntil(*bus, [&] { return got.has_value(); }));
  EXPECT_EQ(LongParam(*got, FourCharCode("valu")), 42);

  // A suspended event is answered when a later event (sent with no reply)
  // resumes it.
  got.reset();
  AppleEvent hold, release;
  AECreateAppleEvent(kTest, FourCharCode("HOLD"), &server, kAutoGenerateReturnID, 0, &hold);
  AECreateAppleEvent(kTest, FourCharCode("RELS"), &server, kAutoGenerateReturnID, 0, &release);
  AEExpectReply(AEReturnIDOf(hold), 600, [&](const AppleEvent& r) { got = r; });
  ASSERT_EQ(AESend(&hold, &reply, kAEQueueReply, 0, 600), noErr);
  EXPECT_FALSE(PumpUntil(*bus, [&] { return got.has_value(); }, 10));
  ASSERT_EQ(AESend(&release, &reply, kAENoReply, 0, 600), noErr);
  ASSERT_TRUE(PumpUntil(*bus, [&] { return got.has_value(); }));
  EXPECT_EQ(LongParam(*got, FourCharCode("valu")), 99);
}

TEST(AppleEventTransport, BadAddressesAndBadBytesAreRefused) {
  BusChild child(ServeEvents);
  auto bus = CBusConnection::OpenSession();
  CAppleEventTransport transport(*bus);
  AppleEvent e, reply;
  for (const char* name : {"org.freedesktop.DBus", "org.ampliscribe.Copy.1x", "org.ampliscribe.Copy.nobody"}) {
    const AEAddressDesc a = CAppleEventTransport::AddressOf(name);
    AECreateAppleEvent(kTest, FourCharCode("ECHO"), &a, kAutoGenerateReturnID, 0, &e);
    EXPECT_EQ(AESend(&e, &reply, kAEWaitReply, 0, 600), procNotFound) << name;
  }
  // Bytes that are no Apple event, straight onto the bus.
  auto proxy = sdbus::createProxy(bus->Raw(), std::string(kCopyNamePrefix) + "server", kAppleEventPath);
  for (int i = 0;; ++i) {
    try {
      auto call = proxy->createMethodCall(kAppleEventInterface, "Deliver");
      call << std::vector<uint8_t>{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
      proxy->callMethod(call, 5000000);
      ADD_FAILURE() << "damaged bytes were taken";
      break;
    } catch (const sdbus::Error& error) {
      if (error.getName() == "org.freedesktop.DBus.Error.ServiceUnknown" && i < 100) {
        ::usleep(50000);
        continue;
      }
      EXPECT_EQ(error.getName(), "org.ampliscribe.Failure");
      break;
    }
  }
  EXPECT_THROW(transport.Serve("9lives"), Failure);
}

// Why a probe cannot be run as the account ampli-peer here, or "" when it
// can: the account is made (`useradd -M -r`) when it does not exist yet.
std::string PeerAccountMissing() {
  if (::geteuid() != 0) return "needs root to run a probe as another account";
  if (std::system("command -v runuser >/dev/null 2>&1") != 0) return "runuser is not installed";
  if (std::system("id ampli-peer >/dev/null 2>&1") == 0) return "";
  const int made = std::system("useradd -M -r -s /usr/sbin/nologin ampli-peer >/dev/null 2>&1");
  // Another test may have made it at the same moment.
  if (std::system("id ampli-peer >/dev/null 2>&1") == 0) return "";
  return "the account ampli-peer could not be made (useradd answered " + std::to_string(made) + ")";
}

// Only processes of the same user reach a copy. The probe sends an event
// to the served copy from another account (ampli-peer) and must fail; the
// same probe run by this user succeeds.
TEST(AppleEventTransport, AnotherUserCannotReachTheCopy) {
  if (std::getenv("AMPLI_PEER_PROBE")) {
    // The probe itself: exit status 0 when the event was answered.
    try {
      auto bus = CBusConnection::OpenSession();
      CAppleEventTransport transport(*bus);
      const AEAddressDesc server = CAppleEventTransport::AddressOf(std::string(kCopyNamePrefix) + "server");
      AppleEvent e, reply;
      AECreateAppleEvent(kTest, FourCharCode("ECHO"), &server, kAutoGenerateReturnID, 0, &e);
      std::_Exit(AESend(&e, &reply, kAEWaitReply, 0, 600) == noErr ? 0 : 3);
    } catch (...) {
      std::_Exit(4);
    }
  }
  if (const std::string missing = PeerAccountMissing(); !missing.empty()) GTEST_SKIP() << missing;
  BusChild child(ServeEvents);
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  // The other user runs a copy of this program placed where it can read it.
  const std::string probe = "/tmp/ampli-peer-probe-" + std::to_string(::getpid());
  ASSERT_EQ(std::system(("install -m 755 " + std::string(self) + " " + probe).c_str()), 0);
  auto run = [&](const std::string& prefix) {
    const std::string cmd = prefix + "env AMPLI_PEER_PROBE=1 DBUS_SESSION_BUS_ADDRESS='" +
                            std::string(std::getenv("DBUS_SESSION_BUS_ADDRESS")) + "' " + probe +
                            " --gtest_filter=AppleEventTransport.AnotherUserCannotReachTheCopy >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  int same = -1;
  for (int i = 0; i < 50 && same != 0; ++i) {
    same = run("");
    if (same != 0) ::usleep(100000);
  }
  const int other = run("runuser -u ampli-peer -- ");
  std::remove(probe.c_str());
  EXPECT_EQ(same, 0) << "the same user did not reach the copy";
  EXPECT_EQ(other, 4) << "another user reached the bus";
}

}  // namespace

namespace {

// The objects' own check of the caller's user. The bus admits no other
// user, so the serving copy is told that every caller is of another one:
// its automation object's method, its properties (read and set, by this
// layer's client and by busctl and gdbus) and its Apple-event entry all
// refuse the call with permErr (the same calls of this user are answered
// in the tests above), and the setter never runs.
TEST(BusGuards, AutomationObjectsAndCopiesRefuseACallerOfAnotherUser) {
  const std::string setMark = "/tmp/ampli-bus-guard-set-" + std::to_string(::getpid());
  std::remove(setMark.c_str());
  BusChild child([&setMark](CBusConnection& bus) {
    InjectCallerUid(::getuid() + 1);
    static CAutomationObject object(bus, kPath, kName);
    object.AddMethod("Ping", {}, {{"result", "i"}}, [](const CAutomationValues&) { return CAutomationValues{int32_t(1)}; });
    object.AddProperty(
        "FullName", "s", [] { return CAutomationValue(std::string("/secret/path")); },
        [setMark](const CAutomationValue&) { std::fclose(std::fopen(setMark.c_str(), "w")); });
    object.Publish();
    bus.RequestName(kName);
    ServeEvents(bus);
  });
  auto bus = CBusConnection::OpenSession();
  CAutomationClient client(*bus, kName, kPath, kName);
  auto refusal = [](auto&& call) {
    try {
      Retry(call);
    } catch (const Failure& failure) {
      return failure.GetError();
    }
    return OSErr(noErr);
  };
  EXPECT_EQ(refusal([&] { return client.Call("Ping", {}); }), permErr);
  EXPECT_EQ(refusal([&] { return client.Get("FullName"); }), permErr);
  EXPECT_EQ(refusal([&] {
              client.Set("FullName", std::string("x"));
              return 0;
            }),
            permErr);
  const std::string target = std::string(" ") + kName + " " + kPath + " " + kName + " FullName";
  for (const std::string& command :
       {"busctl --user get-property" + target, "busctl --user set-property" + target + " s x",
        "gdbus call --session --dest " + std::string(kName) + " --object-path " + kPath +
            " --method org.freedesktop.DBus.Properties.GetAll " + kName}) {
    SCOPED_TRACE(command);
    const std::string out = "/tmp/ampli-bus-guard-out-" + std::to_string(::getpid());
    const int status = std::system((command + " >" + out + " 2>&1").c_str());
    std::ifstream read(out);
    const std::string text((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
    std::remove(out.c_str());
    EXPECT_NE(status, 0) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_TRUE(text.find("Access denied") != std::string::npos || text.find("AccessDenied") != std::string::npos)
        << text;
  }
  EXPECT_FALSE(std::ifstream(setMark).good()) << "the setter ran for another user";

  CAppleEventTransport transport(*bus);
  const AEAddressDesc server = CAppleEventTransport::AddressOf(std::string(kCopyNamePrefix) + "server");
  AppleEvent e, reply;
  AECreateAppleEvent(kTest, FourCharCode("ECHO"), &server, kAutoGenerateReturnID, 0, &e);
  OSErr sent = procNotFound;
  for (int i = 0; i < 100 && sent == procNotFound; ++i) {
    sent = AESend(&e, &reply, kAEWaitReply, 0, 600);
    if (sent == procNotFound) ::usleep(50000);
  }
  EXPECT_EQ(sent, permErr);
}

}  // namespace

namespace {

// The server chooser's list: the other copies of this user that serve
// requests, never this copy itself; a copy whose owner is of another user
// (the bus seen through the injected check) is not listed. An address made
// as the chooser's 252-byte target record reaches the copy its port name
// names.
TEST(AppleEventTransport, ListsTheOtherCopiesOfThisUserAndReachesThemByTargetRecord) {
  BusChild child(ServeEvents);
  auto bus = CBusConnection::OpenSession();
  CAppleEventTransport transport(*bus);
  transport.Serve("lister");
  const std::string other = std::string(kCopyNamePrefix) + "server";
  std::vector<std::string> copies;
  for (int i = 0; i < 100; ++i) {
    copies = transport.ListCopies();
    if (!copies.empty()) break;
    ::usleep(50000);
  }
  EXPECT_EQ(copies, std::vector<std::string>{other});
  EXPECT_TRUE(transport.IsCopyOfThisUser(other));
  EXPECT_FALSE(transport.IsCopyOfThisUser(std::string(kCopyNamePrefix) + "lister"));

  std::vector<uint8_t> record;
  ASSERT_EQ(MakeTargetRecord(other, "OV Server", &record), noErr);
  AEAddressDesc address;
  AECreateDesc(typeTargetID, record.data(), Size(record.size()), &address);
  AppleEvent e, reply;
  AECreateAppleEvent(kTest, FourCharCode("ECHO"), &address, kAutoGenerateReturnID, 0, &e);
  int32_t v = 6;
  AEPutParamPtr(&e, FourCharCode("valu"), typeSInt32, &v, 4);
  ASSERT_EQ(AESend(&e, &reply, kAEWaitReply, 0, 600), noErr);
  EXPECT_EQ(LongParam(reply, FourCharCode("valu")), 7);

  InjectCallerUid(::getuid() + 1);
  EXPECT_TRUE(transport.ListCopies().empty());
  EXPECT_FALSE(transport.IsCopyOfThisUser(other));
  InjectCallerUid(std::nullopt);
}

}  // namespace

// kestrix-driver: answers the line protocol of tests/DRIVER.md on standard
// input and output, on the library's static core (no Java virtual machine).
// It works on bytes; the Java-string rules are checked through Java.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/krnLib/AppPaths.h"
#include "core/krnLib/CipherTables.h"
#include "core/krnLib/Containers.h"
#include "core/krnLib/Cypher.h"
#include "core/krnLib/InfoStrings.h"
#include "core/krnLib/KrnDigest.h"
#include "core/krnLib/KrnHooks.h"
#include "core/krnLib/MString.h"
#include "core/krnLib/OSEnv.h"
#include "core/krnLib/RandNum.h"
#include "core/krnLib/Settings.h"
#include "core/krnLib/UniqueId.h"
#include "core/krnLib/tests/ListState.h"

namespace {

// Reads one request per line, splits it at spaces, runs it against the library and writes one
// answer line. main hands the line to answer, which picks a command function by the name's prefix;
// that function decodes its arguments, makes the library call and returns the result as text.
// Objects that outlive a request sit in one Session owned by main, so the order of requests
// matters: a generator must be created before it is used. Malformed arguments throw BadRequest,
// which main turns into an error line before reading on. A command name that no function knows
// answers "na".
struct BadRequest : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// --- Tokens

using Args = std::vector<std::string>;

// Keeps null and empty apart: "-" gives nullopt, while "x:" gives an empty string. Otherwise two
// hex digits make one byte, in either case, so "x:4a4B" becomes the two bytes "JK". The prefix is
// required, so a bare word is refused and not taken as text.
std::optional<std::string> bytesOrNull(const std::string& token) {
  if (token == "-") return std::nullopt;
  if (token.rfind("x:", 0) != 0) throw BadRequest("not a byte text: " + token);
  std::string hex = token.substr(2), out;
  if (hex.size() % 2) throw BadRequest("odd hex length");
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw BadRequest(std::string("bad hex digit ") + c);
  };
  for (size_t i = 0; i < hex.size(); i += 2) out += char(digit(hex[i]) * 16 + digit(hex[i + 1]));
  return out;
}

// For arguments where null has no meaning. The string may hold zero bytes, but callers that pass
// c_str() on hand over no length with it.
std::string bytes(const std::string& token) {
  auto b = bytesOrNull(token);
  if (!b) throw BadRequest("null where a text is needed");
  return *b;
}

int64_t integer(const std::string& token) {
  size_t used = 0;
  int64_t v = 0;
  // stoll throws both for text without a number and for a value beyond 64 bits; both become a bad
  // request here and so avoid main's "error internal" answer.
  try {
    v = std::stoll(token, &used, 10);
  } catch (const std::exception&) {
    throw BadRequest("not a number: " + token);
  }
  // stoll stops at the first character it can't use, so "12x" would pass as 12 without this check:
  // used is 2 but the token has 3 characters.
  if (used != token.size()) throw BadRequest("not a number: " + token);
  return v;
}

int32_t int32(const std::string& token) {
  int64_t v = integer(token);
  // The range is checked while the value is still 64 bits wide; after the cast 4294967297 would
  // look like 1.
  if (v < INT32_MIN || v > INT32_MAX) throw BadRequest("out of range: " + token);
  return int32_t(v);
}

// Takes the byte as a number from 0 to 255. Where char is signed, 200 is held as -56, but the bits
// are the same; charAt's answer goes back through unsigned char for that reason.
char byteArg(const std::string& token) {
  int64_t v = integer(token);
  if (v < 0 || v > 255) throw BadRequest("not a byte: " + token);
  return char(v);
}

std::string hex(const char* data, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "x:";
  for (size_t i = 0; i < n; ++i) {
    // Without the unsigned cast a byte such as 0xe9 could be negative, and the shift below would
    // index before the digits. As unsigned it gives 14 and 9, written "e9".
    auto b = static_cast<unsigned char>(data[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}
std::string hex(const std::string& s) { return hex(s.data(), s.size()); }
// The fallback to "" keeps a null pointer away from the loop's caller, so a null string with
// length 0 prints as "x:", the same as an empty one.
std::string hex(const MString& s) { return hex(s.c_str() ? s.c_str() : "", size_t(s.length())); }

// Counts the arguments after the command name. Many commands write "return expect(a, n), result":
// the comma operator runs the check first, so the a[i] that follow are known to exist.
void expect(const Args& a, size_t n) {
  if (a.size() != n) throw BadRequest("expected " + std::to_string(n) + " arguments");
}

// --- Session state

struct Session {
  // The table, list, digest and cipher exist from the start, so their commands work without a
  // "new" request.
  std::unique_ptr<StringTable> table = std::make_unique<StringTable>();
  std::unique_ptr<LinkedList<MString>> list = std::make_unique<LinkedList<MString>>();
  std::unique_ptr<KrnDigest> digest = std::make_unique<KrnDigest>();
  // Both stay null until rnd.new and rnd.new2 create them; randomCommand refuses to use a null
  // one.
  std::unique_ptr<RandNum> rand, rand2;
  std::unique_ptr<Cypher> cypher = std::make_unique<Cypher>();
};

// --- Strings

std::string stringCommand(const std::string& op, const Args& a) {
  if (a.size() < 2) throw BadRequest("missing code page or text");
  const std::string& cp = a[0];
  if (cp == "sbcs") {
    krn::test::setCodePage(krn::CodePage::kSingleByte);
  } else if (cp == "dbcs") {
    krn::test::setCodePage(krn::CodePage::kDoubleByte);
  } else if (cp == "utf8") {
    krn::test::setCodePage(krn::CodePage::kUtf8);
  } else {
    throw BadRequest("unknown code page " + cp);
  }
  // The code page is set through a global hook, so it would leak into later requests. The
  // destructor puts single-byte back on every way out, including a BadRequest thrown by an
  // argument below.
  struct Reset {
    ~Reset() { krn::test::setCodePage(krn::CodePage::kSingleByte); }
  } reset;
  std::string t = bytes(a[1]);
  MString s(t.c_str());
  auto withCount = [&](int32_t count) { return hex(s) + " " + std::to_string(count); };
  if (op == "subString") return expect(a, 4), hex(s.subString(int32(a[2]), int32(a[3])));
  if (op == "left") return expect(a, 3), hex(s.left(int32(a[2])));
  if (op == "right") return expect(a, 3), hex(s.right(int32(a[2])));
  if (op == "reverse") return expect(a, 2), hex(s.reverse());
  if (op == "trimLeft") return expect(a, 2), hex(s.trimLeft());
  if (op == "trimRight") return expect(a, 2), hex(s.trimRight());
  if (op == "toLower") return expect(a, 2), hex(s.toLower());
  if (op == "charAt") return expect(a, 3), std::to_string(static_cast<unsigned char>(s.charAt(int32(a[2]))));
  if (op == "find") {
    expect(a, 4);
    // Null is a valid case here and is passed on as a null pointer; insert and compare do the
    // same, while replace insists on real texts.
    auto f = bytesOrNull(a[2]);
    return std::to_string(s.find(f ? f->c_str() : nullptr, int32(a[3])));
  }
  if (op == "findChar") return expect(a, 4), std::to_string(s.find(byteArg(a[2]), int32(a[3])));
  if (op == "insert") {
    expect(a, 4);
    auto ins = bytesOrNull(a[3]);
    return hex(s.insert(int32(a[2]), ins ? ins->c_str() : nullptr));
  }
  if (op == "remove") return expect(a, 4), hex(s.remove(int32(a[2]), int32(a[3])));
  if (op == "setCharAt") return expect(a, 4), hex(s.setCharAt(byteArg(a[2]), int32(a[3])));
  if (op == "removeChar") {
    expect(a, 3);
    int32_t n = s.removeChar(byteArg(a[2]));
    return withCount(n);
  }
  if (op == "replaceChar") {
    expect(a, 4);
    int32_t n = s.replaceChar(byteArg(a[2]), byteArg(a[3]));
    return withCount(n);
  }
  if (op == "replace") {
    expect(a, 4);
    std::string from = bytes(a[2]), to = bytes(a[3]);
    int32_t n = s.replace(from.c_str(), to.c_str());
    return withCount(n);
  }
  if (op == "compare") {
    expect(a, 3);
    auto other = bytesOrNull(a[2]);
    return std::to_string(s.compare(other ? other->c_str() : nullptr));
  }
  if (op == "hashCode") return expect(a, 2), std::to_string(s.hashCode());
  if (op == "length") return expect(a, 2), std::to_string(s.length());
  if (op == "byteCount") return expect(a, 2), std::to_string(s.byteCount());
  if (op == "repeat") {
    expect(a, 3);
    // For repeat the text argument is the character itself, not a string to work on.
    if (t.empty() || t.size() > 2) throw BadRequest("a character is one or two bytes");
    unsigned ch = static_cast<unsigned char>(t[0]);
    // Two bytes form one character code with the first byte high: x:8140 gives 0x81 << 8 | 0x40,
    // which is 0x8140.
    if (t.size() == 2) ch = ch << 8 | static_cast<unsigned char>(t[1]);
    return hex(MString(ch, int32(a[2])));
  }
  return "na";
}

// --- Containers

std::string tableCommand(Session& s, const std::string& op, const Args& a) {
  // This refers to the table as it was on entry. The "new" command destroys that table, so nothing
  // after the assignment there may touch t.
  StringTable& t = *s.table;
  auto status = [&] { return std::to_string(t.status()); };
  if (op == "new") {
    expect(a, 1);
    // A bad size throws while the new table is still being made, so the session then keeps its old
    // one.
    s.table = a[0] == "-" ? std::make_unique<StringTable>() : std::make_unique<StringTable>(int32(a[0]));
    return "ok";
  }
  if (op == "insert") {
    expect(a, 2);
    // The pointer stays owned here until the status shows that the table accepted it. Releasing it
    // regardless would leak a refused item; not releasing an accepted one would free it twice.
    auto data = std::make_unique<MString>(bytes(a[1]).c_str());
    t.insertElement(MString(bytes(a[0]).c_str()), data.get());
    if (t.status() == kHashOk) data.release();  // the table took it
    return status();
  }
  if (op == "delete") return expect(a, 1), t.deleteElement(MString(bytes(a[0]).c_str())), status();
  if (op == "replaceData") {
    expect(a, 2);
    auto data = std::make_unique<MString>(bytes(a[1]).c_str());
    t.replaceData(MString(bytes(a[0]).c_str()), data.get());
    // Success has a different status here than for insert; with any other status the new text
    // still belongs to this function and is freed.
    if (t.status() == kHashReplaced) data.release();
    return status();
  }
  if (op == "item") {
    expect(a, 1);
    // The table keeps the item, so it is only read here and not deleted, unlike the result of the
    // list's unlink.
    MString* d = t.item(MString(bytes(a[0]).c_str()));
    return d ? hex(*d) : "-";
  }
  if (op == "keyExists") return expect(a, 1), t.keyExists(MString(bytes(a[0]).c_str())) ? "1" : "0";
  if (op == "wipeOut") return expect(a, 0), t.wipeOut(), "ok";
  if (op == "status") return expect(a, 0), status();
  if (op == "entries") return expect(a, 0), std::to_string(t.length());
  if (op == "buckets") return expect(a, 0), std::to_string(t.bucketCount());
  if (op == "currentKeys") {
    expect(a, 0);
    MString* keys = t.currentKeys();
    if (!keys) return "-";
    std::string out;
    for (int32_t i = 0; i < t.keySize(); ++i) out += (i ? " " : "") + hex(keys[i]);
    return out;
  }
  if (op == "stats") {
    expect(a, 2);
    std::ostringstream text;
    t.stats(bytes(a[0]).c_str(), int32(a[1]), text);
    // The report is sent as hex, so line breaks in it can't split the one-line answer.
    return hex(text.str());
  }
  return "na";
}

std::string listCommand(Session& s, const std::string& op, const Args& a) {
  LinkedList<MString>& l = *s.list;
  // Decodes a[0] when called, not here, so commands without an argument can share this function
  // and expect has run before a[0] is read.
  auto text = [&] { return MString(bytes(a[0]).c_str()); };
  if (op == "new") return expect(a, 0), s.list = std::make_unique<LinkedList<MString>>(), "ok";
  if (op == "insertLeft") return expect(a, 1), l.insertLeft(text()), "ok";
  if (op == "insertRight") return expect(a, 1), l.insertRight(text()), "ok";
  if (op == "insertAtEnd") return expect(a, 1), l.insertAtEnd(text()), "ok";
  if (op == "replace") return expect(a, 1), l.replace(text()), "ok";
  if (op == "toHead") return expect(a, 0), l.toHead(), "ok";
  if (op == "toTail") return expect(a, 0), l.toTail(), "ok";
  if (op == "next") return expect(a, 0), l.next(), "ok";
  if (op == "prev") return expect(a, 0), l.prev(), "ok";
  if (op == "item") {
    expect(a, 0);
    MString* item = l.item();
    return item ? hex(*item) : "-";
  }
  if (op == "unlink") {
    expect(a, 0);
    // unlink hands the item over to the caller, so the unique_ptr frees it once it has been
    // printed. item() above lends a pointer that the list still owns.
    std::unique_ptr<MString> item(l.unlink());
    return item ? hex(*item) : "-";
  }
  if (op == "member") return expect(a, 1), l.member(text()) ? "1" : "0";
  if (op == "state") return expect(a, 0), krntest::listState(l, [](const MString& item) { return hex(item); });
  return "na";
}

// --- Messages and paths

std::string messageCommand(const std::string& cmd, const Args& a) {
  if (cmd == "msg.format") {
    if (a.size() < 2) throw BadRequest("missing key or text");
    std::string key = bytes(a[0]);
    auto text = bytesOrNull(a[1]);
    std::vector<std::string> params;
    for (size_t i = 2; i < a.size(); ++i) params.push_back(bytes(a[i]));
    // The pointers are collected in a second pass, after params has stopped growing. Taken during
    // the first loop, they could dangle as soon as push_back moved the strings.
    std::vector<const char*> p;
    for (const std::string& s : params) p.push_back(s.c_str());
    std::unique_ptr<StringTable> table;
    // A "-" text leaves table null, which lets a request try formatting with no message table at
    // all, as opposed to a table with an empty message.
    if (text) {
      table = std::make_unique<StringTable>();
      table->insertElement(MString(key.c_str()), new MString(text->c_str()));
    }
    return hex(formatMessage(table.get(), key.c_str(), p));
  }
  if (cmd == "sf.parse") {
    expect(a, 1);
    std::string contents = bytes(a[0]);
    StringTable seen;
    std::string out;
    parseStringLines(contents.data(), contents.size(), [&](const MString& k, const MString& v) {
      // The first value of a repeated key wins: pairs (A, 1), (B, 2), (A, 3) answer A 1 B 2.
      // Checking before the insert also avoids allocating a value that the table might not take
      // over.
      if (seen.keyExists(k)) return;
      seen.insertElement(k, new MString(v));
      out += (out.empty() ? "" : " ") + hex(k) + " " + hex(v);
    });
    return out.empty() ? "-" : out;
  }
  if (cmd == "fp.split") {
    expect(a, 1);
    // The Windows path rules are asked for explicitly, as in proc.name below, so the answers don't
    // depend on the system the driver runs on.
    FilePath p(PathFlavour::kWindows);
    p.setPath(bytes(a[0]).c_str());
    return hex(p.drive()) + " " + hex(p.directory()) + " " + hex(p.fileName()) + " " + hex(p.extension()) + " " +
           hex(p.fullPath());
  }
  if (cmd == "proc.name") {
    expect(a, 1);
    auto path = bytesOrNull(a[0]);
    MString program;
    if (!programPathFor(path ? path->c_str() : nullptr, PathFlavour::kWindows, program)) return "-";
    return hex(program);
  }
  if (cmd == "env.name") return expect(a, 1), hex(OSEnv::lookupName(bytes(a[0]).c_str()));
  return "na";
}

// --- Checksums, identifiers, random numbers and the cipher

uint32_t uint32Arg(const std::string& token) {
  int64_t v = integer(token);
  if (v < 0 || v > int64_t(UINT32_MAX)) throw BadRequest("not an unsigned 32-bit value: " + token);
  return uint32_t(v);
}

std::string hexBytes(const uint8_t* p, size_t n) { return hex(reinterpret_cast<const char*>(p), n); }
std::string hexSecret(const SecretBytes& b) { return hexBytes(b.data(), b.size()); }
SecretBytes secretArg(const std::string& token) { return secretOf(bytes(token)); }

std::string checksumCommand(Session& s, const std::string& cmd, const Args& a) {
  auto feed = [](const std::string& b) { return reinterpret_cast<const uint8_t*>(b.data()); };
  if (cmd == "md5") {
    expect(a, 1);
    std::string b = bytes(a[0]);
    // A digest of its own keeps md5 and short from disturbing the session's digest. The text is
    // copied into a std::string while the temporary object is still alive.
    return hex(std::string(KrnDigest().checksum(feed(b), b.size())));
  }
  if (cmd == "short") {
    expect(a, 1);
    std::string b = bytes(a[0]);
    return hex(std::string(KrnDigest().shortChecksum(feed(b), b.size())));
  }
  if (cmd == "ck.new") {
    expect(a, 1);
    std::string salt = bytes(a[0]);
    // The salt hook is set just for the construction and cleared straight after, so digests built
    // later by md5 or short don't meet it. The argument is decoded first, so a bad one leaves the
    // hook alone.
    krn::test::setChecksumSalt(salt.empty() ? nullptr : salt.c_str());
    s.digest = std::make_unique<KrnDigest>();
    krn::test::setChecksumSalt(nullptr);
    return "ok";
  }
  // Bound after ck.new has been dealt with, so it refers to the session's current digest.
  KrnDigest& d = *s.digest;
  if (cmd == "ck.initUpdate") return expect(a, 0), d.initUpdate(), "ok";
  if (cmd == "ck.update") {
    expect(a, 1);
    std::string b = bytes(a[0]);
    d.update(feed(b), b.size());
    return "ok";
  }
  if (cmd == "ck.updateInt") return expect(a, 1), d.updateInt(int32(a[0])), "ok";
  if (cmd == "ck.updateLong") return expect(a, 1), d.updateLong(integer(a[0])), "ok";
  if (cmd == "ck.updateDouble") {
    expect(a, 1);
    std::string b = bytes(a[0]);
    if (b.size() != 8) throw BadRequest("a double is 8 bytes");
    // The 8 bytes are the IEEE bit pattern, high byte first, whatever the machine's byte order:
    // x:3ff0000000000000 is 1.0. Copying the bits passes on NaNs and negative zero, which decimal
    // text could blur.
    uint64_t bits = 0;
    for (char c : b) bits = bits << 8 | static_cast<unsigned char>(c);
    double v;
    std::memcpy(&v, &bits, 8);
    d.updateDouble(v);
    return "ok";
  }
  if (cmd == "ck.endUpdate") return expect(a, 0), d.endUpdate(), "ok";
  if (cmd == "ck.checksum") return expect(a, 0), hex(std::string(d.text()));
  if (cmd == "ck.checksumOf") {
    expect(a, 1);
    std::string b = bytes(a[0]);
    return hex(std::string(d.checksum(feed(b), b.size())));
  }
  if (cmd == "ck.short") return expect(a, 0), hex(std::string(d.shortChecksum()));
  if (cmd == "ck.shortOf") {
    expect(a, 1);
    std::string b = bytes(a[0]);
    return hex(std::string(d.shortChecksum(feed(b), b.size())));
  }
  if (cmd == "ck.secureGet") return expect(a, 0), d.secureChecksum() ? "1" : "0";
  if (cmd == "ck.salt") return expect(a, 1), d.secureChecksum(bytes(a[0]).c_str()), "ok";
  if (cmd == "ck.secure") return expect(a, 1), d.secureChecksum(int32(a[0])), "ok";
  return "na";
}

// The 16 bytes of a GID argument, or false when it is not 16 bytes long.
bool gidArg(const std::string& token, uint8_t out[16]) {
  std::string b = bytes(token);
  // A wrong length is an ordinary negative result that the caller answers with "-" or 0, whereas a
  // null or malformed token has already thrown in bytes.
  if (b.size() != 16) return false;
  std::memcpy(out, b.data(), 16);
  return true;
}

std::string identifierCommand(const std::string& cmd, const Args& a) {
  expect(a, 1);
  // Not initialised: it may be read only after gidArg returned true or copyGid filled it, which
  // the conditions below see to.
  uint8_t gid[16];
  if (cmd == "id.validateUUID") {
    auto text = bytesOrNull(a[0]);
    return text && validateUuidText(text->c_str()) ? "1" : "0";
  }
  if (cmd == "id.gidFromString") {
    UniqueId id;
    id.fromText(bytes(a[0]).c_str());
    // Text that can't be parsed shows up in the status, so it is tested before the bytes are
    // copied out.
    if (id.status() != 0) return "-";
    id.copyGid(gid);
    return hexBytes(gid, 16);
  }
  if (cmd == "id.stringFromGID") return gidArg(a[0], gid) ? hex(gidToText(gid)) : "-";
  if (cmd == "id.getHashCode") return std::to_string(gidArg(a[0], gid) ? gidHashCode(gid) : 0);
  if (cmd == "id.validateGID") return gidArg(a[0], gid) && validateGid(gid) ? "1" : "0";
  return "na";
}

std::string randomCommand(Session& s, const std::string& cmd, const Args& a) {
  if (cmd == "rnd.seedFromTime") return expect(a, 1), std::to_string(krn::seedFromTime(integer(a[0])));
  if (cmd == "rnd.seed") return expect(a, 1), krn::test::seedRandom(uint32Arg(a[0])), "ok";
  if (cmd == "rnd.new") return expect(a, 0), s.rand = std::make_unique<RandNum>(), "ok";
  if (cmd == "rnd.new2") return expect(a, 0), s.rand2 = std::make_unique<RandNum>(), "ok";
  // A trailing 2 selects the second generator, so rnd.next and rnd.next2 can be interleaved. The
  // seed and new commands are handled above because they need no existing object.
  RandNum* r = cmd.size() && cmd.back() == '2' ? s.rand2.get() : s.rand.get();
  if (!r) throw BadRequest("no random object yet");
  if (cmd == "rnd.limit" || cmd == "rnd.limit2") return expect(a, 2), r->limit(uint32Arg(a[0]), uint32Arg(a[1])), "ok";
  if (cmd == "rnd.lower") return expect(a, 1), r->lower(uint32Arg(a[0])), "ok";
  if (cmd == "rnd.upper") return expect(a, 1), r->upper(uint32Arg(a[0])), "ok";
  if (cmd == "rnd.next" || cmd == "rnd.next2") return expect(a, 0), std::to_string(r->rVal());
  return "na";
}

// A test-only reader of the JSON tables file: two arrays of byte values.
std::vector<int> jsonNumbersOf(const std::string& json, const std::string& key) {
  size_t at = json.find("\"" + key + "\"");
  if (at == std::string::npos) throw BadRequest("no " + key + " in the tables file");
  at = json.find('[', at);
  std::vector<int> out;
  int depth = 0;
  // Flattens nested arrays and stops when the outermost bracket closes: [[1,20],[3]] gives 1, 20,
  // 3. If no bracket was found, at is npos and the result is empty. Signs and other characters are
  // skipped.
  for (size_t i = at; i < json.size(); ++i) {
    char c = json[i];
    if (c == '[') ++depth;
    if (c == ']' && --depth == 0) break;
    if (c >= '0' && c <= '9') {
      int v = 0;
      while (i < json.size() && json[i] >= '0' && json[i] <= '9') v = v * 10 + (json[i++] - '0');
      // The inner loop stops one past the number and the for loop adds one more. Without this step
      // back the next character would be lost, and if that were a ']' the depth count would be
      // wrong.
      --i;
      out.push_back(v);
    }
  }
  return out;
}

std::string cipherCommand(Session& s, const std::string& cmd, const Args& a) {
  if (cmd == "cy.tables") {
    expect(a, 1);
    // The path is a plain token, not hex, so it can't contain a space.
    std::ifstream in(a[0]);
    if (!in) throw BadRequest("cannot read " + a[0]);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<int> keys = jsonNumbersOf(text.str(), "key_alphabet");
    std::vector<int> rows = jsonNumbersOf(text.str(), "substitution");
    std::vector<uint8_t> stored;
    // The key alphabet must come before the substitution rows, as fromBytes receives them as one
    // run of bytes.
    for (int v : keys) stored.push_back(uint8_t(v));
    for (int v : rows) stored.push_back(uint8_t(v));
    auto tables = std::make_shared<CipherTables>();
    std::string why;
    // Tables that fromBytes refuses throw here, before anything is installed, so the previous
    // tables and cipher stay in use.
    if (!tables->fromBytes(stored.data(), stored.size(), why)) throw BadRequest(why);
    krn::test::setCipherTables(tables);
    // The old cipher is replaced so that later requests work with one made after the tables were
    // set.
    s.cypher = std::make_unique<Cypher>();
    return "ok";
  }
  if (cmd == "cy.fillers") {
    expect(a, 1);
    std::vector<uint8_t> list;
    if (a[0] != "-") {
      std::stringstream in(a[0]);
      // A comma-separated list of numbers cut to their low byte: "1,300" gives 1 and 44. An empty
      // item, as in "1,,2", is an error raised before the fillers change; "-" sets an empty list.
      for (std::string v; std::getline(in, v, ',');) list.push_back(uint8_t(uint32Arg(v) & 0xFF));
    }
    krn::test::setFillers(list);
    return "ok";
  }
  if (cmd == "cy.fillerFromR") return expect(a, 1), std::to_string(krn::fillerFromR(uint32Arg(a[0])));
  if (cmd == "cy.length") {
    expect(a, 1);
    std::string b = bytes(a[0]);
    return std::to_string(Cypher::length(reinterpret_cast<const uint8_t*>(b.data()), b.size()));
  }
  // Just the length of the password is passed on, not its bytes.
  if (cmd == "cy.erasePw") return expect(a, 1), hex(Cypher::erasePw(bytes(a[0]).size()));
  if (cmd == "cy.escape") return expect(a, 1), hexSecret(Cypher::escape(secretArg(a[0])));
  if (cmd == "cy.unescape") {
    expect(a, 1);
    SecretBytes out;
    Cypher::unescape(secretArg(a[0]), out);
    return hexSecret(out);
  }
  Cypher& c = *s.cypher;
  SecretBytes out;
  if (cmd == "cy.encrypt") return expect(a, 1), hexSecret(c.encrypt(secretArg(a[0])));
  // The comma makes decrypt fill out before it is printed. Its return value is dropped here, while
  // cy.decryptPw puts the result in front of the text.
  if (cmd == "cy.decrypt") return expect(a, 1), c.decrypt(secretArg(a[0]), out), hexSecret(out);
  if (cmd == "cy.encryptPw") return expect(a, 1), hexSecret(c.encryptPw(secretArg(a[0])));
  if (cmd == "cy.decryptPw") {
    expect(a, 1);
    int32_t result = c.decryptPw(secretArg(a[0]), out);
    return std::to_string(result) + " " + hexSecret(out);
  }
  if (cmd == "cy.encryptUnPw") return expect(a, 2), hexSecret(c.encryptUnPw(secretArg(a[0]), secretArg(a[1])));
  if (cmd == "cy.decryptUnPw") {
    expect(a, 1);
    // The two decrypted parts are kept inside the cipher object and fetched with userName() and
    // password(), so they are read right after this call.
    c.decryptUnPw(secretArg(a[0]));
    return hexSecret(c.userName()) + " " + hexSecret(c.password());
  }
  return "na";
}

// Splits at single spaces: two in a row yield an empty argument, which the decoders refuse, and a
// leading space makes the command empty. The ms., ht. and ll. functions get the name without its
// prefix, the others get it whole. Names that match no group end up in messageCommand.
std::string answer(Session& session, const std::string& line) {
  Args tokens;
  std::string token;
  std::istringstream in(line);
  while (std::getline(in, token, ' ')) tokens.push_back(token);
  if (tokens.empty() || tokens[0].empty()) throw BadRequest("empty request");
  std::string cmd = tokens[0];
  Args a(tokens.begin() + 1, tokens.end());
  auto group = [&](const char* prefix) { return cmd.rfind(prefix, 0) == 0; };
  if (group("ms.")) return stringCommand(cmd.substr(3), a);
  if (cmd == "nextPrime") return expect(a, 1), std::to_string(nextPrime(int32(a[0])));
  if (group("ht.")) return tableCommand(session, cmd.substr(3), a);
  if (group("ll.")) return listCommand(session, cmd.substr(3), a);
  if (cmd == "md5" || cmd == "short" || group("ck.")) return checksumCommand(session, cmd, a);
  if (group("id.")) return identifierCommand(cmd, a);
  if (group("rnd.")) return randomCommand(session, cmd, a);
  if (group("cy.")) return cipherCommand(session, cmd, a);
  return messageCommand(cmd, a);
}

}  // namespace

int main() {
  Session session;
  std::string line;
  while (std::getline(std::cin, line)) {
    // Input with CRLF line ends would leave the '\r' on the last token, and a number such as "5\r"
    // would be refused.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string out;
    try {
      out = answer(session, line);
    } catch (const BadRequest& e) {
      out = std::string("error ") + e.what();
    } catch (const std::exception& e) {
      out = std::string("error internal: ") + e.what();
    }
    // Flushed after each answer because a program that waits for the reply before sending its next
    // request would otherwise hang on a buffered pipe.
    std::cout << out << '\n' << std::flush;
  }
  std::cout.flush();
  return 0;
}

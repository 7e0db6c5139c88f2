// The XML text writer: the bytes of a tree, text escapes and characters,
// the output file (complete or absent, never cut) and the library's use
// count.
#include "ConvertTestKit.h"
#include "converter/export/XMLBuilder.h"
#include "converter/export/XMLWriter.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/tests/SpecialNodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <fcntl.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace convert_kit;

namespace {

// <PCR_ELEMENT><NAME>text</NAME></PCR_ELEMENT> with the text given as
// Mac Roman bytes.
std::string Printed(std::string_view macRoman) {
  DOMDocument* doc = NewConverterDocument();
  AddTextElement(doc, doc->getDocumentElement(), u"NAME", macRoman);
  std::string text = PrintDocument(doc);
  doc->release();
  return text;
}

class XMLWriterTest : public ::testing::Test {
 protected:
  XMLLibrary library;
  TempDir dir;
};

TEST_F(XMLWriterTest, TextEscapesAndCharacters) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a&b<c>d'e", "a&amp;b&lt;c>d'e"},
      {"say \"x\"", "say \"x\""},
      {"]]> and ]> and ]]]>", "]]&gt; and ]> and ]]]&gt;"},
      {"", ""},
      {"tab\there\nline\r\x01\x1f end", "tab\there\nline\r   end"},
      {"\xA1" "C \xA8 \x8A", "\xC2\xB0" "C \xC2\xAE \xC3\xA4"},  // degree, registered, a-umlaut
      {std::string("nul\0here", 8), "nul here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const std::string text = Printed(c.in);
    EXPECT_EQ(text, "<PCR_ELEMENT><NAME>" + c.out + "</NAME></PCR_ELEMENT>");
    ParseXML(text);  // well-formed
  }
}

// The writer's own UTF-8 is the library's, byte for byte, for every
// character outside the surrogates; a text holding a surrogate is left to
// the library.
TEST_F(XMLWriterTest, ItsOwnUTF8IsTheLibrarysForEveryCharacter) {
  std::u16string every;
  for (char32_t c = 1; c <= 0xFFFF; ++c)
    if (c < 0xD800 || c > 0xDFFF) every += char16_t(c);
  DOMPrintFormatTarget library, own;
  using xercesc::XMLFormatter;
  XMLFormatter formatter(u"UTF-8", &library, XMLFormatter::NoEscapes, XMLFormatter::UnRep_CharRef);
  formatter.formatBuf(every.data(), every.size(), XMLFormatter::NoEscapes);
  ASSERT_TRUE(own.AppendBasicPlane(every));
  EXPECT_EQ(own.GetText(), library.GetText());
  for (const std::u16string& half : {std::u16string{u'a', char16_t(0xD800), u'b'}, std::u16string(1, char16_t(0xDFFF))})
    EXPECT_FALSE(own.AppendBasicPlane(half));
  EXPECT_EQ(own.GetText(), library.GetText());
}

// A document far longer than the pieces its text goes out in prints
// whole, with a character beyond the basic plane (a surrogate pair, which
// the library encodes) in the middle of it.
TEST_F(XMLWriterTest, ALongDocumentPrintsWhole) {
  DOMDocument* doc = NewConverterDocument();
  DOMElement* root = doc->getDocumentElement();
  std::string expected = "<PCR_ELEMENT>";
  for (int i = 0; i < 4000; ++i) {
    if (i == 2000) {
      DOMElement* smile = doc->createElement(u"S");
      smile->appendChild(doc->createTextNode(u"a\U0001F600b"));
      root->appendChild(smile);
      expected += "<S>a\xF0\x9F\x98\x80" "b</S>";
    }
    AddTextElement(doc, root, u"N", std::to_string(i) + " \xA1");
    expected += "<N>" + std::to_string(i) + " \xC2\xB0</N>";
  }
  expected += "</PCR_ELEMENT>";
  EXPECT_EQ(PrintDocument(doc), expected);
  doc->release();
}

TEST_F(XMLWriterTest, EmptyElementsAndOneLine) {
  DOMDocument* doc = NewConverterDocument();
  DOMElement* root = doc->getDocumentElement();
  root->appendChild(doc->createElement(u"RESULTS"));
  AddTextElement(doc, root, u"X", "");
  EXPECT_EQ(PrintDocument(doc), "<PCR_ELEMENT><RESULTS/><X></X></PCR_ELEMENT>");
  doc->release();
}

TEST_F(XMLWriterTest, WritingReplacesTheWholeFileAndLeavesNothingElse) {
  const std::string out = dir.File("out.xml");
  {
    std::ofstream old(out);
    old << std::string(10000, 'x');
  }
  DOMDocument* doc = NewConverterDocument();
  AddTextElement(doc, doc->getDocumentElement(), u"NAME", "short");
  ASSERT_EQ(WriteDocumentFile(doc, out), noErr);
  doc->release();
  EXPECT_EQ(ReadFile(out), "<PCR_ELEMENT><NAME>short</NAME></PCR_ELEMENT>");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.xml"});
  EXPECT_TRUE(XmllintAccepts(out));
}

TEST_F(XMLWriterTest, AnOutputThatCannotBeWrittenIsAFailureCode) {
  DOMDocument* doc = NewConverterDocument();
  // A missing folder, a folder in the way.
  EXPECT_LT(WriteDocumentFile(doc, dir.File("missing/out.xml")), 0);
  std::filesystem::create_directory(dir.File("folder"));
  EXPECT_LT(WriteDocumentFile(doc, dir.File("folder")), 0);
  doc->release();
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder"}));
}

// A folder the user may not write into. Root writes anywhere, so as root
// the write is made by a child process that has become the unprivileged
// account "nobody"; the test is skipped, with its reason, where there is
// no such account or it cannot reach the scratch folder.
TEST_F(XMLWriterTest, AFolderWithoutWritePermissionIsAFailureCode) {
  const std::string locked = dir.File("locked");
  std::filesystem::create_directory(locked);
  ::chmod(locked.c_str(), 0555);
  int result = 0;
  if (::geteuid() != 0) {
    DOMDocument* doc = NewConverterDocument();
    result = WriteDocumentFile(doc, locked + "/out.xml") < 0 ? 0 : 1;
    doc->release();
  } else {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == 0) GTEST_SKIP() << "no unprivileged account \"nobody\" to write as";
    ::chmod(dir.Path().c_str(), 0755);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) std::_Exit(2);
      if (::access(dir.Path().c_str(), X_OK) != 0) std::_Exit(77);  // a folder above is closed to it
      DOMDocument* doc = NewConverterDocument();
      std::_Exit(WriteDocumentFile(doc, locked + "/out.xml") < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    result = WEXITSTATUS(status);
    if (result == 77) GTEST_SKIP() << "the account \"nobody\" cannot reach the scratch folder " << dir.Path();
    ASSERT_NE(result, 2) << "the child could not become \"nobody\"";
  }
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(result, 0) << "the write into a read-only folder was not refused";
  EXPECT_TRUE(std::filesystem::is_empty(locked));
}

TEST_F(XMLWriterTest, OutputNodesThatAreNotFilesAreRefusedAndNeverTouched) {
  using namespace special_nodes;
  NoteDevicesSkipped();
  std::filesystem::create_directory(dir.File("folder"));
  ASSERT_TRUE(MakeFifo(dir.File("fifo")));
  ASSERT_TRUE(MakeSocket(dir.File("socket")));
  const bool devices = MakeDevice(dir.File("char-device"), false) && MakeDevice(dir.File("block-device"), true);
  std::filesystem::create_symlink(dir.File("fifo"), dir.File("link-to-fifo"));
  std::filesystem::create_symlink(dir.File("char-device"), dir.File("link-to-device"));
  const struct {
    std::string name;
    OSErr code;
  } cases[] = {
      {"folder", notAFileErr},          {"fifo", notAFileErr},          {"socket", notAFileErr},
      {"char-device", notAFileErr},     {"block-device", notAFileErr},  {"link-to-fifo", notAFileErr},
      {"link-to-device", notAFileErr},
  };
  const std::vector<std::string> entries = dir.Entries();
  DOMDocument* doc = NewConverterDocument();
  for (const auto& c : cases) {
    if (!devices && c.name.find("device") != std::string::npos) continue;
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    std::string target = path;
    if (std::filesystem::is_symlink(path)) target = std::filesystem::read_symlink(path);
    const std::string before = NodeState(path), targetBefore = NodeState(target);
    EXPECT_EQ(WriteDocumentFile(doc, path), c.code);
    EXPECT_EQ(NodeState(path), before);
    EXPECT_EQ(NodeState(target), targetBefore);
  }
  doc->release();
  EXPECT_EQ(dir.Entries(), entries);  // and no temporary file left
}

// A link as the output names its target, which is replaced, or made when
// the link names nothing yet (directly, or at the end of a chain).
TEST_F(XMLWriterTest, ALinkAsTheOutputNamesItsTargetWhichIsReplacedOrMade) {
  std::filesystem::create_directory(dir.File("sub"));
  std::ofstream(dir.File("sub/target.xml")) << "old";
  std::filesystem::create_symlink("sub/target.xml", dir.File("out.xml"));
  std::filesystem::create_symlink("sub/new.xml", dir.File("dangling.xml"));
  std::filesystem::create_symlink(dir.File("sub/chained.xml"), dir.File("sub/to-chained.xml"));
  std::filesystem::create_symlink("sub/to-chained.xml", dir.File("chain.xml"));
  DOMDocument* doc = NewConverterDocument();
  for (const char* name : {"out.xml", "dangling.xml", "chain.xml"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(WriteDocumentFile(doc, dir.File(name)), noErr);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File(name)));
    EXPECT_EQ(ReadFile(dir.File(name)), "<PCR_ELEMENT/>");
  }
  doc->release();
  EXPECT_EQ(ReadFile(dir.File("sub/target.xml")), "<PCR_ELEMENT/>");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"chain.xml", "dangling.xml", "out.xml", "sub"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("sub")), {}), 4);
}

// Fails every flush: a write that skipped making its file durable would
// still succeed.
struct FailingFlush : FileFaultHook {
  OSErr BeforeWrite(int16_t) override { return noErr; }
  OSErr BeforeFlush(int16_t) override { return ioErr; }
};

TEST_F(XMLWriterTest, TheOutputIsMadeDurableBeforeItIsRenamedAndLongNamesFit) {
  // A name of 255 bytes, the longest a folder takes: the temporary name
  // beside it must not be longer.
  const std::string out = dir.File(std::string(251, 'x') + ".xml");
  DOMDocument* doc = NewConverterDocument();
  ASSERT_EQ(WriteDocumentFile(doc, out), noErr);
  EXPECT_EQ(ReadFile(out), "<PCR_ELEMENT/>");
  AddTextElement(doc, doc->getDocumentElement(), u"NAME", "new");
  FailingFlush hook;
  SetFileFaultHook(&hook);
  EXPECT_EQ(WriteDocumentFile(doc, out), ioErr);
  SetFileFaultHook(nullptr);
  doc->release();
  EXPECT_EQ(ReadFile(out), "<PCR_ELEMENT/>");
  EXPECT_EQ(dir.Entries().size(), 1u);
}

// The bytes of a file, read through a path of its own.
std::string BytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A descriptor the test opened, closed at the end of the scope.
struct Descriptor {
  int fd;
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// An output that leads to a file the process holds open (the shell's
// redirections behind /dev/stdout) is written through that descriptor as
// it was opened, however the path is spelled: appended after what the file
// held, its whole content after a cut, or written at the descriptor's
// offset over the bytes there with the rest kept (past the end a hole of
// zeros comes first). The file is never replaced, and the descriptor's
// offset is left after the XML as a write through it leaves it.
TEST_F(XMLWriterTest, AnOutputThroughAnOpenDescriptorIsWrittenAsItWasOpened) {
  DOMDocument* doc = NewConverterDocument();
  AddTextElement(doc, doc->getDocumentElement(), u"NAME", "through the descriptor");
  const std::string xml = PrintDocument(doc);
  const std::string longer(xml.size() + 40, 'y');
  const struct {
    const char* what;
    int flags;
    std::string held;
    off_t offset;
    const char* spelling;  // "%d" is the descriptor's number
  } cases[] = {
      {"appending", O_WRONLY | O_APPEND, "held\n", 0, "/proc/self/fd/%d"},
      {"read and write, appending", O_RDWR | O_APPEND, "held\n", 2, "/dev/fd/%d"},
      {"cut as it was opened", O_WRONLY | O_TRUNC, longer, 0, "link"},
      {"read and write over a longer file", O_RDWR, longer, 0, "/proc/%p/fd/%d"},
      {"read and write over a shorter file", O_RDWR, "ab", 0, "/proc/self/fd/%d"},
      {"read and write from an offset", O_RDWR, longer, 3, "/dev/fd/%d"},
      {"past the end", O_WRONLY, "ab", 5, "/proc/self/fd/%d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.File("held.out");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.held;
    Descriptor out(::open(file.c_str(), c.flags | O_CLOEXEC));
    ASSERT_GE(out.fd, 0);
    ASSERT_EQ(::lseek(out.fd, c.offset, SEEK_SET), c.offset);
    std::string path = c.spelling;
    if (path == "link") {
      path = dir.File("link.out");
      std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(out.fd), path);
    }
    if (const size_t at = path.find("%p"); at != std::string::npos) path.replace(at, 2, std::to_string(::getpid()));
    if (const size_t at = path.find("%d"); at != std::string::npos) path.replace(at, 2, std::to_string(out.fd));
    struct stat before;
    ASSERT_EQ(::fstat(out.fd, &before), 0);

    ASSERT_EQ(WriteDocumentFile(doc, path), noErr);
    std::string expected = (c.flags & O_TRUNC) ? std::string() : c.held;
    const size_t at = (c.flags & O_APPEND) ? expected.size() : size_t(c.offset);
    if (expected.size() < at + xml.size()) expected.resize(at + xml.size(), '\0');
    expected.replace(at, xml.size(), xml);
    EXPECT_EQ(BytesOf(file), expected);
    struct stat after;
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(::lseek(out.fd, 0, SEEK_CUR), off_t(at + xml.size()));
    EXPECT_EQ(dir.Entries().size(), std::string(c.spelling) == "link" ? 2u : 1u) << "a file was left beside";
    std::filesystem::remove(dir.File("link.out"));
  }
  doc->release();
}

// What a path names as the output: a file of its own (a link's end), or an
// open descriptor of the process behind the system's links of open files,
// however they are reached; a descriptor of a regular file opened for
// reading only is refused, one of a pipe or a folder is no regular file,
// and one that is not open leads nowhere (fnfErr), its number named.
TEST_F(XMLWriterTest, ResolveOutputFileNamesTheDescriptorBehindTheLinksOfOpenFiles) {
  const std::string file = dir.File("file.out");
  std::ofstream(file) << "held";
  std::filesystem::create_symlink(file, dir.File("link-to-file"));
  Descriptor appending(::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  Descriptor reading(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  Descriptor pathOnly(::open(file.c_str(), O_PATH | O_CLOEXEC));
  Descriptor folder(::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  Descriptor pipeIn(pipeEnds[0]), pipeOut(pipeEnds[1]);
  for (const int fd : {appending.fd, reading.fd, pathOnly.fd, folder.fd}) ASSERT_GE(fd, 0);
  const auto fdPath = [](int fd) { return "/proc/self/fd/" + std::to_string(fd); };
  const int closed = ::dup(appending.fd);
  ASSERT_GE(closed, 0);
  ::close(closed);
  std::filesystem::create_symlink(fdPath(appending.fd), dir.File("link-to-fd"));
  std::filesystem::create_symlink(dir.File("link-to-fd"), dir.File("chain-to-fd"));
  const struct {
    std::string path;
    OSErr code;
    int descriptor;
    std::string file;
  } cases[] = {
      {dir.File("missing.out"), noErr, -1, dir.File("missing.out")},
      {dir.File("link-to-file"), noErr, -1, file},
      {fdPath(appending.fd), noErr, appending.fd, fdPath(appending.fd)},
      {"/dev/fd/" + std::to_string(appending.fd), noErr, appending.fd, "/dev/fd/" + std::to_string(appending.fd)},
      {"/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(appending.fd), noErr, appending.fd,
       "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(appending.fd)},
      {dir.File("chain-to-fd"), noErr, appending.fd, dir.File("chain-to-fd")},
      {fdPath(reading.fd), wrPermErr, reading.fd, ""},
      {fdPath(pathOnly.fd), wrPermErr, pathOnly.fd, ""},
      {fdPath(pipeOut.fd), notAFileErr, -1, ""},
      {fdPath(folder.fd), notAFileErr, -1, ""},
      {fdPath(closed), fnfErr, closed, ""},
      {"/dev/fd/" + std::to_string(closed), fnfErr, closed, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ConversionOutput output;
    EXPECT_EQ(ResolveOutputFile(c.path, &output), c.code);
    if (c.code == notAFileErr) continue;
    EXPECT_EQ(output.descriptor, c.descriptor);
    if (c.code == noErr) {
      EXPECT_EQ(output.file.path, c.file);
    }
  }
  DOMDocument* doc = NewConverterDocument();
  EXPECT_EQ(WriteDocumentFile(doc, fdPath(reading.fd)), wrPermErr);
  doc->release();
  EXPECT_EQ(BytesOf(file), "held");
}

// A file removed after it was opened is still the descriptor's: the XML
// goes into it, and no file of the name the system gives it
// ("... (deleted)") is made.
TEST_F(XMLWriterTest, AnOpenFileRemovedSinceStillTakesTheOutput) {
  const std::string file = dir.File("gone.out");
  std::ofstream(file) << "held\n";
  Descriptor out(::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  ASSERT_GE(out.fd, 0);
  std::filesystem::remove(file);
  DOMDocument* doc = NewConverterDocument();
  EXPECT_EQ(WriteDocumentFile(doc, "/proc/self/fd/" + std::to_string(out.fd)), noErr);
  doc->release();
  EXPECT_TRUE(dir.Entries().empty());
  // Read through /proc, the one name the file still has.
  EXPECT_EQ(BytesOf("/proc/self/fd/" + std::to_string(out.fd)), "held\n<PCR_ELEMENT/>");
}

// A write through a descriptor that fails half-way (the file-size limit
// reached, as a full disk would stop it) answers the error and leaves the
// file as it was: the bytes that lengthen the file are taken off again, and
// those that would take the place of bytes it held were not written yet.
// The limit is set in a child process; the descriptor's offset, shared
// with it, stays where it was.
TEST_F(XMLWriterTest, AWriteThroughADescriptorThatFailsKeepsWhatTheFileHeld) {
  DOMDocument* doc = NewConverterDocument();
  AddTextElement(doc, doc->getDocumentElement(), u"NAME", std::string(200, 'n'));
  const struct {
    const char* what;
    int flags;
    std::string held;
  } cases[] = {
      {"appending", O_WRONLY | O_APPEND, "held\n"},
      {"read and write over a shorter file", O_RDWR, "held over its first bytes\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.File("limited.out");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.held;
    Descriptor out(::open(file.c_str(), c.flags | O_CLOEXEC));
    ASSERT_GE(out.fd, 0);
    const std::string path = "/proc/self/fd/" + std::to_string(out.fd);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Past the limit a write fails with EFBIG once the signal is ignored,
      // as the program's entry ignores it.
      IgnoreFileSizeLimitSignal();
      const rlimit limit{rlim_t(c.held.size() + 64), rlim_t(c.held.size() + 64)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
      std::_Exit(-WriteDocumentFile(doc, path) & 0xFF);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), -ioErr) << "the write did not fail with an input/output error";
    EXPECT_EQ(BytesOf(file), c.held);
    EXPECT_EQ(::lseek(out.fd, 0, SEEK_CUR), 0);
  }
  doc->release();
}

TEST(XMLLibraryCount, EachConversionLowersTheCountOnce) {
  TempDir dir;
  char message[kConverterMessageSize] = "stale";
  ASSERT_EQ(GetConverterLibraryUseCount(), 0);
  EXPECT_EQ(InitializeConverter(message), 0);
  EXPECT_STREQ(message, "");
  EXPECT_EQ(InitializeConverter(message), 0);
  EXPECT_EQ(GetConverterLibraryUseCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(IsConverterLibraryRunning());
    EXPECT_EQ(FinishConversion(NewConverterDocument(), dir.File("out" + std::to_string(i) + ".xml")), noErr);
  }
  EXPECT_FALSE(IsConverterLibraryRunning());
  EXPECT_EQ(ReadFile(dir.File("out1.xml")), "<PCR_ELEMENT/>");
  std::strcpy(message, "stale");
  EXPECT_EQ(FinishConverter(message), 0);
  EXPECT_STREQ(message, "");
}

}  // namespace

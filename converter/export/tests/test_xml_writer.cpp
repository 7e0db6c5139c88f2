// The XML text writer: the bytes of a tree, text escapes and characters,
// the output file (complete or absent, never cut) and the library's use
// count.
#include "ConvertTestKit.h"
#include "converter/export/XMLBuilder.h"
#include "converter/export/XMLWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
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
  // A missing folder, a folder in the way, a read-only folder.
  EXPECT_LT(WriteDocumentFile(doc, dir.File("missing/out.xml")), 0);
  std::filesystem::create_directory(dir.File("folder"));
  EXPECT_LT(WriteDocumentFile(doc, dir.File("folder")), 0);
  std::filesystem::create_directory(dir.File("locked"));
  ::chmod(dir.File("locked").c_str(), 0555);
  if (::geteuid() != 0) {
    EXPECT_LT(WriteDocumentFile(doc, dir.File("locked/out.xml")), 0);
  }
  ::chmod(dir.File("locked").c_str(), 0755);
  doc->release();
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "locked"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("locked")));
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

/*
 * Runs file-based documents through saving and reading, with a document whose whole contents are
 * one string. Results are checked by reading the file back through a separate TFile, so the
 * document's own state cannot hide a bad write. A first test covers the application's list of open
 * documents, which creating and deleting documents changes without any explicit call.
 */
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TDocument.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/base/TFile.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A document whose contents are one text, written as the file's bytes.
class TTextDocument : public TFileBasedDocument {
 public:
  // The string is sized to the file first because ReadData fills its buffer in place; an error
  // raises a Failure out of the read.
  void DoRead(TFile* file, bool) override {
    int32_t length = 0;
    FailOSErr(file->GetDataLength(length));
    text.assign(size_t(length), '\0');
    FailOSErr(file->ReadData(text.data(), length));
  }
  void DoWrite(TFile* file, bool makingCopy) override {
    int32_t length = int32_t(text.size());
    FailOSErr(file->WriteData(text.data(), length));
    // Reached only when the write succeeded, so a failed one leaves the earlier value.
    lastWriteWasCopy = makingCopy;
  }
  std::string text;
  bool lastWriteWasCopy = false;
};

// Uses EXPECT throughout, since ASSERT returns without a value and cannot stand in a function that
// returns a string.
std::string FileText(const std::string& path) {
  TFile file;
  file.Specify(MakeFSSpec(path));
  EXPECT_EQ(file.OpenFile(fsRdPerm), noErr);
  int32_t length = 0;
  EXPECT_EQ(file.GetDataLength(length), noErr);
  std::string text(size_t(length), '\0');
  EXPECT_EQ(file.ReadData(text.data(), length), noErr);
  EXPECT_EQ(file.CloseFile(), noErr);
  return text;
}

TEST(Documents, TheApplicationKeepsItsOpenDocuments) {
  EXPECT_EQ(gApplication, nullptr);
  auto* orphan = new TTextDocument;  // made with no application
  {
    TApplication app(FourCharCode("Ampl"), FourCharCode("TEXT"));
    EXPECT_EQ(gApplication, &app);
    // Neither document is added by hand, yet both are counted; positions start at 1, so deleting a
    // moves b from 2 to 1.
    auto* a = new TTextDocument;
    auto* b = new TTextDocument;
    ASSERT_EQ(app.GetDocumentCount(), 2u);
    EXPECT_EQ(app.DocumentAt(1), a);
    EXPECT_EQ(app.DocumentAt(2), b);
    delete a;
    ASSERT_EQ(app.GetDocumentCount(), 1u);
    EXPECT_EQ(app.DocumentAt(1), b);
    app.AddDocument(orphan);
    EXPECT_EQ(app.GetDocumentCount(), 2u);
    delete b;
  }  // the orphan outlives the application, detached
  EXPECT_EQ(gApplication, nullptr);
  delete orphan;
}

TEST(Documents, ReadSaveSaveAsAndSaveACopy) {
  TempDir dir;
  const std::string first = dir.File("one.txt");
  const std::string second = dir.File("two.txt");
  const std::string copy = dir.File("copy.txt");
  TApplication app(FourCharCode("Ampl"), FourCharCode("TEXT"));

  // Declared after app, so it is destroyed while the application still exists.
  TTextDocument doc;
  doc.IFileBasedDocument(nullptr, FourCharCode("TEXT"), FourCharCode("TEXT"));
  ASSERT_NE(doc.GetFile(), nullptr);  // made by the application
  EXPECT_EQ(doc.GetFile()->GetFileCreator(), FourCharCode("Ampl"));
  doc.GetFile()->Specify(MakeFSSpec(first));
  doc.text = "first text";
  doc.Save();
  EXPECT_TRUE(doc.GetFileHandler()->HasFile());
  EXPECT_EQ(FileText(first), "first text");

  doc.text = "short";
  // Five bytes over ten: without truncation the file would read "short text".
  doc.Save();  // the old, longer contents do not survive
  EXPECT_EQ(FileText(first), "short");

  doc.text = "a copy";
  doc.SaveACopy(MakeFSSpec(copy));
  EXPECT_TRUE(doc.lastWriteWasCopy);
  EXPECT_EQ(FileText(copy), "a copy");
  EXPECT_EQ(doc.GetFile()->GetFileSpec().path, first);  // still the first file

  doc.text = "moved";
  doc.SaveAs(MakeFSSpec(second));
  EXPECT_EQ(doc.GetFile()->GetFileSpec().path, second);
  EXPECT_EQ(FileText(second), "moved");

  TTextDocument reader;
  TFile* file = new TFile;
  file->Specify(MakeFSSpec(second));
  reader.IFileBasedDocument(file, FourCharCode("TEXT"), FourCharCode("TEXT"));
  reader.SetOpenPermission(fsRdPerm);
  reader.ReadFromFile(false);
  EXPECT_EQ(reader.text, "moved");
  EXPECT_FALSE(reader.GetFile()->IsOpen());  // closed after reading

  TTextDocument missing;
  TFile* none = new TFile;
  none->Specify(MakeFSSpec(dir.File("none.txt")));
  missing.IFileBasedDocument(none, FourCharCode("TEXT"), FourCharCode("TEXT"));
  try {
    missing.ReadFromFile(false);
    // Without this, a read that raised nothing would let the test pass.
    ADD_FAILURE() << "reading a missing file succeeded";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.GetError(), fnfErr);
  }
}

}  // namespace

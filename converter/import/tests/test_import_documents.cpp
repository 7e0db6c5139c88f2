// The import documents and their data source: the placeholder lists, the
// order introns are taken in, copying a sequence, reading by code, the
// class registrations.
#include "converter/import/tests/ImportTestKit.h"

#include "converter/import/FeaturePlaceHolder.h"
#include "converter/import/ImportFormats.h"
#include "platform/classlib/TObject.h"

namespace {

class ImportDocuments : public ImportTest {};

TEST_F(ImportDocuments, IntronsAreTakenByStop) {
  TTempDNADocument document;
  CImportIntron intron;
  EXPECT_FALSE(document.TakeFirstIntron(intron)) << "no intron list";
  document.ITempDNADocument(nullptr, kDetectFormatCode);
  EXPECT_FALSE(document.TakeFirstIntron(intron)) << "an empty list";
  document.AddIntronPlaceHolder(500, 600);
  document.AddIntronPlaceHolder(100, 200);
  document.AddIntronPlaceHolder(300, 400);
  std::vector<std::array<int32_t, 2>> taken;
  while (document.TakeFirstIntron(intron)) taken.push_back({intron.first, intron.last});
  EXPECT_EQ(taken, (std::vector<std::array<int32_t, 2>>{{100, 200}, {300, 400}, {500, 600}}));
}

TEST_F(ImportDocuments, NewDocumentIsEmptyAndReadsNothingForOtherCodes) {
  for (const int16_t code : {int16_t(0), int16_t(11), int16_t(-2)}) {
    SCOPED_TRACE(code);
    const Imported read = Read("f.fa", ">a,\nACGT\n>b,\nGG\n", code);
    EXPECT_EQ(read.error, std::nullopt);
    EXPECT_EQ(read.entries, std::vector{Entry("", "")});
  }
  TTempDNADocument document;
  document.ITempDNADocument(new TFile, kFASTAFormat);
  EXPECT_EQ(document.GetFileType(), kImportDocumentType);
  EXPECT_EQ(document.GetFormatCode(), kFASTAFormat);
  EXPECT_FALSE(document.GetIGFlag());
  EXPECT_NE(document.FindFeatureList(), nullptr);
  EXPECT_NE(document.FindIntronList(), nullptr);
}

TEST_F(ImportDocuments, IGFlagIsSetOnEveryEntryOfTheFile) {
  Write("x.ig", ";c\na\nAC1\n;c\nb\nGT1\n");
  TObjectOwner<TTempDNADocument> document(new TTempDNADocument);
  auto* file = new TFile;
  file->Specify(MakeFSSpec(dir.File("x.ig")));
  document->ITempDNADocument(file, kIGFormat);
  document->ReadFromFile(false);
  EXPECT_TRUE(document->GetIGFlag());
  ASSERT_EQ(gImportFiles->GetSize(), 1);
  auto* further = static_cast<TTempDNADocument*>(gImportFiles->At(1));
  EXPECT_TRUE(further->GetIGFlag());
  EXPECT_EQ(further->GetFormatCode(), kDetectFormatCode);
  EXPECT_EQ(further->GetFile(), nullptr);
}

TEST_F(ImportDocuments, CopySequenceTakesBasesAndNameOnly) {
  const std::string path = Write("s.txt", "*seq: one\n*target: (CAG)\nAC[GT]A\n");
  CImportedSequence source = ImportSequenceFile(MakeFSSpec(path));
  TTempDNADocument copy;
  copy.ITempDNADocument(nullptr, kDetectFormatCode);
  copy.CopySequenceFrom(*source.source);
  EXPECT_EQ(Describe(copy), Entry("one", "ACGTA"));
  EXPECT_EQ(Describe(*source.source), Entry("one", "ACGTA", {{8, 3, 4}}, {}, "CAG"));
}

TEST_F(ImportDocuments, ClassesAreRegisteredWithNameAndSize) {
  RegisterImportClasses();
  const std::vector<std::pair<const char*, size_t>> classes = {
      {"TFeaturePlaceHolder", sizeof(TFeaturePlaceHolder)},
      {"TIntronList", sizeof(TIntronList)},
      {"TTempDNADocument", sizeof(TTempDNADocument)},
      {"TPreflightTempDNADocument", sizeof(TPreflightTempDNADocument)},
  };
  for (const auto& [name, size] : classes) {
    const ClassInfo* info = FindClassInfo(name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(info->instanceSize, int32_t(size)) << name;
  }
  TObjectOwner<TObject> made(NewObjectByClassName("TIntronList"));
  EXPECT_TRUE(made->IsMemberClass("TSortedList"));
}

}  // namespace

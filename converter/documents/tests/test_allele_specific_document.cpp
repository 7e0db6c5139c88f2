// The allele-specific PCR document: alignment files of each format imported
// into it, the consensus sequences by hand, include and exclude, sorting, a
// document designed on an alignment exported and imported into an equal
// one, the stored alignment as golden bytes, damaged stored alignments, the
// find request through the queue, and the kind's names and values.
#include "converter/archive/AssayDocRecords.h"
#include "converter/archive/ResultRecords.h"
#include "converter/archive/tests/ArchiveTestKit.h"
#include "converter/documents/AlleleSpecificPCRDocument.h"
#include "converter/documents/AlleleSpecificPage.h"
#include "converter/documents/DocumentAlerts.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/ProgramResources.h"
#include "converter/documents/RequestProtocol.h"
#include "converter/documents/tests/AlignmentTestKit.h"
#include "converter/documents/tests/DesignDocumentFixture.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "converter/documents/tests/RequestTestKit.h"
#include "converter/import/SequenceImport.h"
#include "converter/model/results/ASPResults.h"
#include "converter/model/search/ASPEngine.h"
#include "converter/objectdb/app/NeoApp.h"
#include "platform/classlib/TAppleEvent.h"
#include "platform/toolbox/Aliases.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/tests/OwnerModes.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using Document = TAlleleSpecificPCRDocument;

std::unique_ptr<Document> NewDocument(int32_t command = Document::kNewCommand) {
  TDocument* made = MakeDocumentForCommand(command, nullptr);
  auto* document = dynamic_cast<Document*>(made);
  if (!document) delete made;
  return std::unique_ptr<Document>(document);
}

std::string Letters(const CDNAObj& sequence) {
  std::string out;
  for (int32_t p = 1; p <= sequence.GetLength(); ++p) out += sequence.GetBaseChar(p);
  return out;
}

// The aligned sequences as "name bases +" (included) or "-" (excluded).
std::vector<std::string> Rows(const Document& document) {
  std::vector<std::string> rows;
  for (int16_t n = 1; n <= document.GetAlignedSequenceCount(); ++n) {
    Str255 name;
    document.GetAlignedSequenceName(n, name);
    std::string bases;
    for (int32_t c = 1; c <= document.GetAlignedSequence(n)->GetLength(); ++c)
      bases += document.GetAlignedBase(n, c);
    rows.push_back(PStrToString(name) + " " + bases + (document.IsAlignedSequenceIncluded(n) ? " +" : " -"));
  }
  return rows;
}

Handle HandleOf(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

std::string HexOf(Handle h) { return Hex(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h))); }

std::string WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

// Imports the file as the alignment page does, through an alias; answers
// the failure's code (and its message, the error alert's words).
OSErr Import(Document& document, const std::string& path, int32_t* message = nullptr) {
  FSSpec spec = MakeFSSpec(path);
  AliasHandle alias = nullptr;
  if (OSErr err = NewAlias(nullptr, &spec, &alias)) return err;
  OSErr result = noErr;
  try {
    document.ImportAlignmentFile(alias);
  } catch (const Failure& f) {
    result = f.GetError();
    if (message) *message = f.GetMessage();
  }
  DisposeHandle(alias);
  return result;
}

// Four sequences by hand; "s3" ends after column 5, "s1" has a gap at 7.
const std::string kHandFasta =
    ">s1,x\nACGTAC-T\n"
    ">s2,x\nGCGTTCAT\n"
    ">s3,x\nCCGTA\n"
    ">s4,x\nTTGAACAT\n";

using AlleleSpecificTest = DesignDocumentTest;

TEST_F(AlleleSpecificTest, AlignmentFilesOfEachFormatAndLineEndImportTheSameSequences) {
  const std::vector<std::string> fasta = {"alpha ACGT-ACGTN +", "Beta ACGA-ACGTA +"};
  const std::vector<std::string> phylip = {"alpha      ACGT-ACGTN +", "Beta       ACGA-ACGTA +"};
  const std::string layout =
      LayoutFile({{"", "alpha", "A-CTACGTACGT"}, {"x:Beta", "", "a-CTACGTACGA"}, {"no label", "", "GGGGGGGGGGGG"}});
  struct Case {
    std::string file;
    std::string bytes;
    std::vector<std::string> rows;
    int32_t length;
  };
  const std::vector<Case> cases = {
      {"lf.fasta", kFastaText, fasta, 10},
      {"crlf.txt", WithLineEnds(kFastaText, "\r\n"), fasta, 10},
      {"cr.fasta", WithLineEnds(kFastaText, "\r"), fasta, 10},
      {"lf.phylip", kPhylipText, phylip, 10},
      {"crlf.phylip", WithLineEnds(kPhylipText, "\r\n"), phylip, 10},
      {"cr.PHYLIP", WithLineEnds(kPhylipText, "\r"), phylip, 10},
      {"alleles.lay", layout, {"alpha A-CTACGTACGT +", "Beta A-CTACGTACGA +", "Sequence 3 GGGGGGGGGGGG +"}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::unique_ptr<Document> document = NewDocument();
    ASSERT_EQ(Import(*document, WriteFile(dir.File(c.file), c.bytes)), noErr);
    EXPECT_EQ(Rows(*document), c.rows);
    const int32_t count = int32_t(c.rows.size());
    EXPECT_EQ(document->GetAlignmentLength(), c.length);
    EXPECT_EQ(document->GetIncludedCount(), count);
    EXPECT_EQ(document->GetExcludedCount(), 0);
    Str255 name;
    document->GetAlignmentName(name);
    EXPECT_EQ(PStrToString(name), c.file);
    document->GetSequenceName(name);
    EXPECT_EQ(PStrToString(name), c.file);
    EXPECT_EQ(document->GetPCRResults()->GetStatus(), CStatus::eShouldCalculate);
    EXPECT_TRUE(document->GetPCRResults()->IsLocked());
    EXPECT_EQ(document->GetConsensus()->GetLength(), c.length);
    EXPECT_EQ(Letters(document->GetExcludedConsensus()), std::string(size_t(c.length), '-'));
    EXPECT_EQ(document->GetFindEventID(), kFindDNAPCREvent);
    EXPECT_TRUE(document->GetSequenceFileAlias());

    // The second sequence excluded: it alone makes the excluded consensus.
    document->SetSequenceIncluded(2, false);
    EXPECT_EQ(document->GetIncludedCount(), count - 1);
    EXPECT_EQ(document->GetExcludedCount(), 1);
    EXPECT_EQ(Letters(document->GetExcludedConsensus()), c.rows[1].substr(c.rows[1].size() - 2 - size_t(c.length), size_t(c.length)));
    EXPECT_EQ(document->GetFindEventID(), kFindAlleleSpecificEvent);
  }
}

// Names in UTF-8, as the alignment tools of Linux write them, are the
// program's characters: a PHYLIP name's ten columns are ten characters (an
// "é" takes two bytes of them); a character the program's set lacks is a
// "?", which alert 1058 says (naming the one name, or counting several);
// a name that is not UTF-8 (a Macintosh program's) reads as it did.
TEST_F(AlleleSpecificTest, AlignmentNamesInUTF8AreTheProgramsCharacters) {
  const struct {
    std::string file, bytes;
    std::vector<std::string> rows;
    std::string said;  // alert 1058's words, empty for none
  } cases[] = {
      {"one.fasta", ">caf\xC3\xA9,x\nACGT\n>\xCE\xB1-2,x\nACGA\n", {"?-2 ACGA +", "caf\x8E ACGT +"},
       "The sequence name \xD2?-2\xD3 read from \xD2one.fasta\xD3 holds \xD2?\xD3 for each character this program "
       "cannot hold."},
      {"two.fasta", ">\xCE\xB1,x\nACGT\n>\xCE\xB2,x\nACGA\n", {"? ACGT +", "? ACGA +"},
       "2 sequence names read from \xD2two.fasta\xD3 hold \xD2?\xD3 for each character this program cannot hold."},
      {"names.phylip", "2 4\nb\xC3\xA9ta_01234ACGT\nalpha\xE2\x84\xA2    ACGA\n",
       {"alpha\xAA     ACGA +", "b\x8Eta_01234 ACGT +"}, ""},
      {"mac.fasta", ">caf\x8E \xAA,x\nACGT\n", {"caf\x8E \xAA ACGT +"}, ""},
  };
  RegisterProgramResources();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ClearRecordedAlerts();
    std::unique_ptr<Document> document = NewDocument();
    ASSERT_EQ(Import(*document, WriteFile(dir.File(c.file), c.bytes)), noErr);
    EXPECT_EQ(Rows(*document), c.rows);
    if (c.said.empty()) {
      EXPECT_TRUE(GetRecordedAlerts().empty());
    } else {
      ASSERT_EQ(GetRecordedAlerts().size(), 1u);
      EXPECT_EQ(GetRecordedAlerts()[0].id, kNamesChangedAlert);
      EXPECT_EQ(GetRecordedAlerts()[0].params[0], c.said);
    }
  }
}

TEST_F(AlleleSpecificTest, ImportsThatFailLeaveTheDocumentAsItWas) {
  struct Case {
    const char* file;
    std::string bytes;
    OSErr error;
  };
  std::string tooMany;
  for (int i = 0; i < 201; ++i) tooMany += ">s" + std::to_string(i) + ",x\nACGT\n";
  const std::vector<Case> cases = {
      {"plain.txt", "just some text\n", kBadAlignmentErr},
      {"bad.phylip", "2 10\nalpha     ACGT\n", eofErr},
      {"many.fasta", tooMany, kBadAlignmentErr},
      {"long.fasta", ">long,x\n" + [] {
         std::string lines;
         for (int i = 0; i < 140; ++i) lines += std::string(250, 'A') + "\n";
         return lines;
       }(),
       kBadAlignmentErr},
      {"missing.fasta", "", fnfErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::unique_ptr<Document> document = NewDocument();
    const std::string path = dir.File(c.file);
    if (c.error != fnfErr) WriteFile(path, c.bytes);
    EXPECT_EQ(Import(*document, path), c.error);
    EXPECT_EQ(document->GetAlignedSequenceCount(), 0);
    EXPECT_EQ(document->GetIncludedCount(), 0);
    EXPECT_EQ(document->GetAlignmentLength(), 0);
    Str255 name;
    document->GetAlignmentName(name);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(document->GetPCRResults()->GetStatus(), CStatus::eNotReady);
  }
}

// An alignment file the user may not read says so in words beside its
// code, as a sequence file does (the error alert's text), whatever its
// format, and leaves the document as it was.
TEST_F(AlleleSpecificTest, AnAlignmentFileThatMayNotBeReadSaysSoInWords) {
  OwnerModes modes;
  for (const char* name : {"unreadable.fasta", "unreadable.phylip", "unreadable"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Document> document = NewDocument();
    const std::string path = WriteFile(dir.File(name), kHandFasta);
    ASSERT_EQ(::chmod(path.c_str(), 0000), 0);
    int32_t message = kNoMessage;
    EXPECT_EQ(Import(*document, path, &message), permErr);
    EXPECT_EQ(message, kUnreadableFileMessage);
    EXPECT_EQ(document->GetAlignedSequenceCount(), 0);
    Str255 alignment;
    document->GetAlignmentName(alignment);
    EXPECT_EQ(alignment[0], 0);
  }
}

// A sequence file set by script ('seqf', an alias or any other value) is
// refused as not modifiable and changes nothing: the kind's sequences come
// from its alignment alone, which is all its record keeps. Reading 'seqf'
// answers the alias of the alignment file once one was imported.
TEST_F(AlleleSpecificTest, ASequenceFileIsNotTheScriptsToSet) {
  const std::string fasta = WriteFile(dir.File("four.fasta"), kHandFasta);
  FSSpec spec = MakeFSSpec(fasta);
  AliasHandle alias = nullptr;
  ASSERT_EQ(NewAlias(nullptr, &spec, &alias), noErr);
  AEDesc aliasValue, number, reply;
  ASSERT_EQ(AECreateDesc(FourCharCode("alis"), *alias, GetHandleSize(alias), &aliasValue), noErr);
  DisposeHandle(alias);
  ASSERT_EQ(AECreateLongDesc(0, &number), noErr);
  constexpr DescType kSequenceFile = FourCharCode("seqf");
  std::unique_ptr<Document> document = NewDocument();
  for (const AEDesc* value : {&aliasValue, &number}) {
    EXPECT_EQ(document->SetProperty(*value, kSequenceFile), errAENotModifiable);
    EXPECT_EQ(document->GetPCRResults()->GetLength(), 0);
    EXPECT_EQ(document->GetAlignedSequenceCount(), 0);
    ASSERT_EQ(document->GetProperty(reply, kSequenceFile), noErr);
    EXPECT_EQ(reply.descriptorType, typeBoolean);
  }
  ASSERT_EQ(Import(*document, fasta), noErr);
  const std::vector<std::string> rows = Rows(*document);
  for (const AEDesc* value : {&aliasValue, &number}) {
    EXPECT_EQ(document->SetProperty(*value, kSequenceFile), errAENotModifiable);
    EXPECT_EQ(Rows(*document), rows);
    EXPECT_TRUE(document->GetPCRResults()->IsLocked());
    ASSERT_EQ(document->GetProperty(reply, kSequenceFile), noErr);
    EXPECT_EQ(reply.descriptorType, FourCharCode("alis"));
  }
}

TEST_F(AlleleSpecificTest, ConsensusByHandIncludeExcludeAndSort) {
  std::unique_ptr<Document> document = NewDocument();
  ASSERT_EQ(Import(*document, WriteFile(dir.File("hand.fasta"), kHandFasta)), noErr);
  std::vector<int32_t> changes;
  TChangeRecorder recorder(changes);
  document->AddDependent(&recorder);
  const CDNAObj& included = *document->GetConsensus();
  const CDNAObj& excluded = document->GetExcludedConsensus();
  // A C G T at column 1 give N; a sequence ending early and a single gap
  // make gaps.
  EXPECT_EQ(Letters(included), "NYGWW---");
  EXPECT_EQ(document->GetAlignedBase(3, 6), '-');
  EXPECT_EQ(document->GetAlignedBase(3, 1), 'C');
  EXPECT_EQ(document->GetDifferenceCount(), 0);

  document->SetSequenceIncluded(3, false);
  document->SetSequenceIncluded(4, false);
  EXPECT_EQ(Letters(included), "RCGTWC-T");  // A|G is R
  EXPECT_EQ(Letters(excluded), "YYGWA---");  // C|T is Y
  // Differences where the two share no base: R/Y, C against a gap, T
  // against a gap; a gap against a gap is none.
  EXPECT_EQ(document->GetDifferenceCount(), 3);
  EXPECT_EQ(document->GetIncludedCount(), 2);
  EXPECT_EQ(document->GetExcludedCount(), 2);
  EXPECT_EQ(document->GetPCRResults()->GetStatus(), CStatus::eShouldCalculate);
  EXPECT_NE(std::find(changes.begin(), changes.end(), Document::kInclusionChange), changes.end());
  EXPECT_NE(std::find(changes.begin(), changes.end(), Document::kAlignmentDisplayChange), changes.end());

  // Setting a flag a sequence already has changes nothing.
  changes.clear();
  document->SetSequenceIncluded(4, false);
  document->SetSequenceIncluded(1, true);
  EXPECT_EQ(document->GetIncludedCount(), 2);
  EXPECT_EQ(document->GetExcludedCount(), 2);
  EXPECT_TRUE(changes.empty());
  EXPECT_THROW(document->SetSequenceIncluded(5, true), Failure);

  // Sorting by the code at column 1: A 1, C 2, G 4, T 8.
  document->SortByColumn(1);
  auto names = [&] {
    std::string out;
    Str255 name;
    for (int16_t n = 1; n <= document->GetAlignedSequenceCount(); ++n) {
      document->GetAlignedSequenceName(n, name);
      out += PStrToString(name) + " ";
    }
    return out;
  };
  EXPECT_EQ(names(), "s1 s3 s2 s4 ");
  EXPECT_EQ(document->GetSortColumn(), 1);
  changes.clear();
  document->SortByColumn(9);  // past the alignment: nothing
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(document->GetSortColumn(), 1);
  document->SortByColumn(0);
  EXPECT_EQ(names(), "s1 s2 s3 s4 ");
  EXPECT_EQ(changes, (std::vector<int32_t>{Document::kAlignmentDisplayChange, Document::kAlignmentChange}));

  // With nothing included every column is a gap and no search is sent.
  document->SetSequenceIncluded(1, false);
  document->SetSequenceIncluded(2, false);
  EXPECT_EQ(Letters(included), "--------");
  EXPECT_EQ(Letters(excluded), "NYGWW---");
  const int32_t serial = document->GetSearchSerial();
  document->FindPrimers();
  EXPECT_EQ(document->GetSearchSerial(), serial);

  // A further import keeps the counters true to the flags.
  ASSERT_EQ(Import(*document, WriteFile(dir.File("more.fasta"), ">s5,x\nACGTACGT\n")), noErr);
  EXPECT_EQ(document->GetIncludedCount(), 1);
  EXPECT_EQ(document->GetExcludedCount(), 4);
  document->RemoveDependent(&recorder);
}

TEST_F(AlleleSpecificTest, StoredAlignmentGoldenBytesCutsLongNames) {
  const std::string longName(40, 'a');
  const std::string file = "an alignment file with a long name.fasta";  // 40 characters
  std::unique_ptr<Document> document = NewDocument();
  ASSERT_EQ(Import(*document, WriteFile(dir.File(file), ">" + longName + ",x\nAC-T\n>b,x\nGCA\n")), noErr);
  document->SetSequenceIncluded(2, false);
  Handle data = document->MakeAlignmentData();
  // count 2, length 4, the file name cut to 32; the 40-character name cut
  // to 32 (included, length 4); "b" (excluded, length 3); zeros up to
  // 2 x (4 + 38) + 41 bytes.
  const auto hex32 = [](const std::string& text) { return Hex(reinterpret_cast<const uint8_t*>(text.data()), 32); };
  const std::string expected = "00000002" "00000004" "20" + hex32(file) +
                               "20" + hex32(longName) + "01" "00000004" "01020008" +
                               "0162" "00" "00000003" "040201";
  ASSERT_EQ(GetHandleSize(data), 125);
  EXPECT_EQ(HexOf(data), expected + std::string(2 * (125 - expected.size() / 2), '0'));

  // Read back: the names are their first 32 characters, the flags and the
  // bases as stored, the counters from the flags.
  std::unique_ptr<Document> copy = NewDocument(Document::kStoredCommand);
  copy->ReadAlignmentData(data);
  EXPECT_EQ(Rows(*copy), (std::vector<std::string>{std::string(32, 'a') + " AC-T +", "b GCA -"}));
  EXPECT_EQ(copy->GetIncludedCount(), 1);
  EXPECT_EQ(copy->GetExcludedCount(), 1);
  Str255 name;
  copy->GetAlignmentName(name);
  EXPECT_EQ(PStrToString(name), file.substr(0, 32));
  DisposeHandle(data);
}

TEST_F(AlleleSpecificTest, DamagedStoredAlignmentsFailCleanly) {
  std::unique_ptr<Document> document = NewDocument();
  ASSERT_EQ(Import(*document, WriteFile(dir.File("hand.fasta"), kHandFasta)), noErr);
  document->SetSequenceIncluded(4, false);
  // The record's blobs take file space in a database: an export file's.
  PStrFromBytes(gExportFileName, "damaged");
  std::unique_ptr<TExportDocument> exportDocument(TExportDocument::MakeExportDocument(nullptr, false));
  exportDocument->MakeDatabaseCurrent();
  CPCRDocData* record = document->GetRecordFor(kRecordForExport);
  document->WriteRecord(record);
  auto* stored = dynamic_cast<CASPDBData*>(record);
  ASSERT_TRUE(stored);
  Handle good = document->MakeAlignmentData();
  // The data without its padding: 8 + 11 + 4 x (3 + 1 + 4) + 8 + 8 + 5 + 8.
  const std::string valid(*good, size_t(8 + 11 + 4 * 8 + 8 + 8 + 5 + 8));
  DisposeHandle(good);

  auto with = [&](size_t at, const std::string& bytes) {
    std::string s = valid;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  auto be32 = [](int32_t v) {
    std::string s;
    Put32(s, v);
    return s;
  };
  struct Case {
    std::string what;
    std::optional<std::string> bytes;  // none: a record without alignment data
    OSErr error;
  };
  std::vector<Case> cases = {
      {"no alignment data", std::nullopt, eofErr},
      {"201 sequences", with(0, be32(201)), kBadAlignmentErr},
      {"negative count", with(0, be32(-1)), kBadAlignmentErr},
      {"count past the data", with(0, be32(5)), eofErr},
      {"negative length", with(4, be32(-8)), kBadAlignmentErr},
      {"length beyond the gap maps", with(4, be32(40000)), kBadAlignmentErr},
      {"length other than the stored consensus", with(4, be32(7)), kBadAlignmentErr},
      {"alignment name of 33 characters", with(8, "\x21"), paramErr},
      {"sequence name of 33 characters", with(19, "\x21"), paramErr},
      {"sequence length past the data", with(19 + 3 + 1, be32(1000)), eofErr},
      {"negative sequence length", with(19 + 3 + 1, be32(-1)), paramErr},
      {"code above 15", with(19 + 3 + 1 + 4, "\x10"), paramErr},
  };
  for (size_t n = 1; n < valid.size(); ++n) cases.push_back({"cut at " + std::to_string(n), valid.substr(0, n), eofErr});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stored->SetAlignmentData(c.bytes ? HandleOf(*c.bytes) : nullptr);
    std::unique_ptr<Document> copy = NewDocument(Document::kStoredCommand);
    try {
      copy->ReadFromRecord(record);
      ADD_FAILURE() << "read";
    } catch (const Failure& f) {
      EXPECT_EQ(f.GetError(), c.error);
    }
  }
  stored->SetAlignmentData(HandleOf(valid));
  std::unique_ptr<Document> copy = NewDocument(Document::kStoredCommand);
  copy->ReadFromRecord(record);
  EXPECT_EQ(Rows(*copy), Rows(*document));
  record->decRefCnt();
  exportDocument->Close();
}

// Three alleles over a template: "a" lacks three bases, "b" carries a
// substitution, "c" (to be excluded) three substitutions.
std::string DesignAlignment() {
  const std::string base = DesignTemplate(600);
  auto change = [](std::string s, size_t at, char letter) {
    s[at] = s[at] == letter ? 'C' : letter;
    return s;
  };
  std::string a = base;
  a.replace(300, 3, "---");
  const std::string b = change(base, 100, 'G');
  const std::string c = change(change(change(base, 150, 'T'), 400, 'A'), 450, 'T');
  std::string text;
  for (auto [name, bases] : {std::pair{"allele a", a}, {"allele b", b}, {"allele c", c}}) {
    text += std::string(">") + name + ",x\n";
    for (size_t i = 0; i < bases.size(); i += 60) text += bases.substr(i, 60) + "\n";
  }
  return text;
}

// The allele-specific engine over the document's ungapped consensus, as
// the search task runs it; the pairs reach the results as records through
// the document's pair reader.
void RunASPSearch(Document& document) {
  auto& results = static_cast<CASPCRResults&>(*document.GetPCRResults());
  int32_t count = 0;
  const std::unique_ptr<uint8_t[]> bases = results.CopyUngappedBases(count);
  const int32_t length = results.GetLength();
  const std::span<const uint8_t> mask(results.GetAlleleDifferences(), size_t(length) + 1);
  const std::span<const int16_t> map(results.GetUngappedToGappedMap(), size_t(count) + 1);
  CASPPrimerEngine engine(bases.get(), count, mask, map, document.GetDiscriminationWindow());
  const CPenaltyParams weights = document.GetPenaltySet();
  std::unique_ptr<CSearchRegions> regions(results.MakeSearchRegions(0, 0));
  CPrimerPairList found(250);
  auto statistics = std::make_unique<CSearchStatistics>();
  engine.Run(&weights, document.GetParamRecord(), regions.get(), &found, statistics.get());
  AEDescList list = NewList();
  for (const auto& record : RecordsOf(found)) AppendListPtr(list, typePairRecord, record.data(), Size(record.size()));
  for (int32_t i = 1; i <= found.GetCount(); ++i) {
    CPrimerPair* pair = document.ReadPrimerPair(list, int16_t(i));
    results.AddPair(pair);
    if (pair->IsOptimal()) results.AddOptimalPair(pair);
  }
  AEDisposeDesc(&list);
  found.DeleteAll();
  results.SetStatistics(statistics.release());
  // The profiles of the bases without gaps, as an answer brings them.
  std::vector<int16_t> tm(size_t(std::max(count, length)) + 1), gc(tm.size());
  engine.ComputeTmProfile(tm);
  engine.ComputeGCProfile(gc);
  std::fill(tm.begin() + count, tm.end(), 0);
  std::fill(gc.begin() + count, gc.end(), 0);
  results.SetTmProfile(tm.data());
  results.SetGCProfile(gc.data());
  results.SetStatus(CStatus::eDoneCalculating);
  results.RebuildRows();
}

TEST_F(AlleleSpecificTest, DesignedDocumentExportsAndImportsIntoAnEqualDocument) {
  std::unique_ptr<Document> original = NewDocument();
  ASSERT_EQ(Import(*original, WriteFile(dir.File("alleles.fasta"), DesignAlignment())), noErr);
  original->SetSequenceIncluded(3, false);
  EXPECT_EQ(original->GetDifferenceCount(), 6);  // three substitutions, three bases missing in "a"
  CPCRResults& results = *original->GetPCRResults();
  TFeature* site = results.CreateFeature(1, 120, 125);
  Str255 name;
  PStrFromBytes(name, "EcoRI");
  site->Rename(name);
  RunASPSearch(*original);
  ASSERT_GE(results.GetPairCount(), 2);
  EXPECT_TRUE(dynamic_cast<const CASPPrimerPair*>(results.GetPair(1)));
  results.SelectPair(2);

  original->DoExport();
  const std::string path = host.fFolder + "/alleles.fasta Primers.ovx";
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  std::unique_ptr<TExportDocument> exportDocument(
      TExportDocument::MakeExportDocument(MakeFileFor(path, kExportFileType), true));
  exportDocument->SetSelectedRow(1);
  EXPECT_EQ(exportDocument->GetSelectedDocumentType(), Document::kStoredCommand);
  std::unique_ptr<Document> copy = NewDocument(Document::kStoredCommand);
  ASSERT_TRUE(copy);
  copy->ImportFromExportDocument(exportDocument.get());
  exportDocument->Close();

  EXPECT_EQ(StoredSnapshot(*copy), StoredSnapshot(*original));
  EXPECT_EQ(Rows(*copy), Rows(*original));
  EXPECT_EQ(copy->GetAlignmentLength(), 600);
  EXPECT_EQ(copy->GetIncludedCount(), 2);
  EXPECT_EQ(copy->GetExcludedCount(), 1);
  EXPECT_EQ(copy->GetDifferenceCount(), 6);
  EXPECT_EQ(Letters(copy->GetExcludedConsensus()), Letters(original->GetExcludedConsensus()));
  EXPECT_TRUE(copy->GetPCRResults()->IsLocked());
  Handle before = original->MakeAlignmentData(), after = copy->MakeAlignmentData();
  EXPECT_EQ(HexOf(after), HexOf(before));
  DisposeHandle(before);
  DisposeHandle(after);
  std::filesystem::remove(path);
}

TEST_F(AlleleSpecificTest, NamesPagesValuesAndRecords) {
  gAlleleSpecificUntitledCount = 1;
  std::unique_ptr<Document> document = NewDocument();
  ASSERT_TRUE(document);
  Str255 text;
  ASSERT_TRUE(document->MakeUntitledName(text));
  EXPECT_EQ(PStrToString(text), "Allele Specific PCR #1");
  ASSERT_TRUE(document->MakeUntitledName(text));
  EXPECT_EQ(PStrToString(text), "Allele Specific PCR #2");
  PStrFromBytes(text, "abcdefghijklmnopqrstuvwxyz");
  document->GetPCRResults()->SetFileName(text);
  document->GetExportName(text);
  EXPECT_EQ(PStrToString(text), "abcdefghijklmnopqrstuvwx ASP");
  EXPECT_EQ(document->GetDocumentType(), 4);
  EXPECT_EQ(document->GetNotebookPages(), (std::vector<int16_t>{5000, 5104, 3007, 3005, 3008, 3009, 3006, 3004}));
  EXPECT_EQ(document->GetResiduesPerLine(), 100000);
  EXPECT_TRUE(dynamic_cast<CASPCRResults*>(document->GetPCRResults()));
  RGBColor color;
  document->GetGColor(color);
  EXPECT_EQ(color, (RGBColor{0xFFFF, 0xFFFF, 0}));
  document->GetOtherColor(color);
  EXPECT_EQ(color, (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
  Str255 excludedName;
  document->GetExcludedConsensus().GetFileName(excludedName);
  EXPECT_EQ(PStrToString(excludedName), "Excluded Consensus");
  EXPECT_EQ(document->GetAlignedBase(1, 1), '-');

  // Without preferences the kind's defaults; with them the kind's set and
  // its discrimination window.
  const auto stored = [](const CPCRParamRecord& params) {
    CStoredPCRParamRecord bytes;
    bytes.SetFromRecord(params);
    return Hex(bytes.Data(), CStoredPCRParamRecord::kSize);
  };
  CPCRParamRecord defaults;
  defaults.SetAlleleSpecificDefaults();
  EXPECT_EQ(stored(*document->GetParamRecord()), stored(defaults));
  EXPECT_EQ(document->GetDiscriminationWindow(), 8);
  {
    const FSSpec spec = MakeFSSpec(dir.File("Preferences"));
    FSpCreateResFile(&spec, kMainCreator, kPreferenceFileType);
    ASSERT_EQ(ResError(), noErr);
    auto* file = new TFile(kPreferenceFileType, kMainCreator);
    file->Specify(spec);
    auto* preferences = new TOVPreferenceDocument;
    preferences->IOVPreferenceDocument(file);
    CPCRParamRecord own;
    own.SetAlleleSpecificDefaults();
    own.fMaxAmpliconLength += 17;
    preferences->SetAlleleSpecificParams(own);
    preferences->SetASPExtra(12);
    std::unique_ptr<Document> preferred = NewDocument();
    EXPECT_EQ(stored(*preferred->GetParamRecord()), stored(own));
    EXPECT_EQ(preferred->GetDiscriminationWindow(), 12);
    preferred->SetDiscriminationWindow(3);
    preferred->ResetParams();
    EXPECT_EQ(preferred->GetDiscriminationWindow(), 8);
    preferences->Free();
  }

  CPCRDocData* record = document->DoMakeDocRecord();
  EXPECT_EQ(record->getClassID(), kASPDBDataID);
  record->decRefCnt();
  CResultsData* result = document->DoMakeResultsRecord();
  EXPECT_EQ(result->getClassID(), kASPResultsDataID);
  result->decRefCnt();

  // A 201st aligned sequence is refused (and freed).
  for (int i = 0; i < Document::kMaxAlignedSequences; ++i) {
    auto* sequence = new TAlignedDNAObject;
    sequence->IAlignedDNAObject();
    document->AddAlignedSequence(sequence);
  }
  auto* extra = new TAlignedDNAObject;
  extra->IAlignedDNAObject();
  EXPECT_THROW(document->AddAlignedSequence(extra), Failure);
  EXPECT_EQ(document->GetAlignedSequenceCount(), Document::kMaxAlignedSequences);
}

// The find request of a document with an excluded sequence goes through
// the queue to the allele-specific task: its pairs are the engine's.
TEST(AlleleSpecificRequests, ASearchThroughTheQueueFindsTheEnginesPairs) {
  TempDir dir;
  InstallFileTypeTable();
  RequestBench bench;
  auto document = std::make_unique<Document>();
  document->IAlleleSpecificPCRDocument();
  ASSERT_EQ(Import(*document, WriteFile(dir.File("alleles.fasta"), DesignAlignment())), noErr);
  document->SetSequenceIncluded(3, false);
  auto& results = static_cast<CASPCRResults&>(*document->GetPCRResults());

  std::optional<AppleEvent> captured;
  AEInstallEventHandler(kPCRSEventClass, kFindAlleleSpecificEvent, [&](const AppleEvent* e, AppleEvent*) {
    captured = *e;
    return OSErr(errAEEventNotHandled);
  });
  document->FindPrimers();
  bench.fApp.RunPendingCommands();
  AEProcessPendingEvents();
  InstallRequestHandlers();
  ASSERT_TRUE(captured);
  const TAppleEvent request(*captured);
  const AEDescList lengths = request.ReadList(keySequenceLengths);
  EXPECT_EQ(ReadListLong(lengths, 1), 597);  // the consensus without its three gaps
  DescType type;
  Size size = 0;
  ASSERT_EQ(AESizeOfKeyDesc(&*captured, keyGapMap, &type, &size), noErr);
  EXPECT_EQ(size, 601 * 2);
  ASSERT_EQ(AESizeOfKeyDesc(&*captured, keyDifferenceMask, &type, &size), noErr);
  EXPECT_EQ(size, 601);
  EXPECT_EQ(request.ReadLong(keyMaxResults), 8);

  results.SetStatus(CStatus::eShouldCalculate);
  document->FindPrimers();
  std::vector<TOVDocument*> all{document.get()};
  ASSERT_TRUE(bench.DriveUntil(all, [&] { return results.GetStatus() == CStatus::eDoneCalculating; }));
  bench.fApp.RunPendingCommands();
  ASSERT_GT(results.GetPairCount(), 0);
  EXPECT_TRUE(dynamic_cast<const CASPPrimerPair*>(results.GetPair(1)));

  std::unique_ptr<Document> direct = std::make_unique<Document>();
  direct->IAlleleSpecificPCRDocument();
  ASSERT_EQ(Import(*direct, dir.File("alleles.fasta")), noErr);
  direct->SetSequenceIncluded(3, false);
  RunASPSearch(*direct);
  EXPECT_EQ(RecordsOf(*results.GetAllPairs()), RecordsOf(*direct->GetPCRResults()->GetAllPairs()));

  // With every sequence included the search is the DNA PCR one of the
  // consensus: its pairs come back as allele-specific pairs that cover no
  // difference.
  document->SetSequenceIncluded(3, true);
  results.SetStatus(CStatus::eShouldCalculate);
  document->FindPrimers();
  ASSERT_TRUE(bench.DriveUntil(all, [&] { return results.GetStatus() == CStatus::eDoneCalculating; }));
  bench.fApp.RunPendingCommands();
  const CPrimerPairList& found = *results.GetAllPairs();
  ASSERT_GT(found.GetCount(), 0);
  std::vector<std::vector<uint8_t>> plain;
  for (int32_t i = 0; i < found.GetCount(); ++i) {
    const auto* pair = dynamic_cast<const CASPPrimerPair*>(found.GetAt(i));
    ASSERT_TRUE(pair) << i;
    EXPECT_FALSE(pair->ForwardDiscriminates() || pair->ReverseDiscriminates()) << i;
    CPrimerPairRecord record;
    pair->CPrimerPair::ToRecord(record);
    std::vector<uint8_t> bytes(CPrimerPairRecord::kSize);
    record.Write(bytes.data(), RecordOrder::kHost);
    plain.push_back(bytes);
  }
  EXPECT_EQ(plain, DirectSearch(results, document->GetPenaltySet(), *document->GetParamRecord()));

  // A request whose 'SLLs' length does not match its bases, or is out of
  // range, is refused before anything is made from it.
  for (int32_t wrong : {598, 0x7FFFFFFF, -1}) {
    SCOPED_TRACE(wrong);
    AppleEvent e = *captured;
    AEDescList list = NewList();
    AppendListPtr(list, typeSInt32, &wrong, 4);
    AEPutParamDesc(&e, keySequenceLengths, &list);
    std::vector<AppleEvent> replies;
    AEReceiveEvent(e, [&](const AppleEvent& r) { replies.push_back(r); });
    AEProcessPendingEvents();
    ASSERT_EQ(replies.size(), 1u);
    int32_t error = 0;
    EXPECT_EQ(AEGetParamPtr(&replies[0], keyErrorNumber, typeSInt32, nullptr, &error, 4, nullptr), noErr);
    EXPECT_NE(error, 0);
  }
}

}  // namespace

TEST_F(AlleleSpecificTest, PageClicksFlipIncludeBoxesSortAndShowTheStatus) {
  std::unique_ptr<Document> document = NewDocument();
  Str255 status;
  GetAlleleSpecificStatusText(*document, status);
  EXPECT_EQ(PStrToString(status), "To load a alignment file, click the 'Import Alignment File' button.");
  EXPECT_FALSE(ClickIncludeBox(*document, 5, 5, 13));  // nothing to include yet
  ASSERT_EQ(Import(*document, WriteFile(dir.File("hand.fasta"), kHandFasta)), noErr);
  const int32_t in = document->GetIncludedCount();
  const int32_t out = document->GetExcludedCount();
  // Right of the box column nothing happens; in it, the row under the
  // click flips (v 14 on rows of 13 is row 2), and back.
  EXPECT_FALSE(ClickIncludeBox(*document, 10, 14, 13));
  EXPECT_TRUE(ClickIncludeBox(*document, 9, 14, 13));
  EXPECT_FALSE(document->IsAlignedSequenceIncluded(2));
  EXPECT_EQ(document->GetIncludedCount(), in - 1);
  EXPECT_EQ(document->GetExcludedCount(), out + 1);
  EXPECT_TRUE(ClickIncludeBox(*document, 0, 25, 13));
  EXPECT_TRUE(document->IsAlignedSequenceIncluded(2));
  // Below the last row counts as the last row.
  EXPECT_TRUE(ClickIncludeBox(*document, 3, 400, 13));
  EXPECT_FALSE(document->IsAlignedSequenceIncluded(4));
  // The margin left of the first column sorts by column 1.
  ClickAlignment(*document, 1, 7);
  EXPECT_EQ(document->GetSortColumn(), 1);
  ClickAlignment(*document, 3 + 7 * 2, 7);
  EXPECT_EQ(document->GetSortColumn(), 3);

  struct Case {
    int32_t state;
    std::string text;
  } cases[] = {{CStatus::eWaiting, "Waiting"},
               {CStatus::eDoneCalculating,
                "No Acceptable Primer Pairs Found.  To determine why the search failed, use the 'Interim Results' "
                "window."}};
  for (const Case& c : cases) {
    document->GetStatusObject()->SetStatus(c.state);
    GetAlleleSpecificStatusText(*document, status);
    EXPECT_EQ(PStrToString(status), c.text);
  }
  Str255 progress;
  PStrFromBytes(progress, "Searching (40% Completed)");
  document->SetProgressText(progress);
  document->GetStatusObject()->SetStatus(CStatus::eCalculating);
  GetAlleleSpecificStatusText(*document, status);
  EXPECT_EQ(PStrToString(status), "Searching (40% Completed)");
}

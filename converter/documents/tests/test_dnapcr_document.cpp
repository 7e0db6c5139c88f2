// The DNA PCR document's structure and life cycle, and the document kinds
// the application makes.
#include "converter/documents/AmpliScribeApplication.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/tests/DocumentTestKit.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/base/Failure.h"
#include "platform/toolbox/Memory.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include <memory>

namespace {

// Checks a DNA PCR document on its own, with no notebook: its fresh state, its menu conditions,
// what reset and batch membership do to its status, and the primer table it exports. The last
// tests turn to the lookup from command to document kind and to keeping titles unique. The
// document tests act on a new or ready-designed document and read most effects back through its
// results object. Counters and pointers kept in globals are set before use, because they outlive a
// single test. The batch owner below ignores closed windows and only gives SetBatch an owner to
// hold.
struct Batch : MBatchOwner {
  void MemberWindowClosed(TOVDocument*) override {}
};

TEST(DNAPCRDocument, ANewDocument) {
  // The number of untitled documents is global, so it is set here to make the titles below start
  // at #1 whatever ran earlier; MakeUntitledName uses up one number a call.
  gDNAPCRUntitledCount = 1;
  std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
  EXPECT_EQ(document->GetDocumentType(), 1);
  EXPECT_EQ(document->GetPCRResults()->GetStatus(), CStatus::eNotReady);
  EXPECT_EQ(document->GetPCRResults()->GetPairCount(), 0);
  EXPECT_EQ(document->GetChangeCount(), 0);
  EXPECT_EQ(document->GetOpenCommand(), 9996);
  EXPECT_EQ(document->GetBufferPresetItem(), -1);
  EXPECT_EQ(document->GetTemplateKindItem(), 1);
  EXPECT_EQ(document->GetDefaultBufferPreset(), 1);
  EXPECT_EQ(document->GetToolsWindowID(), 0);
  EXPECT_EQ(document->GetResiduesPerLine(), 50);
  EXPECT_EQ(document->GetResiduesPerBlock(), 10);
  EXPECT_EQ(document->GetFontSize(), 12);
  // The search parameters are the DNA PCR set; the results use its
  // concentrations.
  CPCRParamRecord defaults;
  defaults.SetDNAPCRDefaults();
  EXPECT_EQ(document->GetParamRecord()->fMinPrimerLength, defaults.fMinPrimerLength);
  EXPECT_EQ(document->GetPCRResults()->GetSaltConcentration(), document->GetSaltConcentration());
  // Compared as an ordered list, so moving a page fails this as surely as dropping one.
  EXPECT_EQ(document->GetNotebookPages(), (std::vector<int16_t>{3002, 3004, 3007, 3005, 3008, 3009, 3006, 3001}));
  Str255 title;
  EXPECT_TRUE(document->MakeUntitledName(title));
  EXPECT_EQ(PStrToString(title), "DNA PCR #1");
  EXPECT_TRUE(document->MakeUntitledName(title));
  EXPECT_EQ(PStrToString(title), "DNA PCR #2");
}

TEST(DNAPCRDocument, AnEmptySequenceNeverCountsAsChanged) {
  std::unique_ptr<TDNAPCRDocument> document(NewDNAPCRDocument());
  document->Changed(kResultsInvalidatedChange, nullptr);
  EXPECT_EQ(document->GetChangeCount(), 0);
  const std::string bases = DesignTemplate(50);
  // No call to Changed here: setting the text is enough to raise the count, now that the sequence
  // has bases.
  document->GetPCRResults()->SetSequenceText(bases.data(), 50);
  EXPECT_EQ(document->GetChangeCount(), 1);
}

TEST(DNAPCRDocument, ConditionsOfTheMenus) {
  std::unique_ptr<TDNAPCRDocument> document(DesignedDocument(false));
  // Without a notebook no page is showing, not even the one the document
  // keeps (the windows' tests cover the pages of a notebook).
  EXPECT_FALSE(document->TestCondition(0));
  document->SetCurrentPage(3);
  EXPECT_EQ(document->GetCurrentPage(), 3);
  for (int16_t page = 0; page <= 6; ++page) EXPECT_FALSE(document->TestCondition(page)) << page;
  EXPECT_TRUE(document->TestCondition(7));
  EXPECT_TRUE(document->TestCondition(8));
  EXPECT_TRUE(document->TestCondition(9));
  EXPECT_FALSE(document->TestCondition(10));
  EXPECT_TRUE(document->HasAnnotations());
  document->ResetDocument();
  EXPECT_FALSE(document->TestCondition(7));
  EXPECT_FALSE(document->TestCondition(9));
}

TEST(DNAPCRDocument, ResetAndBatch) {
  std::unique_ptr<TDNAPCRDocument> document(DesignedDocument(false));
  document->SetMapScale(8);
  document->SetIgnoredChange(2001);
  // Read before the reset, which must raise it by one: ReceivePrimers ignores an answer with an
  // older serial, so a search begun before the reset cannot fill the emptied document.
  const int32_t serial = document->GetSearchSerial();
  document->ResetDocument();
  EXPECT_EQ(document->GetMapScale(), 1);
  EXPECT_EQ(document->GetIgnoredChange(), kNoIgnoredChange);
  EXPECT_EQ(document->GetSearchSerial(), serial + 1);
  EXPECT_EQ(document->GetPCRResults()->GetLength(), 0);
  Batch batch;
  // Set by hand so that the change to eWaiting can only come from joining the batch.
  document->GetPCRResults()->SetStatus(CStatus::eNotReady);
  document->SetBatch(&batch);
  EXPECT_EQ(document->GetPCRResults()->GetStatus(), CStatus::eWaiting);
  std::unique_ptr<TDNAPCRDocument> searching(NewDNAPCRDocument());
  // The counterpart: a document already due to calculate keeps that status when it joins.
  searching->GetPCRResults()->SetStatus(CStatus::eShouldCalculate);
  searching->SetBatch(&batch);
  EXPECT_EQ(searching->GetPCRResults()->GetStatus(), CStatus::eShouldCalculate);
  // A batch member stays open when closed.
  searching->CloseAndFree();
  EXPECT_TRUE(searching->IsClosing());
}

TEST(DNAPCRDocument, ExportNameAndPrimerTable) {
  std::unique_ptr<TDNAPCRDocument> document(DesignedDocument(false));
  Str255 name;
  PStrFromBytes(name, "a sequence named with thirty ch");
  document->GetPCRResults()->SetFileName(name);
  document->GetExportName(name);
  // The 31-character name is cut to its first 20, and the 8 characters of " Primers" follow, 28 in
  // all.
  EXPECT_EQ(PStrToString(name), "a sequence named wit Primers");
  Handle table = document->ExportPrimerTable();
  ASSERT_NE(table, nullptr);
  // Copied out by the handle's size, before the handle is disposed of; the caller owns the table.
  const std::string text(*table, size_t(GetHandleSize(table)));
  DisposeHandle(table);
  // The headings, then one line a pair; cells split by tabs, lines ended
  // by CR LF.
  std::vector<std::vector<std::string>> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    // Has to stop the test: npos + 2 wraps round to 1, and the loop would start again near the
    // beginning without end.
    ASSERT_NE(end, std::string::npos);
    std::vector<std::string> cells;
    std::stringstream line(text.substr(at, end - at));
    // getline yields no cell after a final tab, so a row with an empty Penalty has 14 cells and
    // fails the count below.
    for (std::string cell; std::getline(line, cell, '\t');) cells.push_back(cell);
    lines.push_back(cells);
    at = end + 2;
  }
  const CPCRResults& r = *document->GetPCRResults();
  ASSERT_EQ(lines.size(), size_t(r.GetPairCount()) + 1);
  EXPECT_EQ(lines[0], (std::vector<std::string>{"Start", "Length", "Tm", "%GC", "Primer", "Start", "Length", "Tm",
                                                "%GC", "Primer", "Length", "Tm", "%GC", "Ta", "Penalty"}));
  // Each pair once; each row's positions, lengths and bases are those of
  // its pair on the template (the reverse primer's start is its 5' end).
  const std::string bases = DesignTemplate();
  std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> seen;
  for (size_t row = 1; row < lines.size(); ++row) {
    const std::vector<std::string>& cells = lines[row];
    ASSERT_EQ(cells.size(), 15u) << row;
    const int32_t forward = std::stoi(cells[0]), forwardLength = std::stoi(cells[1]);
    const int32_t reverse = std::stoi(cells[5]), reverseLength = std::stoi(cells[6]);
    // Positions count from 1 and substr from 0: a primer at 30 of length 20 is the 20 bases from
    // index 29.
    EXPECT_EQ(cells[4], bases.substr(size_t(forward - 1), size_t(forwardLength))) << row;
    // Both ends belong to the product: from 30 to 229 is 200 bases.
    EXPECT_EQ(std::stoi(cells[10]), reverse - forward + 1) << row;
    // Only the length is compared, as the reverse primer's bases are not those the template string
    // spells out.
    EXPECT_EQ(cells[9].size(), size_t(reverseLength)) << row;
    seen.insert({forward, forwardLength, reverse, reverseLength});
    bool found = false;
    // Searches all the pairs, numbered from 1, so the table may list them in another order than
    // the results.
    for (int32_t i = 1; i <= r.GetPairCount(); ++i) {
      const CPrimerPair& pair = *r.GetPair(i);
      found = found || (pair.GetForwardStart() == forward && pair.GetReverseStop() == reverse &&
                        pair.GetForwardLength() == forwardLength && pair.GetReverseLength() == reverseLength);
    }
    EXPECT_TRUE(found) << row;
  }
  // With one row a pair and each row matched to a pair, no repeats here means that none is left
  // out.
  EXPECT_EQ(seen.size(), size_t(r.GetPairCount()));
}

TEST(DocumentKinds, TheKindTable) {
  TApplication app(FourCharCode("PCR "), FourCharCode("PCR "));
  for (int32_t command : {10, 41, 10001, 10101}) {
    // Cleared on each pass, so the values checked below come from this command and not the one
    // before.
    gScriptDocument = nullptr;
    gLastDocumentKind = 0;
    std::unique_ptr<TDocument> document(MakeDocumentForCommand(command, nullptr));
    auto* dna = dynamic_cast<TDNAPCRDocument*>(document.get());
    ASSERT_NE(dna, nullptr) << command;
    EXPECT_EQ(gScriptDocument, dna);
    // The kind remembered is 10001 for all four commands, not the command that was given.
    EXPECT_EQ(gLastDocumentKind, 10001);
    document.reset();
    EXPECT_EQ(gScriptDocument, nullptr);  // destroying it forgets it
  }
  // These commands give null without a throw, unlike 9992 below.
  for (int32_t command : {10000, 10007, 10009, 10010, 10011, 10116, 1})
    EXPECT_EQ(MakeDocumentForCommand(command, nullptr), nullptr) << command;
  EXPECT_EQ(FindDocumentKind(10114)->newCommand, 10016);  // TaqMan MGB from the archive
  // Caught by hand to check the error number; ADD_FAILURE is reached only if nothing was thrown.
  try {
    MakeDocumentForCommand(9992, nullptr);  // a results document needs the archive's selected result
    ADD_FAILURE();
  } catch (const Failure& f) {
    EXPECT_EQ(f.GetError(), -108);
  }
}

TEST(DocumentKinds, DuplicateTitlesOfStoredDocuments) {
  gDuplicateNameCount = 2;
  Str255 title;
  PStrFromBytes(title, "Gene");
  // Each inner list holds one document's window titles. The second "Gene" adds nothing, since the
  // title is already "Gene #2" by then; a later match appends to the title and does not replace
  // the earlier suffix.
  MakeTitleUnique(title, {{"Other"}, {"Gene", "Gene"}, {"Gene #2"}});
  // Equal to the second document's window: " #2"; then equal to the third
  // document's: " #3" after it.
  EXPECT_EQ(PStrToString(title), "Gene #2 #3");
  // The counter holds the next number to give: 2 and 3 were used, leaving 4.
  EXPECT_EQ(gDuplicateNameCount, 4);
  PStrFromBytes(title, "gene");
  MakeTitleUnique(title, {{"Gene"}});  // case counts
  EXPECT_EQ(PStrToString(title), "gene");
  // A title that is already unique uses up no number.
  EXPECT_EQ(gDuplicateNameCount, 4);
}

}  // namespace

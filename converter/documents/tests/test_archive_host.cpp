// The application's confirmation of a deletion from the archive: dialog
// 2200, its text naming the kind of record and the record, its title the
// kind; only its Delete button deletes.
#include "converter/documents/ApplicationArchiveHost.h"
#include "platform/classlib/ClassLibRegistration.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/ViewServer.h"
#include "platform/toolbox/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(ApplicationArchiveHost, ADeletionIsConfirmedByItsDialog) {
  RegisterLibraryViewClasses();
  TApplicationArchiveHost host;
  std::string title, text;
  auto answer = [&](IDType item) {
    ScriptModalDialog([&, item](TWindow& dialog) {
      title = dialog.GetTitle();
      auto* shown = dynamic_cast<TStaticText*>(dialog.FindSubView(0x54455854));  // 'TEXT'
      text = shown ? shown->GetText() : std::string();
      return item;
    });
  };
  Str255 document, results;
  PStrFromBytes(document, "document");
  PStrFromBytes(results, "results");
  const std::string name = "Probe 7", amplicon = "Probe 7 (12-240)";

  answer(kDeleteItem);
  EXPECT_TRUE(host.ConfirmDelete(document, name));
  EXPECT_EQ(title, "Delete Document");
  EXPECT_EQ(text, "Delete the document \"Probe 7\" from the archive?\rThis cannot be undone.");

  answer(kCancelItem);
  EXPECT_FALSE(host.ConfirmDelete(results, amplicon));
  EXPECT_EQ(title, "Delete Results");
  EXPECT_EQ(text, "Delete the results \"Probe 7 (12-240)\" from the archive?\rThis cannot be undone.");

  // Nobody at the display answers: nothing is deleted.
  EXPECT_FALSE(host.ConfirmDelete(document, name));
  ASSERT_FALSE(GetRecordedDialogs().empty());
  EXPECT_FALSE(GetRecordedDialogs().back().scripted);
}

// The question wraps at its words within the dialog's width and shows
// whole for any name a design or a result can have, up to 255 characters:
// a question of three lines keeps the dialog's layout, a longer one grows
// the text, the dialog and its window by its lines, the buttons staying as
// far below it.
TEST(ApplicationArchiveHost, TheQuestionShowsWholeForEveryName) {
  RegisterLibraryViewClasses();
  TApplicationArchiveHost host;
  std::string words = "A design named";
  for (int i = 1; words.size() < 255; ++i) words += " with word " + std::to_string(i);
  words.resize(255);
  const struct {
    const char* kind;
    std::string name;
    bool grows;
  } cases[] = {
      {"document", "alleles.fasta ASP", false},
      {"document", "m1971.fasta Primers Batch", false},
      {"document", words, true},
      {"document", std::string(255, 'W'), true},
      {"results", "alleles.fasta ASP: " + std::string(236, 'A'), true},
      {"results", std::string(254, 'R') + " (1278-1469)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t lines = 0, textHeight = 0, gap = 0, windowGrowth = 0;
    ScriptModalDialog([&](TWindow& dialog) {
      auto* text = dynamic_cast<TStaticText*>(dialog.FindSubView(0x54455854));  // 'TEXT'
      TView* cancel = dialog.FindSubView(kCancelItem);
      if (!text || !cancel) return kCancelItem;
      lines = text->LinesHeight() / 15;
      textHeight = text->GetFrame().Height();
      gap = cancel->GetFrame().top - text->GetFrame().bottom;
      windowGrowth = dialog.GetFrame().Height() - 130;
      return kCancelItem;
    });
    Str255 kind;
    PStrFromBytes(kind, c.kind);
    EXPECT_FALSE(host.ConfirmDelete(kind, c.name));
    EXPECT_GE(lines, 3);
    EXPECT_EQ(textHeight, std::max(48, 15 * lines));
    EXPECT_EQ(gap, 26);
    EXPECT_EQ(windowGrowth, textHeight - 48);
    EXPECT_EQ(windowGrowth > 0, c.grows);
  }
}

}  // namespace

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
  Str255 document, results, name, amplicon;
  PStrFromBytes(document, "document");
  PStrFromBytes(results, "results");
  PStrFromBytes(name, "Probe 7");
  PStrFromBytes(amplicon, "Probe 7 (12-240)");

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

}  // namespace

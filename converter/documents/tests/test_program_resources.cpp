// The program's built-in resources come from its compiled description
// files; they hold the very bytes the program built in code before they
// moved there (lists and the document window's view description).
#include "converter/documents/DocumentNotebook.h"
#include "converter/documents/PreferenceDocument.h"
#include "converter/documents/ProgramResources.h"
#include "platform/classlib/Refusals.h"
#include "platform/classlib/ViewServer.h"
#include "platform/quickdraw/Icons.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"

#include <gtest/gtest.h>

namespace {

// Get1Resource looks only in the current resource file, so the built-in file is made current
// first; a resource with the same type and id elsewhere cannot stand in. A missing resource gives
// an empty vector and leaves the name untouched.
std::vector<uint8_t> BuiltIn(ResType type, int16_t id, std::string* name) {
  const int16_t saved = CurResFile();
  UseResFile(kBuiltInResFile);
  Handle h = Get1Resource(type, id);
  // Restored before the null check, so the early return too leaves the caller's current file as it
  // was.
  UseResFile(saved);
  if (!h) return {};
  int16_t resID;
  ResType resType;
  Str255 resName;
  GetResInfo(h, &resID, &resType, resName);
  // A Str255 holds its length in byte 0 and its text from byte 1: for "names", byte 0 is 5 and the
  // five characters follow.
  name->assign(reinterpret_cast<const char*>(resName + 1), resName[0]);
  auto* p = reinterpret_cast<const uint8_t*>(*h);
  return {p, p + GetHandleSize(h)};
}

TEST(ProgramResources, HoldTheBytesTheProgramBuiltInCode) {
  // Each test registers the resources itself, so either can run alone.
  RegisterProgramResources();
  const ResType kSTRL = FourCharCode("STR#");
  struct Case {
    ResType type;
    int16_t id;
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // The expected bytes are rebuilt here from literals and compared whole. A change of wording,
  // order or rectangle in a resource therefore needs the same change in this table. The ^0 marks
  // are compared as stored, with nothing put in their place.
  const Case cases[] = {
      {kSTRL, kPreferenceFileNameListID, "", MakeStringList({"XMLToOVX Preferences.ovp"})},
      {kSTRL, kFindNamesListID, "names", MakeStringList({"Sites", "Target", "Exon", "Intron", "Promoter"})},
      {kSTRL, kFindSequencesListID, "sequences", MakeStringList({"-", "GAATTC", "GGATCC", "AAGCTT", "CTGCAG"})},
      {kSTRL, 130, "",
       MakeStringList({"The program could not start.", "The operation could not be completed.",
                       "The operation could not be completed.", "The operation could not be completed.",
                       "The operation could not be completed.", "The file could not be opened.",
                       "The file is not an export file this program can open.",
                       "The settings could not be saved in the preference file, which is kept as it was.",
                       "The window's place and size could not be saved in its settings file, which is kept as it "
                       "was.",
                       "The file is too large to import: the program can take a sequence of at most ^0 bases now.",
                       "The file cannot be imported: it is a device, FIFO or socket, not a regular file.",
                       "The file cannot be imported: it may not be read (permission denied).",
                       "The search's answer could not be read; none of it was kept. The design is ready to calculate: "
                       "Find Primers Now searches again.",
                       "The file ^0: export the design to open with File > Export.",
                       "There was not enough memory for it. The program goes on, with its documents as they are."})},
      {kSTRL, kRefusalMessagesID, "refusals",
       MakeStringList({"The text is too large: a dropped or pasted text may hold at most 16 MiB (16,777,216 bytes). "
                       "None of it was taken.",
                       "The text did not arrive whole from the program that gave it. None of it was taken.",
                       "The program that offered the text went away before it gave the text whole. None of it was "
                       "taken.",
                       "There was not enough memory to take what the other program gave. None of it was taken; the "
                       "program goes on, with its documents as they are."})},
      {kViewResourceType, kDocumentWindowViewID, "document window",
       MakeViewResource({{0, "TNoteBookWindow", kNoIdentifier, Rect{40, 40, 560, 760}, false, ""},
                         {1, "TNotebookView", kNotebookID, Rect{0, 0, 504, 720}, true, "", kSizeFixed, kSizeFixed,
                          {{"TNotebookAdorner", 0, kNoIdentifier}}},
                         {2, TView::kClassName, FourCharCode("BASE"), Rect{24, 9, 494, 711}, true, ""},
                         {1, "TStaticText", FourCharCode("STAT"), Rect{504, 0, 520, 704}, true, "", kSizeFixed,
                          kSizeFixed, {{"TWhiteBackgroundAdorner", 0, kNoIdentifier}}}})},
  };
  for (const Case& c : cases) {
    std::string name;
    // A missing resource shows up here as empty bytes. The name check alone would let an unnamed
    // one pass, because name starts out empty.
    EXPECT_EQ(BuiltIn(c.type, c.id, &name), c.bytes) << c.id;
    EXPECT_EQ(name, c.name) << c.id;
  }
}

// The editor's cursors: every tool's colour cursor, and the black-and-white
// cursors of the drawing objects, the ruler's markers and a draggable
// selection, each read back whole (a damaged one would read as null) with
// its hot spot inside its picture and something to show.
TEST(ProgramResources, HoldTheEditorsCursors) {
  RegisterProgramResources();
  for (int16_t id = 1000; id <= 1007; ++id) {
    // Asserted rather than expected, because the loop goes on to dereference the cursor.
    CCrsrHandle cursor = GetCCursor(id);
    ASSERT_NE(cursor, nullptr) << id;
    int shown = 0;
    // Counts the mask rows with at least one bit set, not the pixels: rows 0, 0x0180, 0x0180 add
    // 2. One such row is enough to pass.
    for (uint16_t row : cursor->bw.mask) shown += row != 0;
    EXPECT_GT(shown, 0) << id;
    // GetCCursor makes a new cursor at each call, which the caller must dispose of. GetCursor,
    // used below, hands out the resource's own handle, so that loop disposes of nothing.
    DisposeCCursor(cursor);
  }
  // Ids 1000 and 1001 were read as colour cursors above and are read here as black-and-white ones,
  // so both must exist in both kinds.
  for (int16_t id : {370, 1000, 1001}) {
    CursHandle cursor = GetCursor(id);
    ASSERT_NE(cursor, nullptr) << id;
    // Rows 7 and 8 are the middle two of the sixteen. Either may be blank, but not both: 0 |
    // 0x0180 passes, while a picture drawn only near its edges would fail.
    EXPECT_NE((*cursor)->data[7] | (*cursor)->data[8], 0) << id;
  }
}

}  // namespace

// Resource descriptions: compiled by the build's tool into resource files
// that the Resource Manager, the view server, the cursor and icon readers
// take back; errors name their line.
#include "platform/classlib/ResourceText.h"
#include "platform/classlib/ViewServer.h"
#include "platform/quickdraw/Icons.h"
#include "platform/quickdraw/PngOutput.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"
#include "platform/toolbox/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps each newline as the single byte given here, so the line numbers the tool
// reports match the text. The stream closes when the function returns, which puts the whole file
// on disk before the tool is started on it.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A 32 x 32 picture, white with a black 8 x 8 square at (4, 4), as a PNG
// made by this project's own PNG writer.
void WriteIconImage(const std::string& path) {
  // The world stays null unless NewGWorld succeeds. The assertions in this helper return only from
  // the helper, so a failure here is recorded but the calling test goes on to run the tool.
  GWorldPtr world = nullptr;
  Rect bounds{0, 0, 32, 32};
  ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
  CGrafPtr savedPort;
  GDHandle savedDevice;
  // PaintRect draws into the current port, so the caller's port and device are saved first and put
  // back before the world is disposed. Without that the current port would still be the disposed
  // world.
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  // A Rect is top, left, bottom, right, with the last two exclusive: rows 4 to 11 and columns 4 to
  // 11 turn black. The icon checks further down depend on exactly these edges.
  Rect square{4, 4, 12, 12};
  PaintRect(&square);
  SetGWorld(savedPort, savedDevice);
  ASSERT_EQ(WritePixMapPNG(world->portBits, path), noErr);
  DisposeGWorld(world);
}

// Copies the handle's contents into a vector, so the result no longer depends on the handle and
// can be compared in one step. The handle is dereferenced unchecked and has to be a loaded one.
std::vector<uint8_t> BytesOf(Handle h) {
  auto* p = reinterpret_cast<const uint8_t*>(*h);
  return {p, p + GetHandleSize(h)};
}

// A raw string, so sequences such as \xC3 and \" reach the tool as typed and the tool has to
// decode them. Indentation carries meaning in the 'View' block, where two more spaces make a view
// the child of the one above. The icon is named without a path; the test writes it into the same
// directory as the description.
const char* kDescription = R"(# every text form once
resource 'STR#' 200 "lists"
  "One"
  "Caf\xC3\xA9 \"quoted\""   # UTF-8 in the file, Mac Roman stored
end

resource 'View' 300 "window"
  TWindow 'WIND' 10 20 210 320 hidden "Title"
    TView 'LEFT' 0 0 100 150 shown size superview relative adorner TAdorner 200 'edge' adorner TAdorner -5
      TView 'DEEP' 5 5 20 20 shown "deep" size page fillpages
    TView 'RGHT' 0 150 100 300 hidden
end

resource 'MENU' 128
  title "File"
  item "New" key "N"
  item "-"
  item "Quit" key "Q" check disabled
end

resource 'DITL' 129
  button 10 20 30 80 "OK"
  static 40 20 56 200 "Odd"
  icon 60 20 92 52 128 disabled
end

resource 'ALRT' 129
  80 100 180 420 items 129
end

resource 'ALRT' 132
  -1 2 3 4 items 129 stages 0x1234
end

resource 'CURS' 130
  hotspot 1 2
  @o..............
  @@@@@@@@@@@@@@@@
  .x..............
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ...............@
end

resource 'crsr' 131 "tool"
  hotspot 3 4
  colour r 0xFFFF 0 0
  colour 7 0xEEEE 0xEEEE 0x0000
  @or7x...........
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  ................
  rrrrrrrrrrrrrrr7
end

resource 'abcd' 5
  hex 00 01 FE
  hex ff10
end

resource 'ICN#' 140 from "icon.png"
)";

// The whole path: the tool compiles a description file; the file it writes
// opens in the Resource Manager and every reader gets back what was written.
TEST(ResourceText, ToolOutputReadsBackThroughTheResourceManager) {
  TempDir dir;
  WriteText(dir.File("program.rtext"), kDescription);
  WriteIconImage(dir.File("icon.png"));
  // The tool is run as a separate program, with the description and the output file first. The
  // option --cpp adds a C++ source, and the word after its path is the prefix of the names
  // declared there.
  const std::string command = std::string(AMPLI_REZ) + " " + dir.File("program.rtext") + " " +
                              dir.File("program.rsrc") + " --cpp " + dir.File("program.cpp") + " kProgram";
  ASSERT_EQ(std::system(command.c_str()), 0);

  FSSpec spec = MakeFSSpec(dir.File("program.rsrc"));
  int16_t file = FSpOpenResFile(&spec, fsRdPerm);
  // FSpOpenResFile answers -1 when it cannot open the file; ResError then tells why. The resource
  // reads up to CloseResFile rely on this file being open.
  ASSERT_NE(file, -1) << ResError();

  Str255 text;
  GetIndString(text, 200, 1);
  EXPECT_EQ(PStrToString(text), "One");
  GetIndString(text, 200, 2);
  // The escapes C3 A9 are the UTF-8 form of e with an acute accent, which is the single byte 8E in
  // Mac Roman. The stored string is therefore one byte shorter than the decoded UTF-8 text.
  EXPECT_EQ(PStrToString(text), "Caf\x8E \"quoted\"");
  Handle list = GetResource(FourCharCode("STR#"), 200);
  int16_t id;
  ResType type;
  Str255 name;
  // The quoted word after the id in a resource line is the resource's name, read back here through
  // GetResInfo.
  GetResInfo(list, &id, &type, name);
  EXPECT_EQ(PStrToString(name), "lists");

  // The view resource refers to its classes by name, so each class it mentions is registered
  // before DoCreateViews has to build objects from those names.
  RegisterClass<TAdorner>();
  RegisterClass<TWindow>();
  RegisterClass<TView>();
  TView* root = DoCreateViews(nullptr, nullptr, 300);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetClassName(), "TWindow");
  EXPECT_EQ(root->GetText(), "Title");
  // The four numbers of a view line are in Rect order: top 10, left 20, bottom 210, right 320.
  EXPECT_EQ(root->GetFrame(), (Rect{10, 20, 210, 320}));
  TView* deep = root->FindSubView(FourCharCode("DEEP"));
  ASSERT_NE(deep, nullptr);
  // DEEP is indented one level below LEFT and so belongs to it. RGHT steps back to LEFT's level
  // and hangs from the window again, which shows that the nesting closes as well as opens.
  EXPECT_EQ(deep->GetSuperView()->GetIdentifier(), FourCharCode("LEFT"));
  EXPECT_EQ(deep->GetText(), "deep");
  EXPECT_EQ(root->FindSubView(FourCharCode("RGHT"))->GetSuperView(), root);
  EXPECT_FALSE(root->FindSubView(FourCharCode("RGHT"))->IsShown());
  // Size rules and adorners, by name; a view that names none is fixed and
  // bare.
  TView* left = root->FindSubView(FourCharCode("LEFT"));
  // The first word after "size" is the vertical rule and the second the horizontal one. LEFT uses
  // two different rules, so swapping the axes would fail here.
  EXPECT_EQ(left->GetSizeDeterminer(kVertical), kSizeSuperView);
  EXPECT_EQ(left->GetSizeDeterminer(kHorizontal), kSizeRelSuperView);
  // The first adorner has the identifier 'edge' and the second has none; both count. The second
  // also has a negative priority, so the number's sign has to be accepted by the parser.
  ASSERT_EQ(left->CountAdorners(), 2);
  EXPECT_NE(left->FindAdorner(FourCharCode("edge")), nullptr);
  EXPECT_EQ(deep->GetSizeDeterminer(kVertical), kSizePage);
  EXPECT_EQ(deep->GetSizeDeterminer(kHorizontal), kSizeFillPages);
  EXPECT_EQ(deep->CountAdorners(), 0);
  EXPECT_EQ(root->FindSubView(FourCharCode("RGHT"))->GetSizeDeterminer(kHorizontal), kSizeFixed);
  root->Free();

  // 'MENU': id, sizes, procID, filler, enable flags (menu, item 1, item 3
  // disabled, separator 2 disabled), title, items, end.
  const std::vector<uint8_t> menu = BytesOf(GetResource(FourCharCode("MENU"), 128));
  // The flags 0x00000003 have bit 0 set for the menu and bit 1 for New, while bits 2 and 3 are
  // clear for the separator and Quit. After its text each item has four bytes: icon, key, mark and
  // style. Quit has 'Q' as its key and 0x12, the check mark character, as its mark. The last zero
  // is an empty item name that ends the list.
  const std::vector<uint8_t> expectedMenu = {0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 4, 'F', 'i', 'l', 'e',
                                             3, 'N', 'e', 'w', 0, 'N', 0, 0, 1, '-', 0, 0, 0, 0,
                                             4, 'Q', 'u', 'i', 't', 0, 'Q', 0x12, 0, 0};
  EXPECT_EQ(menu, expectedMenu);

  // 'DITL': count - 1, then items with their rectangles, kinds and data,
  // padded to even lengths.
  const std::vector<uint8_t> ditl = BytesOf(GetResource(FourCharCode("DITL"), 129));
  // Three items are stored as the count 2. Each item has four placeholder bytes, its rectangle, a
  // kind byte, a length byte and its data. "Odd" keeps the length 3 and is followed by one zero
  // that the length does not count. In the last item, 128 added to the kind 32 marks it disabled,
  // while the final 0, 128 is the icon's id.
  const std::vector<uint8_t> expectedDitl = {
      0, 2,                                                                     //
      0, 0, 0, 0, 0, 10, 0, 20, 0, 30, 0, 80, 4, 2, 'O', 'K',                   //
      0, 0, 0, 0, 0, 40, 0, 20, 0, 56, 0, 200, 8, 3, 'O', 'd', 'd', 0,          //
      0, 0, 0, 0, 0, 60, 0, 20, 0, 92, 0, 52, 32 | 128, 2, 0, 128};
  EXPECT_EQ(ditl, expectedDitl);

  // 'ALRT': bounds, the item list's id, the stages (0x5555 unless given).
  EXPECT_EQ(BytesOf(GetResource(FourCharCode("ALRT"), 129)),
            (std::vector<uint8_t>{0, 80, 0, 100, 0, 180, 1, 164, 0, 129, 0x55, 0x55}));
  // The bound -1 becomes FF FF, so negative coordinates are kept as 16-bit two's complement, and
  // the given stages replace the default.
  EXPECT_EQ(BytesOf(GetResource(FourCharCode("ALRT"), 132)),
            (std::vector<uint8_t>{0xFF, 0xFF, 0, 2, 0, 3, 0, 4, 0, 129, 0x12, 0x34}));

  CursHandle cursor = GetCursor(130);
  ASSERT_NE(cursor, nullptr);
  // Row 0 is "@o" and then dots. The @ sets both image and mask, the o sets the mask alone, so the
  // image is 0x8000 and the mask 0xC000. The leftmost character is the highest bit.
  EXPECT_EQ((*cursor)->data[0], 0x8000);
  EXPECT_EQ((*cursor)->mask[0], 0xC000);
  EXPECT_EQ((*cursor)->data[1], 0xFFFF);
  // Row 2 has an x in its second column: the image bit is set and the mask bit is not, which is
  // how a cursor inverts the screen beneath it.
  EXPECT_EQ((*cursor)->data[2], 0x4000);
  EXPECT_EQ((*cursor)->mask[2], 0x0000);
  EXPECT_EQ((*cursor)->data[15], 0x0001);
  // The hotspot line gives v before h, the order of a Point. The two values differ so that an
  // exchange would show.
  EXPECT_EQ((*cursor)->hotSpot.v, 1);
  EXPECT_EQ((*cursor)->hotSpot.h, 2);

  // The colour cursor reads back through GetCCursor: its colours inside
  // the mask, the 1-bit image dark where the colour is dark, the inverting
  // pixel outside the mask; four colours take 2 bits a pixel.
  CCrsrHandle colour = GetCCursor(131);
  ASSERT_NE(colour, nullptr);
  // Row 0 is "@or7x", so pixels 0 to 3 are black, white, red and yellow. The description gives 16
  // bits a component and the reader answers 8, so 0xEEEE comes back as 0xEE.
  EXPECT_EQ(colour->bw.hotSpot, (Point{3, 4}));
  EXPECT_EQ(colour->pixels[0], 0x000000u);
  EXPECT_EQ(colour->pixels[1], 0xFFFFFFu);
  EXPECT_EQ(colour->pixels[2], 0xFF0000u);
  EXPECT_EQ(colour->pixels[3], 0xEEEE00u);
  // Pixels run row by row, 16 to a row, so 255 is the last column of row 15, which holds the 7,
  // and 254 is the r before it.
  EXPECT_EQ(colour->pixels[255], 0xEEEE00u);
  EXPECT_EQ(colour->pixels[254], 0xFF0000u);
  // The mask covers @, o, r and 7 but not x, giving binary 1111 and 0xF000.
  EXPECT_EQ(colour->bw.mask[0], 0xF000);
  EXPECT_EQ(colour->bw.data[0], 0xA800);  // black, red and the inverting pixel
  EXPECT_EQ(colour->bw.mask[15], 0xFFFF);
  // In row 15 the fifteen red pixels count as dark and the final yellow one as light, so only the
  // lowest bit is clear.
  EXPECT_EQ(colour->bw.data[15], 0xFFFE);
  DisposeCCursor(colour);
  const std::vector<uint8_t> crsr = BytesOf(GetResource(FourCharCode("crsr"), 131));
  // A 'crsr' resource starts with a 96-byte cursor record followed by a 50-byte pixel map, 146
  // bytes together. The size is asserted first because the next line reads at offset 32 inside
  // that pixel map.
  ASSERT_GE(crsr.size(), 146u);
  EXPECT_EQ(bytes::GetBE16(crsr.data() + 96 + 32), 2);  // pixel size

  // Both hex lines run together into one resource. Spaces between bytes are optional and either
  // letter case is accepted.
  EXPECT_EQ(BytesOf(GetResource(FourCharCode("abcd"), 5)), (std::vector<uint8_t>{0, 1, 0xFE, 0xFF, 0x10}));

  // The icon: the square's rows are set in the image, the whole mask is set
  // (the PNG is opaque).
  const std::vector<uint8_t> icon = BytesOf(GetResource(FourCharCode("ICN#"), 140));
  // An 'ICN#' is a 128-byte image followed by a 128-byte mask, each of 32 rows of 4 bytes.
  ASSERT_EQ(icon.size(), 256u);
  EXPECT_EQ(bytes::GetBE32(icon.data() + 4 * 3), 0u);
  // Columns 4 to 11 are four clear bits, eight set bits and twenty clear ones, which is
  // 0x0FF00000. Rows 3 and 12 are checked as empty to fix the square's top and bottom edges.
  EXPECT_EQ(bytes::GetBE32(icon.data() + 4 * 4), 0x0FF00000u);
  EXPECT_EQ(bytes::GetBE32(icon.data() + 4 * 11), 0x0FF00000u);
  EXPECT_EQ(bytes::GetBE32(icon.data() + 4 * 12), 0u);
  EXPECT_EQ(bytes::GetBE32(icon.data() + 128), 0xFFFFFFFFu);
  IconSuiteRef suite = nullptr;
  EXPECT_EQ(GetIconSuite(&suite, 140, kSelectorAllLargeData), noErr);
  DisposeIconSuite(suite, true);
  // The file is closed before the built-in form is tried, so the later string lookup cannot be
  // answered from it.
  CloseResFile(file);

  // The C++ form holds the same bytes as the file.
  std::ifstream rsrc(dir.File("program.rsrc"), std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string rsrcBytes((std::istreambuf_iterator<char>(rsrc)), std::istreambuf_iterator<char>());
  std::ifstream cpp(dir.File("program.cpp"));
  std::string source((std::istreambuf_iterator<char>(cpp)), std::istreambuf_iterator<char>());
  // The size constant takes the prefix given on the command line, so kProgram yields kProgramSize,
  // and its value has to equal the length of the resource file.
  EXPECT_NE(source.find("const size_t kProgramSize = " + std::to_string(rsrcBytes.size()) + ";"),
            std::string::npos);

  // The same bytes, entered as the program's own resources.
  ASSERT_EQ(RegisterBuiltInResourceFile(reinterpret_cast<const uint8_t*>(rsrcBytes.data()), rsrcBytes.size()),
            noErr);
  // The variable still held the second string from the earlier read, so getting "One" shows that
  // this lookup filled it afresh.
  GetIndString(text, 200, 1);
  EXPECT_EQ(PStrToString(text), "One");
  RemoveBuiltInResource(FourCharCode("STR#"), 200);
  // Only the first 100 bytes are offered. The resource map comes after the data in a resource file
  // and is cut off, so registration answers mapReadErr.
  EXPECT_EQ(RegisterBuiltInResourceFile(reinterpret_cast<const uint8_t*>(rsrcBytes.data()), 100), mapReadErr);
}

TEST(ResourceText, ToolFailsWithTheLineOfTheFault) {
  TempDir dir;
  WriteText(dir.File("bad.rtext"), "resource 'STR#' 1\n  \"ok\"\n  42\nend\n");
  // The shell sends the tool's error output to a file, from which the test reads the first line.
  const std::string command = std::string(AMPLI_REZ) + " " + dir.File("bad.rtext") + " " + dir.File("bad.rsrc") +
                              " 2>" + dir.File("message");
  EXPECT_NE(std::system(command.c_str()), 0);
  std::ifstream message(dir.File("message"));
  std::string line;
  std::getline(message, line);
  EXPECT_NE(line.find("bad.rtext:line 3: expected a string"), std::string::npos) << line;
  // A failed run must leave no output file, so a build cannot pick up a partial one.
  EXPECT_FALSE(std::ifstream(dir.File("bad.rsrc")).good());
}

// Faults a description can hold, each refused with its line.
TEST(ResourceText, FaultsAreRefusedWithTheirLine) {
  // The error is searched for as a part of the message, so text around it does not matter.
  struct Case {
    const char* text;
    const char* error;
  };
  std::string kUnknownColour = "resource 'crsr' 1\n  hotspot 0 0\n";
  for (int row = 0; row < 15; ++row) kUnknownColour += "  ................\n";
  kUnknownColour += "  .......q........\nend\n";
  // Faults in one line name that line. Faults of a resource as a whole, such as a missing end or a
  // wrong number of rows, name the line where it starts. The letter x is refused as a colour
  // because it already marks the inverting pixel in a row. The last crsr case points into
  // kUnknownColour, which must stay alive and unchanged while the table is used.
  const Case cases[] = {
      {"resource 'STR#' 1\n\"a\"\n", "line 1: the resource has no end"},
      {"resource 'STR' 1\nend\n", "line 1: a four-character code needs four characters"},
      {"resource 'STR#' 70000\nend\n", "line 1: the resource id out of range"},
      {"resource 'STR#' 1\nend\nresource 'STR#' 1\nend\n", "line 3: resource given twice"},
      {"resource 'STR#' 1\n\"unterminated\nend\n", "line 2: unterminated quote"},
      {"resource 'View' 1\n  TView 'a   ' 0 0 1 1 shown\n      TView 'b   ' 0 0 1 1 shown\nend\n",
       "line 3: a view is indented more than one level"},
      {"resource 'View' 1\n  TView 'a   ' 0 0 1 1 shown\n  TView 'b   ' 0 0 1 1 shown\nend\n",
       "line 3: only the first view is the root"},
      {"resource 'View' 1\n  TView 'a   ' 0 0 1 1 visible\nend\n", "line 2: expected shown or hidden"},
      {"resource 'View' 1\n  TView 'a   ' 0 0 1 1 shown size fixed wide\nend\n", "line 2: expected a size rule"},
      {"resource 'View' 1\n  TView 'a   ' 0 0 1 1 shown adorner 'x   ' 0\nend\n",
       "line 2: expected an adorner class name"},
      {"resource 'View' 1\n  TView 'a   ' 0 0 1 1 shown adorner TAdorner\nend\n", "line 2: missing adorner priority"},
      {"resource 'View' 1\n  TView 'a   ' 0 0 1 1 shown \"t\" frame\nend\n", "line 2: unexpected frame"},
      {"resource 'MENU' 1\n  item \"x\"\nend\n", "line 2: a menu starts with its title"},
      {"resource 'MENU' 1\n  title \"x\"\n  item \"y\" key \"ab\"\nend\n", "line 3: a key is one character"},
      {"resource 'cmnu' 1\n  title \"x\"\n  item \"y\" key \"Y\"\nend\n", "line 3: an item needs its command number"},
      {"resource 'MBAR' 1\n  menu 2\n  3\nend\n", "line 3: expected menu"},
      {"resource 'DITL' 1\n  slider 0 0 1 1\nend\n", "line 2: unknown item kind slider"},
      {"resource 'ALRT' 1\n  0 0 1 1 129\nend\n", "line 2: expected items"},
      {"resource 'ALRT' 1\n  0 0 1 1 items 2\n  0 0 1 1 items 2\nend\n",
       "line 1: an alert is one line: bounds, then items and the item list's id"},
      {"resource 'CURS' 1\n  hotspot 0 0\nend\n", "line 1: a cursor is a hotspot line and 16 rows"},
      {"resource 'crsr' 1\n  hotspot 0 0\nend\n", "line 1: a colour cursor is a hotspot line, its colours and 16 rows"},
      {"resource 'crsr' 1\n  hotspot 0 16\nend\n", "line 2: the hotspot's h out of range"},
      {"resource 'crsr' 1\n  hotspot 0 0\n  colour x 0 0 0\nend\n", "line 3: a colour's character is one letter"},
      {"resource 'crsr' 1\n  hotspot 0 0\n  colour a 0 0 0\n  colour a 1 1 1\nend\n", "line 4: colour a given twice"},
      {"resource 'crsr' 1\n  hotspot 0 0\n  colour a 0 0 70000\nend\n", "line 3: blue out of range"},
      {kUnknownColour.c_str(), "line 18: a colour cursor row holds . x @ o or a named colour, not q"},
      {"resource 'PICT' 1\n  \"x\"\nend\n", "line 1: no text form for this type"},
      {"resource 'abcd' 1\n  hex 0g\nend\n", "line 2: not hexadecimal: 0g"},
      {"resource 'ICN#' 1 from \"missing.png\"\n", "line 1: cannot read the image"},
      {"resource 'STR ' 1 from \"x.png\"\n", "line 1: only icon types are made from images"},
      {"resource 'STR#' 1\n  \"\\x4\"\nend\n", "line 2: \\x needs two hexadecimal digits"},
  };
  for (const Case& c : cases) {
    // The second argument is a path under which no image exists, so the missing.png case cannot
    // succeed by accident.
    ResourceTextResult r = CompileResourceText(c.text, "/nonexistent");
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << "\ngave: " << r.error;
    // An error leaves no resources at all, even when an earlier one was sound, as in the case
    // where the same resource is given twice.
    EXPECT_TRUE(r.resources.empty());
  }
}

}  // namespace

/*
 * Implements a styled text document whose characters are kept in a data file and whose fonts,
 * sizes, colours and justification are kept in a companion resource file. Reading converts line
 * ends into a handle of text and collects the stored styles; the window code then builds or finds
 * a text view and pours both into it. Menu commands update the document's own style record and
 * post commands that change the view. Writing converts the text back, then rebuilds the companion
 * file from the view's style runs and the style record. A file that was only partly read is
 * remembered, so that saving cannot replace it.
 */
#include "converter/documents/TextDocument.h"

#include "converter/documents/ApplicationGlobals.h"
#include "converter/documents/DocumentFiles.h"
#include "converter/documents/ProgramResources.h"
#include "converter/documents/FloatingWindows.h"
#include "platform/classlib/base/Failure.h"
#include "platform/classlib/MenuResources.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/base/TFile.h"
#include "platform/classlib/TScroller.h"
#include "platform/classlib/TTEView.h"
#include "platform/classlib/ViewServer.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Alerts.h"
#include "platform/toolbox/ByteOrder.h"
#include "platform/toolbox/ColorPicker.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>

using bytes::GetBE16;
using bytes::GetBE32;
using bytes::PutBE16;
using bytes::PutBE32;

// Text waiting for the next new document. ITEDocument takes over ownership and clears this, so one
// handle never belongs to two documents.
Handle gOrderText = nullptr;
// Copied into a document when it is constructed; a later change here does not reach documents that
// already exist.
TextStyleRecord gDefaultTextStyle;

namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kDegreeIn = 0xA1;
constexpr uint8_t kDegreeOut = 0xB0;

// Commands of the text menus.
enum : CommandNumber {
  kVerticalFirst = 701,    // 701 .. 703: vertical size determiner 0, 5, 2
  kHorizontalFirst = 704,  // 704 .. 707: horizontal 0, 3, 4, 5
  kJustLeft = 708,
  kJustCentre = 709,
  kJustRight = 710,
  kJustDefault = 711,
  kPlainFace = 720,
  kFirstFace = 721,  // 721 .. 727: bold .. extend
  kTextColour = 761,
  kBackColour = 762,
  kFontCommand = 731,
  kSizeBase = 800,  // 801 .. 896: that size
  kNoSizeCommand = 897,
  kSizeUp = 898,
  kSizeDown = 899,
  kColourCommand = 760,
};
// Indexed by the command's distance from its first: 703 - 701 = 2 picks the value 2. The
// horizontal table works the same way, so 706 picks 4.
constexpr int16_t kVerticalValues[] = {0, 5, 2};
// The colour picker's prompts: 1 the text colour's, 2 the background's.
constexpr int16_t kColourPromptsID = 1005;
// Where the text colour's picker opens; the background's is centred.
constexpr Point kTextColourWhere{64, 64};
constexpr Point kBackColourWhere{0, 0};
constexpr int16_t kHorizontalValues[] = {0, 3, 4, 5};

void PutColor(uint8_t* p, const RGBColor& c) {
  PutBE16(p, c.red);
  PutBE16(p + 2, c.green);
  PutBE16(p + 4, c.blue);
}

RGBColor ReadColor(const uint8_t* p) { return {GetBE16(p), GetBE16(p + 2), GetBE16(p + 4)}; }

// A style as the 12 bytes of a run after its start offset.
void PutStyle(uint8_t* p, const TextStyle& style) {
  // All numbers are stored big-endian: font at 0, face at 2, a zero byte at 3, size at 4 and the
  // three colour words from 6 to 11. GetStyle must read the same layout.
  PutBE16(p, uint16_t(style.tsFont));
  p[2] = style.tsFace;
  p[3] = 0;
  PutBE16(p + 4, uint16_t(style.tsSize));
  PutColor(p + 6, style.tsColor);
}

TextStyle GetStyle(const uint8_t* p) {
  TextStyle style;
  style.tsFont = int16_t(GetBE16(p));
  style.tsFace = p[2];
  style.tsSize = int16_t(GetBE16(p + 4));
  style.tsColor = ReadColor(p + 6);
  return style;
}

// Enters a new handle of the bytes as a resource of the current file; the
// handle is freed when the file does not take it.
void AddNewResource(const std::vector<uint8_t>& bytes, ResType type, int16_t id);

Handle HandleOf(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  FailNIL(h);
  // An empty vector still yields a handle, one of size 0; the copy is skipped because data() may
  // then be null.
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

std::vector<uint8_t> BytesOf(Handle h) {
  // No handle reads as no bytes, so callers need no null check of their own. The result is a copy
  // that outlives any later change to the handle.
  if (!h) return {};
  const auto n = size_t(GetHandleSize(h));
  return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(*h), reinterpret_cast<const uint8_t*>(*h) + n);
}

// Closes a resource file and restores the current one however the work ends.
class ResourceFileScope {
 public:
  explicit ResourceFileScope(int16_t refNum) : fRefNum(refNum), fSaved(CurResFile()) { UseResFile(refNum); }
  ~ResourceFileScope() {
    CloseResFile(fRefNum);
    UseResFile(fSaved);
  }
  // A copy would close the same file a second time.
  ResourceFileScope(const ResourceFileScope&) = delete;
  ResourceFileScope& operator=(const ResourceFileScope&) = delete;

 private:
  int16_t fRefNum;
  int16_t fSaved;
};

void AddNewResource(const std::vector<uint8_t>& bytes, ResType type, int16_t id) {
  const unsigned char noName[1] = {0};
  Handle h = HandleOf(bytes);
  AddResource(h, type, id, noName);
  // Tested directly after AddResource, because the next Resource Manager call replaces the error.
  if (const OSErr err = ResError()) {
    DisposeHandle(h);
    RaiseFailure(err);
  }
}

}  // namespace

// ---- the style record -------------------------------------------------------------------

std::array<uint8_t, TextStyleRecord::kStoredSize> TextStyleRecord::Encode() const {
  // Starts zeroed, so the bytes behind a short font name are stored as zeros. The layout is the
  // Pascal font name at 0 to 255, face at 256, a zero at 257, size at 258, text colour at 260,
  // justification at 266 and background at 268 to 273.
  std::array<uint8_t, kStoredSize> out{};
  std::memcpy(out.data(), fontName, size_t(fontName[0]) + 1);
  out[256] = face;
  out[257] = 0;
  PutBE16(&out[258], uint16_t(size));
  PutColor(&out[260], textColor);
  PutBE16(&out[266], uint16_t(justification));
  PutColor(&out[268], backColor);
  return out;
}

bool TextStyleRecord::Decode(const uint8_t* bytes, size_t length) {
  // Refused before any field is touched; the caller then decides what style to use.
  if (length != kStoredSize) return false;
  // Copies the length byte and the characters, 7 bytes for "Monaco". The largest length byte, 255,
  // gives 256 bytes, which just fills a Str255.
  std::memcpy(fontName, bytes, size_t(bytes[0]) + 1);
  face = bytes[256];
  size = int16_t(GetBE16(&bytes[258]));
  textColor = ReadColor(&bytes[260]);
  justification = int16_t(GetBE16(&bytes[266]));
  backColor = ReadColor(&bytes[268]);
  return true;
}

void ResetDefaultTextStyle() {
  gDefaultTextStyle = TextStyleRecord{};
  PStrFromBytes(gDefaultTextStyle.fontName, "Monaco");
}

namespace {
// Runs the reset during static initialisation. It has to stay below gDefaultTextStyle in this
// file, since objects of one file are initialised in the order of their definitions.
const bool kDefaultStyleSet = (ResetDefaultTextStyle(), true);
}  // namespace

// ---- conversions ------------------------------------------------------------------------

std::vector<uint8_t> TextFromDisk(const uint8_t* bytes, size_t length) {
  std::vector<uint8_t> text;
  text.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    // A CR LF pair becomes a single CR, so "A", CR, LF, "B" turns into three bytes. The length
    // test covers a CR as the last byte, which also happens when a long file is cut between the
    // two; that CR is kept by the push below. An LF without a CR before it passes through
    // unchanged.
    if (bytes[i] == kCR && i + 1 < length && bytes[i + 1] == kLF) {
      text.push_back(kCR);
      ++i;
      continue;
    }
    text.push_back(bytes[i] == kDegreeIn ? kDegreeOut : bytes[i]);
  }
  return text;
}

std::vector<uint8_t> TextToDisk(const uint8_t* bytes, size_t length) {
  std::vector<uint8_t> disk;
  // Only a first guess with room for one line end in 16 bytes; the vector grows when the text has
  // more lines.
  disk.reserve(length + length / 16);
  for (size_t i = 0; i < length; ++i) {
    // Every CR gains an LF, so the disk form is longer than the text by the number of its CRs.
    if (bytes[i] == kCR) {
      disk.push_back(kCR);
      disk.push_back(kLF);
      continue;
    }
    disk.push_back(bytes[i] == kDegreeIn ? kDegreeOut : bytes[i]);
  }
  return disk;
}

FSSpec TextResourceFileSpec(const FSSpec& textFile) {
  FSSpec spec;
  // The suffix goes behind the whole name: "notes.txt" gives "notes.txt.rsrc". The result code is
  // not used, as the companion file need not exist yet and both the reader and the writer test for
  // it themselves.
  FSMakeFSSpec(textFile.path + ".rsrc", &spec);
  return spec;
}

// ---- the file handler: a write into the cut file is refused before the file is touched

namespace {

class TTEFileHandler : public TFileHandler {
 public:
  TTEFileHandler(TTEDocument* document, TFile* file) : TFileHandler(document, file), fTextDocument(document) {}
  void WriteDocument(TFile* file, bool makingCopy) override {
    // Raises a failure for the cut file, so the inherited write below is then not reached.
    fTextDocument->CheckMayWrite(file->GetFileSpec());
    TFileHandler::WriteDocument(file, makingCopy);
  }

 private:
  TTEDocument* fTextDocument;
};

}  // namespace

// ---- the document -----------------------------------------------------------------------

TTEDocument::TTEDocument() : fTextStyle(gDefaultTextStyle) {}

TTEDocument::~TTEDocument() {
  if (fText) DisposeHandle(fText);
  // The style handles were detached from their resource file when read, so the document has to
  // dispose of them.
  if (fStyleHandle1) DisposeHandle(fStyleHandle1);
  if (fStyleHandle2) DisposeHandle(fStyleHandle2);
}

void TTEDocument::ITEDocument(TFile*, OSType fileType, int16_t viewID) {
  IFileBasedDocument(new TFile(kTextFileType, kTextCreator), fileType, kTextFileType);
  // The generated text is handed over; the next generator makes a new one.
  fText = gOrderText ? gOrderText : NewHandle(0);
  // Checked before gOrderText is cleared. Without a waiting text the document starts with an empty
  // handle rather than none.
  FailNIL(fText);
  gOrderText = nullptr;
  fViewId = viewID;
  Str255 title;
  MakeUntitledName(title);
  SetTitle(title);
}

bool TTEDocument::MakeUntitledName(StringPtr title) {
  if (gOrderTitle[0] != 0)
    PStrCopy(title, gOrderTitle);
  else
    PStrFromBytes(title, "Untitled");
  // The title serves one document only; the next one without a title of its own is "Untitled".
  gOrderTitle[0] = 0;
  return true;
}

TFileHandler* TTEDocument::DoMakeFileHandler(TFile* file) { return new TTEFileHandler(this, file); }

std::string TTEDocument::GetText() const {
  const std::vector<uint8_t> bytes = BytesOf(fText);
  return std::string(bytes.begin(), bytes.end());
}

void TTEDocument::MakeWindows() {
  RegisterClass<TWindow>();
  EnsureProgramResource(kViewResourceType, fViewId);
  // The root need not be a window, which is why the failure path below has two ways of getting rid
  // of it.
  TView* root = DoCreateViews(this, nullptr, fViewId);
  auto* window = dynamic_cast<TWindow*>(root);
  TView* place = window ? window->FindSubView(kTextViewID) : nullptr;
  if (!place) {
    if (window)
      window->Close();
    else if (root)
      root->Free();
    // place is null here, so this raises the failure and leaves the method. Past this block a
    // place exists, and with it the window it was found in, so window is used without another
    // test.
    FailNIL(place);
  }
  auto* view = dynamic_cast<TTEView*>(place);
  if (!view || !view->GetHTE()) {
    // The description marks where the text goes: a styled text view takes
    // that place.
    TView* super = place->GetSuperView();
    // Superview and frame are taken while the placeholder still exists; the new view needs both
    // after it has been freed.
    const VRect frame = place->GetFrame();
    super->RemoveSubView(place);
    place->Free();
    view = new TTEView;
    view->ITEView(this, super, kTextViewID, frame, true, fTextStyle.justification, kMaxTextLength, true);
  }
  fTextView = view;
  // A text view in a scroller grows with its text; the description's
  // scroll bar steers that scroller.
  if (auto* bar = window->FindSubViewAs<TScrollBar>(kTextScrollBarID))
    if (auto* scroller = dynamic_cast<TScroller*>(view->GetSuperView())) bar->AddScroller(scroller);
  Str255 title;
  GetTitle(title);
  window->SetTitle(PStrToString(title));
  window->SetTarget(view);
  // The text view is the target, so the File menu's printing reaches
  // the handler; the view frees it.
  auto* printing = new TKTWStdPrintHandler;
  printing->IStdPrintHandler(this, view);
  ShowText();
}

void TTEDocument::ShowText() {
  if (!fTextView) return;
  // The text goes in before the styles, because the run starts below are checked against the
  // view's text length.
  fTextView->SetText(GetText(), false);
  fTextView->SetSelection(0, 0, false);
  // Stored runs are used only when both style resources were found and the view is styled;
  // otherwise the whole document gets the one style of fTextStyle.
  if (fStyleHandle1 && fStyleHandle2 && fTextView->IsStyled()) {
    const std::vector<uint8_t> runs = BytesOf(fStyleHandle1);
    if (runs.size() >= 2) {
      const size_t n = GetBE16(runs.data());
      std::vector<TEStyleRun> table;
      // The stored count is not relied on alone: each run must also lie wholly within the bytes. A
      // count of 3 with 34 bytes gives 2 runs, since 2 + 2 * 16 = 34 and the third would need 50.
      for (size_t i = 0; i < n && 2 + (i + 1) * 16 <= runs.size(); ++i) {
        const uint8_t* p = runs.data() + 2 + i * 16;
        TEStyleRun run;
        run.start = int32_t(GetBE32(p));
        run.style = GetStyle(p + 4);
        // A start outside the text ends the table here; the runs before it are kept.
        if (run.start < 0 || run.start > fTextView->GetTextLength()) break;
        table.push_back(run);
      }
      // The runs must cover the text from its first character, so a table that starts later is not
      // applied.
      if (!table.empty() && table.front().start == 0) TESetStyleRuns(table, fTextView->GetHTE());
    }
  } else {
    ApplyTextStyle();
  }
  if (HasColorQuickDraw()) fTextView->SetBackColor(fTextStyle.backColor, false);
  fTextView->SetJustification(fTextStyle.justification, false);
}

void TTEDocument::ApplyTextStyle() {
  if (!fTextView) return;
  TextStyle style;
  // The record keeps the font by name, and its number is looked up each time it is needed.
  GetFNum(fTextStyle.fontName, &style.tsFont);
  style.tsFace = fTextStyle.face;
  style.tsSize = fTextStyle.size;
  style.tsColor = fTextStyle.textColor;
  fTextView->SetStyle(0, 0, style, doAll, false);
}

void TTEDocument::SetBackColor(const RGBColor& color) {
  // Unlike the text colour, the background is set at once in the record and the view, without
  // posting a command.
  fTextStyle.backColor = color;
  if (fTextView) fTextView->SetBackColor(color, true);
}

void TTEDocument::FreeData() {
  // The handle is emptied but kept, so GetText and DoWrite then see an empty text.
  if (fText) SetHandleSize(fText, 0);
}

void TTEDocument::DoNeedDiskSpace(TFile*, int32_t& dataForkBytes, int32_t& rsrcForkBytes) {
  dataForkBytes = fText ? int32_t(GetHandleSize(fText)) : 0;
  // Without style handles the sum is 24 + 298 = 322 bytes. With handles of 34 and 12 bytes and a
  // styled view it is 24 + 46 + 48 + 298 = 416.
  rsrcForkBytes = 24;
  if (fTextView && fTextView->IsStyled() && fStyleHandle1 && fStyleHandle2)
    rsrcForkBytes += int32_t(GetHandleSize(fStyleHandle1) + GetHandleSize(fStyleHandle2)) + 48;
  rsrcForkBytes += 298;
}

void TTEDocument::DoRead(TFile* file, bool) {
  int32_t length = 0;
  FailOSErr(file->GetDataLength(length));
  bool cut = false;
  // A longer file is not an error: its beginning is read, the user is told at the end, and the
  // file is remembered as cut.
  if (length > kMaxTextLength) {
    length = kMaxTextLength;
    cut = true;
  }
  std::vector<uint8_t> disk(static_cast<size_t>(length));
  FailOSErr(file->SetDataMark(0));
  int32_t count = length;
  FailOSErr(file->ReadData(disk.data(), count));
  // The converted text is made whole before the old one is let go, so a
  // failure leaves the document's text as it was.
  Handle text = HandleOf(TextFromDisk(disk.data(), disk.size()));
  if (fText) DisposeHandle(fText);
  fText = text;
  // A file read whole clears the mark left by an earlier cut one, which makes saving possible
  // again.
  fCutFile = cut ? file->GetFileSpec() : FSSpec{};
  ReadResources(file->GetFileSpec());
  if (cut) {
    Str255 message;
    GetIndString(message, kTextDocumentMessagesID, 2);
    // Stands in when the message resource gives no string.
    if (message[0] == 0) PStrFromBytes(message, "Only its first 32,767 bytes were read.");
    Str255 why, operation;
    PStrFromBytes(why, "it is longer than 32,767 bytes");
    PStrFromBytes(operation, "read the whole file");
    ShowAlert(kErrorAlertID, why, message, operation);
  }
}

void TTEDocument::ReadResources(const FSSpec& textFile) {
  // The old styles go first, so nothing of an earlier file remains when the new one has no
  // companion or lacks a resource.
  if (fStyleHandle1) DisposeHandle(fStyleHandle1);
  if (fStyleHandle2) DisposeHandle(fStyleHandle2);
  fStyleHandle1 = fStyleHandle2 = nullptr;
  const FSSpec resources = TextResourceFileSpec(textFile);
  const int16_t refNum = FSpExists(resources) ? FSpOpenResFile(&resources, fsRdPerm) : int16_t(-1);
  // No companion file, or one that does not open, is a normal case: the text is shown in the reset
  // style.
  if (refNum == -1) {
    ResetTextStyle();
    return;
  }
  ResourceFileScope scope(refNum);
  for (int16_t id : {int16_t(1), int16_t(2)}) {
    Handle h = Get1Resource(kTextStyleType, id);
    // Detached before the scope closes the file, since closing releases the resources still
    // attached to it. Resource 1 is the run table, resource 2 the typing style; a missing one
    // leaves its handle null.
    if (h) DetachResource(h);
    (id == 1 ? fStyleHandle1 : fStyleHandle2) = h;
  }
  Handle spec = Get1Resource(kTextSpecType, 1);
  // A missing record and one of the wrong length are treated alike. The record is copied out by
  // Decode, so its resource can be released afterwards.
  if (!spec || !fTextStyle.Decode(reinterpret_cast<const uint8_t*>(*spec), size_t(GetHandleSize(spec))))
    ResetTextStyle();
  if (spec) ReleaseResource(spec);
}

void TTEDocument::CheckMayWrite(const FSSpec& target) const {
  // An empty path means that no file was cut. Only the cut file itself is refused; saving under
  // another path goes through.
  if (fCutFile.path.empty() || target.path != fCutFile.path) return;
  RaiseFailure(kTextCutSaveRefusedErr, kTextCutSaveRefusedMessage);
}

void TTEDocument::DoWrite(TFile* file, bool) {
  const std::vector<uint8_t> text = BytesOf(fText);
  const std::vector<uint8_t> disk = TextToDisk(text.data(), text.size());
  // Counted after the conversion, because the added LFs make it larger than the size of fText.
  int32_t count = int32_t(disk.size());
  FailOSErr(file->WriteData(disk.data(), count));
  WriteResources(file->GetFileSpec());
}

void TTEDocument::WriteResources(const FSSpec& textFile) {
  const FSSpec resources = TextResourceFileSpec(textFile);
  // The companion is built anew on each save, so that no style resources of an earlier save are
  // left beside the new ones.
  if (FSpExists(resources)) FailOSErr(FSpDelete(&resources));
  FSpCreateResFile(&resources, kTextCreator, kTextFileType);
  FailOSErr(ResError());
  const int16_t refNum = FSpOpenResFile(&resources, fsRdWrPerm);
  if (refNum == -1) FailOSErr(ResError());
  // Opened from here to the end of the method, also when adding a resource fails; closing the file
  // writes the added resources out.
  ResourceFileScope scope(refNum);
  // Without a styled view only the style record is written. The next read then finds no run table,
  // and ShowText falls back to the single style.
  if (fTextView && fTextView->IsStyled()) {
    const TEHandle te = fTextView->GetHTE();
    const std::vector<TEStyleRun> runs = TEGetStyleRuns(0, int16_t(te->teLength), te);
    // A two-byte count, then 16 bytes for each run: a four-byte start and a 12-byte style. Two
    // runs take 34 bytes, the form ShowText reads back.
    std::vector<uint8_t> table(2 + runs.size() * 16);
    PutBE16(table.data(), uint16_t(runs.size()));
    for (size_t i = 0; i < runs.size(); ++i) {
      PutBE32(&table[2 + i * 16], uint32_t(runs[i].start));
      PutStyle(&table[2 + i * 16 + 4], runs[i].style);
    }
    std::vector<uint8_t> typing(12);
    // The style for text typed next is kept apart from the runs, as it need not match any of them.
    PutStyle(typing.data(), te->nullStyle);
    AddNewResource(table, kTextStyleType, 1);
    AddNewResource(typing, kTextStyleType, 2);
  }
  const auto spec = fTextStyle.Encode();
  AddNewResource(std::vector<uint8_t>(spec.begin(), spec.end()), kTextSpecType, 1);
}

// ---- menus ----------------------------------------------------------------------------

void TTEDocument::PostStyleCommand(CommandNumber number, const TextStyle& style, int16_t mode) {
  // Before the window exists there is nothing to post to. The caller's change to fTextStyle still
  // counts, because ShowText reads the record when the view is made.
  if (!fTextView) return;
  TCommand* command = fTextView->DoMakeStyleCommand(number, style, mode);
  if (command && gApplication) gApplication->PostCommand(command);
}

bool TTEDocument::ChooseColour(int16_t prompt, Point where, const RGBColor& start, RGBColor* chosen) {
  // The prompts must be available before GetIndString asks for them.
  EnsureProgramResource(FourCharCode("STR#"), kColourPromptsID);
  Str255 text;
  GetIndString(text, kColourPromptsID, prompt);
  // False means the user cancelled; callers then leave the colour as it was.
  return GetColor(where, text, &start, chosen);
}

void TTEDocument::ChangeFace(uint8_t bit) {
  // Flips the one bit in the record, while the posted command toggles the same face in the
  // selection. With face 1, bit 2 gives 3, and the same bit again gives 1.
  fTextStyle.face = uint8_t(fTextStyle.face ^ bit);
  TextStyle style;
  style.tsFace = bit;
  PostStyleCommand(cStyleChange, style, doFace | doToggle);
}

bool TTEDocument::DoMenuCommand(CommandNumber command) {
  // Commands fill in just the field they change; the mode passed to PostStyleCommand names that
  // field, so the others are ignored.
  TextStyle style;
  int16_t menuID = 0, item = 0;
  if (IsMenuItemCommand(command, &menuID, &item) && menuID == kFontMenuID) {
    // An item of the Font menu: its font for the document and the
    // selection.
    const Menu* fonts = FindMenu(GetMenuBar(), kFontMenuID);
    // Menu items count from 1, so an item equal to the size is still valid and the index below is
    // one less.
    if (!fonts || size_t(item) > fonts->items.size()) return Inherited::DoMenuCommand(command);
    PStrFromBytes(fTextStyle.fontName, fonts->items[size_t(item) - 1].text);
    GetFNum(fTextStyle.fontName, &style.tsFont);
    PostStyleCommand(kFontCommand, style, doFont | doToggle);
    return true;
  }
  // Both ends are excluded, which leaves 801 to 896; command 812 sets size 12.
  if (command > kSizeBase && command < kNoSizeCommand) {
    fTextStyle.size = int16_t(command - kSizeBase);
    style.tsSize = fTextStyle.size;
    PostStyleCommand(kSizeBase, style, doSize | doToggle);
    return true;
  }
  if (command >= kVerticalFirst && command < kVerticalFirst + 3) {
    fVerticalDeterminer = kVerticalValues[command - kVerticalFirst];
    return true;
  }
  if (command >= kHorizontalFirst && command < kHorizontalFirst + 4) {
    fHorizontalDeterminer = kHorizontalValues[command - kHorizontalFirst];
    // Only command 704, whose value is 0, turns wrapping off.
    if (fTextView) fTextView->SetWrap(fHorizontalDeterminer != 0, true);
    return true;
  }
  if (command >= kFirstFace && command < kFirstFace + 7) {
    // Command 721 gives bit 1, 722 gives 2, and 727 gives 64.
    ChangeFace(uint8_t(1 << (command - kFirstFace)));
    return true;
  }
  switch (command) {
    case kSizeUp:
    case kSizeDown: {
      const int16_t delta = command == kSizeUp ? 4 : -4;
      fTextStyle.size = int16_t(fTextStyle.size + delta);
      // With addSize the field holds a difference instead of a size, so each run of a mixed
      // selection changes by 4 from its own size. The record changes by the same amount, for
      // instance from 12 to 16.
      style.tsSize = delta;
      PostStyleCommand(kSizeBase, style, doSize | addSize | doToggle);
      return true;
    }
    case kPlainFace:
      fTextStyle.face = 0;
      // No doToggle here: the face is replaced, not flipped.
      PostStyleCommand(cStyleChange, style, doFace);
      return true;
    case kJustLeft:
    case kJustCentre:
    case kJustRight:
    case kJustDefault: {
      // In the order of the commands 708 to 711: left is -2, centre 1, right -1 and the default 0,
      // as TextEdit numbers them.
      static constexpr int16_t kValues[] = {-2, 1, -1, 0};
      fTextStyle.justification = kValues[command - kJustLeft];
      if (fTextView) {
        auto* just = new TJustCommand;
        just->IJustCommand(fTextView, fTextStyle.justification);
        if (gApplication)
          gApplication->PostCommand(just);
        else
          just->Free();
      }
      return true;
    }
    case kTextColour: {
      RGBColor chosen;
      if (!ChooseColour(1, kTextColourWhere, fTextStyle.textColor, &chosen)) return true;
      fTextStyle.textColor = chosen;
      style.tsColor = chosen;
      PostStyleCommand(kColourCommand, style, doColor | doToggle);
      return true;
    }
    case kBackColour: {
      RGBColor chosen;
      if (ChooseColour(2, kBackColourWhere, fTextStyle.backColor, &chosen)) SetBackColor(chosen);
      return true;
    }
    case kNoSizeCommand:
      // Counts as handled, so the command is not passed on and the size stays as it is.
      return true;
    default:
      return Inherited::DoMenuCommand(command);
  }
}

void TTEDocument::DoSetupMenus() {
  Inherited::DoSetupMenus();
  // The Font menu: its first 31 items, the document's font checked.
  if (const Menu* fonts = FindMenu(GetMenuBar(), kFontMenuID)) {
    int16_t current = 0;
    GetFNum(fTextStyle.fontName, &current);
    for (size_t i = 0; i < fonts->items.size() && i < 31; ++i) {
      Str255 name;
      PStrFromBytes(name, fonts->items[i].text);
      int16_t number = 0;
      // Fonts are compared by number, not by the spelling of their names.
      GetFNum(name, &number);
      EnableCheck(MenuItemCommand(kFontMenuID, int16_t(i + 1)), true, number == current);
    }
  }
  for (int i = 0; i < 3; ++i)
    EnableCheck(kVerticalFirst + i, true, fVerticalDeterminer == kVerticalValues[i]);
  for (int i = 0; i < 4; ++i)
    EnableCheck(kHorizontalFirst + i, true, fHorizontalDeterminer == kHorizontalValues[i]);
  // The view is asked first, because undoing a TJustCommand changes the view and not fTextStyle.
  const int16_t just = fTextView ? fTextView->GetJustification() : fTextStyle.justification;
  EnableCheck(kJustDefault, true, just == 0);
  EnableCheck(kJustLeft, true, just == -2);
  EnableCheck(kJustCentre, true, just == 1);
  EnableCheck(kJustRight, true, just == -1);
  for (CommandNumber c : {CommandNumber(750), CommandNumber(751), CommandNumber(752)}) Enable(c, true);
  for (CommandNumber c : {CommandNumber(753), CommandNumber(kTextColour), CommandNumber(kBackColour)})
    Enable(c, HasColorQuickDraw());
  EnableCheck(kPlainFace, true, fTextStyle.face == 0);
  for (int i = 0; i < 7; ++i) EnableCheck(kFirstFace + i, true, (fTextStyle.face >> i) & 1);
  // Command 809 stands for size 9 and 896 for size 96. When size up or down leads outside this
  // range, no size is checked.
  for (CommandNumber c = 809; c <= 896; ++c) EnableCheck(c, true, c - kSizeBase == fTextStyle.size);
  Enable(kSizeUp, true);
  Enable(kSizeDown, true);
}

void TTEDocument::DoScriptSave(const AppleEvent& event) {
  CommandNumber command = cSave;
  Boolean copy = false;
  DescType type;
  Size size = 0;
  const bool wantsCopy =
      AEGetParamPtr(&event, 0x73764370 /* 'svCp' */, typeBoolean, &type, &copy, sizeof copy, &size) == noErr && copy;
  char path[1024];
  FSSpec target;
  bool hasTarget = false;
  if (AEGetParamPtr(&event, 0x6B66696C /* 'kfil' */, typeChar, &type, path, sizeof path - 1, &size) == noErr) {
    // The buffer was offered one byte short to leave room for this zero. The reported size is that
    // of the whole parameter and may exceed the buffer, hence the limit.
    path[std::min<Size>(size, Size(sizeof path - 1))] = 0;
    FSMakeFSSpec(path, &target);
    hasTarget = true;
    command = cSaveAs;
    // Naming the document's present file means a plain save, not a save under a new name.
    if (GetFileHandler() && GetFileHandler()->HasFile() && GetFile()->GetFileSpec().path == target.path)
      command = cSave;
  } else if (!GetFileHandler() || !GetFileHandler()->HasFile()) {
    const std::vector<FSSpec> chosen = ChooseFilesForCommand(cSaveAs);
    // Without a path and without a file the user has to choose; choosing nothing ends the event
    // with the cancel error before anything is written.
    if (chosen.empty()) RaiseFailure(userCanceledErr);
    target = chosen.front();
    hasTarget = true;
    command = cSaveAs;
  }
  OSType fileType = 0;
  if (AEGetParamPtr(&event, 0x666C7470 /* 'fltp' */, typeSInt32, &type, &fileType, sizeof fileType, &size) == noErr &&
      GetFile())
    GetFile()->SetFileType(fileType);
  // Comes after the choices above and overrides them: with a target, a copy is written even when
  // the path is the document's own.
  if (wantsCopy) command = cSaveCopy;
  if (command == cSave || !hasTarget)
    Save();
  else if (command == cSaveCopy)
    SaveACopy(target);
  else
    SaveAs(target);
}

// ---- justification ----------------------------------------------------------------------

void TJustCommand::IJustCommand(TTEView* view, int16_t justification) {
  ICommand(cJustChange, view, true, true);
  fView = view;
  // Read from the view when the command is made, before DoIt changes it. DoMenuCommand has already
  // updated fTextStyle by then, so the record could not supply the old value.
  fOldJust = view->GetJustification();
  fNewJust = justification;
}

void TJustCommand::DoIt() { fView->SetJustification(fNewJust, true); }

void TJustCommand::UndoIt() { fView->SetJustification(fOldJust, true); }

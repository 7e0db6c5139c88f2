// TTEDocument: a text shown in a styled text window and saved as a plain
// text file. Other parts hand it a generated text (gOrderText, with a title
// in gOrderTitle) and post command 10014; a text file can be opened and
// saved as well.
//
// On disk the data is a text file with CR LF line ends; in memory lines end
// with CR. Reading and writing both turn the byte 0xA1 into 0xB0 (no
// conversion goes the other way). A text holds at most 32,767 bytes: a
// longer file is read up to that limit with an alert, and the document then
// refuses to be saved over that file (saving would cut it); saving it under
// another name works.
//
// The document's display settings and the text view's styles travel in the
// file's resources. Linux files have no resource fork: they are kept in a
// resource file beside the text file, named after it with ".rsrc" added
// ("order.txt" -> "order.txt.rsrc"), in the resource-file layout of
// platform/toolbox/Resources.h:
//   'SPEC' 1  the text-style record below, 274 bytes
//   'STYL' 1  the text view's style runs, 'STYL' 2 the style of the next
//             typed character (both written only for a styled text view)
//
// Text-style record, 274 bytes, big-endian:
//     0 256  font name (length byte, then up to 255 characters, the rest 0)
//   256   1  face bits: 1 bold, 2 italic, 4 underline, 8 outline, 16 shadow,
//            32 condense, 64 extend
//   257   1  not used (0)
//   258   2  size in points (signed)
//   260   6  text colour: red, green, blue (0 .. 65535 each)
//   266   2  justification: 0 default, 1 centre, -1 right, -2 left
//   268   6  background colour: red, green, blue
//
// 'STYL' 1: 2 bytes run count n, then n runs of 16 bytes: 4 start offset,
// 2 font number, 1 face, 1 not used, 2 size, 6 colour. 'STYL' 2: one run
// body (the 12 bytes after the start offset).
#pragma once

#include "platform/classlib/Scripting.h"
#include "platform/classlib/TCommand.h"
#include "platform/classlib/TDocument.h"
#include "platform/managers/TextEdit.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TTEView;

// The generated text the next text document takes over (a handle, not
// freed by the document's maker), and its title (used once).
extern Handle gOrderText;

// The longest text a document holds.
constexpr int32_t kMaxTextLength = 32767;
// Error of a save over a file whose text was cut when it was read.
constexpr OSErr kTextCutSaveRefusedErr = -61;  // wrPermErr
// Message list of the text document: item 1 why such a save is refused,
// item 2 the alert text of a file that was cut.
constexpr int16_t kTextDocumentMessagesID = 1013;
constexpr int32_t kTextCutSaveRefusedMessage = (int32_t(kTextDocumentMessagesID) << 16) | 1;
constexpr int32_t kTextCutReadMessage = (int32_t(kTextDocumentMessagesID) << 16) | 2;

// Resource types of the display settings.
// The Font menu: its items are the fonts, filled in by the program.
constexpr int16_t kFontMenuID = 10;
constexpr ResType kTextSpecType = 0x53504543;   // 'SPEC'
constexpr ResType kTextStyleType = 0x5354594C;  // 'STYL'

struct TextStyleRecord {
  Str255 fontName = {0};
  uint8_t face = 0;
  int16_t size = 12;
  RGBColor textColor = {0, 0, 0};
  int16_t justification = 0;
  RGBColor backColor = {0xFFFF, 0xFFFF, 0xFFFF};

  static constexpr size_t kStoredSize = 274;
  std::array<uint8_t, kStoredSize> Encode() const;
  // False (and the record unchanged) when the bytes are not 274 long.
  bool Decode(const uint8_t* bytes, size_t length);
};

// Monaco 12, plain, black on white, default justification (set again at
// start-up).
extern TextStyleRecord gDefaultTextStyle;
void ResetDefaultTextStyle();

// Line ends and the degree sign.
// Every CR LF becomes CR; every 0xA1 becomes 0xB0.
std::vector<uint8_t> TextFromDisk(const uint8_t* bytes, size_t length);
// Every CR becomes CR LF; every 0xA1 becomes 0xB0.
std::vector<uint8_t> TextToDisk(const uint8_t* bytes, size_t length);

// The resource file that holds a text file's resources.
FSSpec TextResourceFileSpec(const FSSpec& textFile);

class TTEDocument : public TFileBasedDocument {
  CL_DECLARE_CLASS(TTEDocument, TFileBasedDocument)

 public:
  static constexpr int16_t kPlainViewID = 1002;
  static constexpr int16_t kGeneratedViewID = 1004;
  static constexpr IDType kTextViewID = 0x54455657;       // 'TEVW'
  static constexpr IDType kTextScrollBarID = 0x56424152;  // 'VBAR'

  TTEDocument();
  ~TTEDocument() override;

  // Makes its own file object (type 'TEXT', creator 'ttxt'); `fText` takes
  // over gOrderText (an empty text without one).
  void ITEDocument(TFile* file, OSType fileType, int16_t viewID);

  DescType GetObjectClass() const override { return 0x646F6375; }  // 'docu'

  // gOrderTitle when it is not empty, else "Untitled"; gOrderTitle is
  // emptied either way.
  bool MakeUntitledName(StringPtr title) override;

  void MakeWindows() override;
  // The text view shows fText with the styles (or fTextStyle), the
  // background colour and the justification.
  void ShowText();
  void ApplyTextStyle();
  void SetBackColor(const RGBColor& color);

  void FreeData();
  void DoNeedDiskSpace(TFile* file, int32_t& dataForkBytes, int32_t& rsrcForkBytes) override;
  void DoRead(TFile* file, bool forPrinting) override;
  void DoWrite(TFile* file, bool makingCopy) override;
  TFileHandler* DoMakeFileHandler(TFile* file) override;

  bool DoMenuCommand(CommandNumber command) override;
  void DoSetupMenus() override;
  // The answer to a save event: 'svCp' (a copy), 'kfil' (the file, as its
  // path text), 'fltp' (the new file's type). Without 'kfil' a document
  // with a file saves to it; one without asks the user for a file through
  // the application's file chooser (command 32), nothing when cancelled.
  void DoScriptSave(const AppleEvent& event);

  // The text as it stands (CR line ends).
  std::string GetText() const;
  Handle GetTextHandle() const { return fText; }
  const TextStyleRecord& GetTextStyle() const { return fTextStyle; }
  TextStyleRecord& GetTextStyle() { return fTextStyle; }
  void ResetTextStyle() { fTextStyle = gDefaultTextStyle; }
  TTEView* GetTextView() const { return fTextView; }
  int16_t GetViewID() const { return fViewId; }
  // The file whose text was cut when read (a save over it is refused);
  // empty path when none.
  const FSSpec& GetCutFile() const { return fCutFile; }
  // Refuses a write into the cut file (kTextCutSaveRefusedErr).
  void CheckMayWrite(const FSSpec& target) const;

 private:
  void ReadResources(const FSSpec& textFile);
  void WriteResources(const FSSpec& textFile);
  void ChangeFace(uint8_t bit);
  // The colour picker with prompt `prompt` of the prompts' list; false
  // when cancelled.
  bool ChooseColour(int16_t prompt, Point where, const RGBColor& start, RGBColor* chosen);
  void PostStyleCommand(CommandNumber number, const TextStyle& style, int16_t mode);

 public:
  // Size determiners of the text view (commands 701 to 707).
  int16_t fVerticalDeterminer = 0;
  int16_t fHorizontalDeterminer = 0;

 private:

  Handle fText = nullptr;
  Handle fStyleHandle1 = nullptr;
  Handle fStyleHandle2 = nullptr;
  TTEView* fTextView = nullptr;
  TextStyleRecord fTextStyle;
  int16_t fViewId = kPlainViewID;
  FSSpec fCutFile;
  // The disk form prepared before the file is emptied for writing.
  std::vector<uint8_t> fPreparedDiskText;
};

// Justification of the text view (command 730), undoable.
class TJustCommand : public TCommand {
  CL_DECLARE_CLASS(TJustCommand, TCommand)

 public:
  TJustCommand() = default;
  void IJustCommand(TTEView* view, int16_t justification);
  void DoIt() override;
  void UndoIt() override;
  int16_t GetOldJustification() const { return fOldJust; }
  int16_t GetNewJustification() const { return fNewJust; }

 private:
  TTEView* fView = nullptr;
  int16_t fOldJust = 0;
  int16_t fNewJust = 0;
};

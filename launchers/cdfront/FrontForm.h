// The installation CD's front window as a model: the form `Form1` with its
// picture and four buttons, their captions, places and colours, and what
// each button does. The drawn window shows this model and hands its clicks
// to Click().
//
// Everything it opens is named relative to the current folder (the CD's
// root): ./InstallationReadme.txt, ./About Ampliscribe.txt and the setup
// program ./AmpliScribe/setup. Texts open in the text opener: the program
// named by the environment variable AMPLISCRIBE_TEXT_OPENER, else xdg-open,
// started with the text's path as its one argument.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cdfront {

inline constexpr int32_t kTwipsPerPixel = 15;

inline constexpr char kTextOpenerVariable[] = "AMPLISCRIBE_TEXT_OPENER";
inline constexpr char kDefaultTextOpener[] = "xdg-open";
inline constexpr char kReadmePath[] = "./InstallationReadme.txt";
inline constexpr char kAboutPath[] = "./About Ampliscribe.txt";
inline constexpr char kSetupPath[] = "./AmpliScribe/setup";

struct Rect {
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// A colour setting: the object's default, a system colour, or RGB.
struct Colour {
  enum class Kind { kDefault, kButtonShadow, kRGB } kind = Kind::kDefault;
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Colour&) const = default;
};

// The colour a setting stands for, 8 bits a channel: a button's default face
// is the system's button face (192, 192, 192), the button-shadow colour the
// system's (128, 128, 128).
struct RGB8 {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const RGB8&) const = default;
};
RGB8 ButtonFace(const Colour& back);

// The form's own icon (any icon serves): 32 x 32 pixels, 0xAARRGGBB, row by
// row from the top.
inline constexpr int32_t kIconSize = 32;
std::vector<uint32_t> FormIcon();

enum class ObjectKind { kForm, kCommandButton, kImage };

struct FormObject {
  std::string name;
  ObjectKind kind = ObjectKind::kCommandButton;
  std::string caption;  // UTF-8
  Rect twips;           // place and size in twips
  Colour backColour;
  Colour maskColour;
  bool graphicalStyle = false;     // a button drawn with its colours and picture
  bool backgroundPicture = false;  // shows the form's background picture

  // Place and size in pixels (twips / 15).
  Rect Pixels() const;
};

class Form1 {
 public:
  // The form as designed: design-time captions, the form first, then the
  // four buttons from top to bottom, then the picture.
  Form1();

  // Window settings of the form itself.
  bool fixedSingleBorder = true;
  bool maxButton = false;
  bool minButton = false;
  bool startAtSystemDefault = true;
  bool ownIcon = true;

  const std::vector<FormObject>& Objects() const { return fObjects; }
  // The object of this name; throws std::out_of_range for an unknown name.
  const FormObject& Object(std::string_view name) const;

  // The Load event: sets the final captions with the registered sign.
  void Load();
  // A click on the button of this name; unknown names do nothing.
  void Click(std::string_view button);
  // False once the Exit button has closed the form.
  bool IsOpen() const { return fOpen; }

 private:
  FormObject& Mutable(std::string_view name);

  std::vector<FormObject> fObjects;
  bool fOpen = true;
};

// The text opener's program name: AMPLISCRIBE_TEXT_OPENER when set and not
// empty, else xdg-open.
std::string TextOpener();

// Opens a text in the text opener, detached, with the path as its one
// argument. The result is not looked at: a missing text or opener leaves
// the form as it was.
void DisplayTxt(const std::string& path);

// Starts the program at the path directly, detached (never through the text
// opener, which would open the program as a file). The result is not looked
// at.
void RunSetup(const std::string& path);

}  // namespace cdfront

/*
 * Builds the form's object list once, in twips, and turns button names into actions. The
 * constructor fills the list, Load() then replaces two captions, and Click() starts a detached
 * program or clears the open flag that IsOpen() reports. Object names tie these steps together, so
 * renaming an object means changing Load() and Click() as well. ButtonFace() and FormIcon() only
 * compute colours and pixels and share no state with the form.
 */
#include "launchers/cdfront/FrontForm.h"

#include "platform/win32/Spawn.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace cdfront {

namespace {

// The registered sign, U+00AE, in UTF-8.
constexpr char kRegistered[] = "\xC2\xAE";

// The buttons form one column and differ in place only by `top`: 5760, 2295 and 375 twips give
// left 384, width 153 and height 25 pixels.
FormObject Button(const char* name, const char* caption, int32_t top) {
  FormObject button;
  button.name = name;
  button.kind = ObjectKind::kCommandButton;
  button.caption = caption;
  button.twips = {5760, top, 2295, 375};
  return button;
}

}  // namespace

RGB8 ButtonFace(const Colour& back) {
  switch (back.kind) {
    case Colour::Kind::kDefault: return {192, 192, 192};
    case Colour::Kind::kButtonShadow: return {128, 128, 128};
    case Colour::Kind::kRGB: return {back.red, back.green, back.blue};
  }
  return {192, 192, 192};
}

// Pixels start at 0, fully transparent, so the corners outside the disc stay clear. Disc, rungs
// and strands are painted in that order, each over the one before.
std::vector<uint32_t> FormIcon() {
  // A teal disc with a white rim, and on it a short DNA ladder: two strands
  // crossing twice, rungs coloured by base.
  std::vector<uint32_t> pixels(size_t(kIconSize * kIconSize), 0);
  constexpr double kPi = 3.14159265358979;
  constexpr uint32_t kBases[4] = {0xFF30C030, 0xFF3060F0, 0xFFF0D020, 0xFFE03030};
  // With 32 pixels the centre is 15.5, between two pixels, which keeps the disc symmetric.
  const double centre = (kIconSize - 1) / 2.0;
  auto put = [&](int x, int y, uint32_t argb) {
    if (x >= 0 && x < kIconSize && y >= 0 && y < kIconSize) pixels[size_t(y * kIconSize + x)] = argb;
  };
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const double d = std::hypot(x - centre, y - centre);
      if (d <= 15.5) put(x, y, d >= 14.0 ? 0xFFE8F0F0 : 0xFF106878);
    }
  }
  // A full turn takes 20 rows, and the half-turn phase mirrors the second strand, so the two cross
  // near rows 10 and 20.
  auto strand = [&](int y, double phase) { return int(std::lround(centre + 7 * std::sin(y * 2 * kPi / 20 + phase))); };
  for (int y = 6, n = 0; y <= 25; y += 3, ++n) {
    const int a = strand(y, 0), b = strand(y, kPi);
    // The strands swap sides at each crossing, hence the min and max.
    for (int x = std::min(a, b); x <= std::max(a, b); ++x) put(x, y, kBases[n % 4]);
  }
  for (int y = 4; y <= 27; ++y) {
    for (double phase : {0.0, kPi}) {
      put(strand(y, phase), y, 0xFFFFFFFF);
      put(strand(y, phase) + 1, y, 0xFFFFFFFF);
    }
  }
  return pixels;
}

// Integer division drops any remainder; the designed sizes divide evenly, as 9975 / 15 = 665.
Rect FormObject::Pixels() const {
  return {twips.left / kTwipsPerPixel, twips.top / kTwipsPerPixel, twips.width / kTwipsPerPixel,
          twips.height / kTwipsPerPixel};
}

Form1::Form1() {
  FormObject form;
  form.name = "Form1";
  form.kind = ObjectKind::kForm;
  form.caption = "Ampliscribe";
  form.twips = {45, 435, 9975, 5970};
  form.backgroundPicture = true;
  fObjects.push_back(form);

  FormObject readme = Button("Cmdinstallreadme", "Installation Readme", 2880);
  readme.backColour.kind = Colour::Kind::kButtonShadow;
  fObjects.push_back(readme);

  FormObject setup = Button("CmdRunSetup", "Install Ampliscribe(R)", 3360);
  setup.graphicalStyle = true;
  fObjects.push_back(setup);

  fObjects.push_back(Button("CmdinstallAbout", "About Ampliscribe", 3840));

  FormObject exit = Button("CmdExit", "Exit", 4320);
  exit.backColour = {Colour::Kind::kRGB, 0, 255, 255};     // cyan
  exit.maskColour = {Colour::Kind::kRGB, 255, 128, 128};  // &H008080FF&: blue 80, green 80, red FF
  fObjects.push_back(exit);

  FormObject image;
  image.name = "Image1";
  image.kind = ObjectKind::kImage;
  image.twips = {0, 0, 9975, 6000};
  image.backgroundPicture = true;
  fObjects.push_back(image);
}

const FormObject& Form1::Object(std::string_view name) const {
  for (const FormObject& object : fObjects)
    if (object.name == name) return object;
  throw std::out_of_range("no form object " + std::string(name));
}

// The cast is sound because this member is not const, so neither are the objects in the list.
FormObject& Form1::Mutable(std::string_view name) { return const_cast<FormObject&>(Object(name)); }

void Form1::Load() {
  Mutable("CmdRunSetup").caption = std::string("Install Ampliscribe") + kRegistered;
  Mutable("CmdinstallAbout").caption = std::string("About Ampliscribe") + kRegistered;
}

// Once the form is closed, clicks start nothing. Names must match exactly, including case.
void Form1::Click(std::string_view button) {
  if (!fOpen) return;
  if (button == "Cmdinstallreadme") DisplayTxt(kReadmePath);
  else if (button == "CmdRunSetup") RunSetup(kSetupPath);
  else if (button == "CmdinstallAbout") DisplayTxt(kAboutPath);
  else if (button == "CmdExit") fOpen = false;
}

std::string TextOpener() {
  const char* opener = std::getenv(kTextOpenerVariable);
  return opener && *opener ? opener : kDefaultTextOpener;
}

void DisplayTxt(const std::string& path) {
  // The opener appears twice: as the program to start and as the first entry of its argument list,
  // ahead of the path.
  const std::string opener = TextOpener();
  // As with the desktop shell, whether the opener started is not looked at.
  SpawnDetached({opener, {opener, path}});
}

void RunSetup(const std::string& path) { SpawnDetached({path, {path}}); }

}  // namespace cdfront

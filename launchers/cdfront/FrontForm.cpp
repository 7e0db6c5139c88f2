#include "launchers/cdfront/FrontForm.h"

#include "platform/win32/Spawn.h"

#include <cstdlib>
#include <stdexcept>

namespace cdfront {

namespace {

// The registered sign, U+00AE, in UTF-8.
constexpr char kRegistered[] = "\xC2\xAE";

FormObject Button(const char* name, const char* caption, int32_t top) {
  FormObject button;
  button.name = name;
  button.kind = ObjectKind::kCommandButton;
  button.caption = caption;
  button.twips = {5760, top, 2295, 375};
  return button;
}

}  // namespace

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

FormObject& Form1::Mutable(std::string_view name) { return const_cast<FormObject&>(Object(name)); }

void Form1::Load() {
  Mutable("CmdRunSetup").caption = std::string("Install Ampliscribe") + kRegistered;
  Mutable("CmdinstallAbout").caption = std::string("About Ampliscribe") + kRegistered;
}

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
  const std::string opener = TextOpener();
  // As with the desktop shell, whether the opener started is not looked at.
  SpawnDetached({opener, {opener, path}});
}

void RunSetup(const std::string& path) { SpawnDetached({path, {path}}); }

}  // namespace cdfront

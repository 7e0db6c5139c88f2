#include "launchers/cdfront/FrontWindow.h"

#include "platform/display/Display.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/TextUtils.h"

#include <cmath>
#include <stdexcept>

namespace cdfront {

namespace {

// Sets the current port for a scope and puts the caller's back.
class PortScope {
 public:
  explicit PortScope(GrafPtr port) {
    GetPort(&fSaved);
    SetPort(port);
  }
  ~PortScope() { SetPort(fSaved); }
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

 private:
  GrafPtr fSaved = nullptr;
};

RGBColor Mix(RGBColor a, RGBColor b, int32_t step, int32_t steps) {
  auto channel = [&](uint16_t x, uint16_t y) { return uint16_t(x + (int32_t(y) - int32_t(x)) * step / steps); };
  return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue)};
}

void DrawTextAt(int16_t h, int16_t v, std::string_view macRoman) {
  Str255 text;
  PStrFromBytes(text, macRoman);
  MoveTo(h, v);
  DrawString(text);
}

::Rect QDRect(const cdfront::Rect& r) {
  return {int16_t(r.top), int16_t(r.left), int16_t(r.top + r.height), int16_t(r.left + r.width)};
}

}  // namespace

void DrawBackgroundPicture(int16_t width, int16_t height) {
  PenNormal();
  // The wash, one line a row.
  constexpr RGBColor kTop{0x1000, 0x2000, 0x5000}, kBottom{0x0000, 0x7000, 0x7800};
  for (int16_t y = 0; y < height; ++y) {
    const RGBColor c = Mix(kTop, kBottom, y, std::max<int16_t>(height - 1, 1));
    RGBForeColor(&c);
    MoveTo(0, y);
    LineTo(int16_t(width - 1), y);
  }
  // The ladder: rungs coloured by base, then the two strands over them.
  constexpr double kPi = 3.14159265358979;
  const int16_t centre = int16_t(width / 6), amplitude = int16_t(width / 14);
  auto strand = [&](int16_t y, double phase) {
    return int16_t(centre + std::lround(amplitude * std::sin(y * 2 * kPi / 120.0 + phase)));
  };
  constexpr RGBColor kBases[4] = {{0x3000, 0xC000, 0x3000},   // A
                                  {0x3000, 0x6000, 0xF000},   // C
                                  {0xF000, 0xD000, 0x2000},   // G
                                  {0xE000, 0x3000, 0x3000}};  // T
  constexpr char kSequence[] = "ACGTTGCAGGATCCATGCAATTGC";
  PenSize(2, 2);
  for (int16_t y = 16, n = 0; y < height - 16; y += 12, ++n) {
    RGBForeColor(&kBases[std::string_view("ACGT").find(kSequence[n % (sizeof kSequence - 1)])]);
    MoveTo(strand(y, 0), y);
    LineTo(strand(y, kPi), y);
  }
  PenSize(3, 3);
  constexpr RGBColor kStrand{0xE000, 0xE800, 0xF000};
  RGBForeColor(&kStrand);
  for (double phase : {0.0, kPi}) {
    MoveTo(strand(8, phase), 8);
    for (int16_t y = 10; y < height - 8; y += 2) LineTo(strand(y, phase), y);
  }
  PenNormal();
  // The product's name (Mac Roman: 0xA8 is the registered sign) and the
  // CD's line.
  constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF}, kPale{0xC000, 0xE000, 0xE800};
  TextFont(systemFont);
  TextFace(bold);
  TextSize(24);
  RGBForeColor(&kWhite);
  DrawTextAt(int16_t(width * 2 / 5), int16_t(height / 5), "Ampliscribe\xA8");
  TextSize(12);
  TextFace(normal);
  RGBForeColor(&kPale);
  DrawTextAt(int16_t(width * 2 / 5), int16_t(height / 5 + 26), "PCR primer design \xD1 installation CD");
  ForeColor(blackColor);
}

FrontWindow::FrontWindow(Form1& form) : fForm(form) {
  fForm.Load();
  const FormObject& self = fForm.Object("Form1");
  const cdfront::Rect size = self.Pixels();
  HideMenuBar();
  SetScreenSize(int16_t(size.width), int16_t(size.height));
  const std::string title = UTF8ToMacRoman(self.caption);
  if (DisplayBackEnd* display = CurrentDisplay()) {
    display->SetFrameTitle(title);
    display->SetFrameFixed(fForm.fixedSingleBorder);
    display->SetFrameState(FrameState::kNormal);
  }
  Str255 pascalTitle;
  PStrFromBytes(pascalTitle, title);
  const ::Rect bounds{0, 0, int16_t(size.height), int16_t(size.width)};
  fWindow = NewCWindow(nullptr, &bounds, pascalTitle, true, plainDBox, InFront(), false, 0);
  if (!fWindow) throw std::bad_alloc();
  for (const FormObject& object : fForm.Objects()) {
    if (object.kind != ObjectKind::kCommandButton) continue;
    const ::Rect place = QDRect(object.Pixels());
    Str255 caption;
    PStrFromBytes(caption, UTF8ToMacRoman(object.caption));
    ControlHandle button = NewControl(fWindow, &place, caption, true, 0, 0, 1, pushButProc, 0);
    if (!button) throw std::bad_alloc();
    fButtons.emplace_back(button, object.name);
  }
  Draw();
}

FrontWindow::~FrontWindow() {
  DisposeWindow(fWindow);  // and its controls
  ShowMenuBar();
}

ControlHandle FrontWindow::Button(std::string_view name) const {
  for (const auto& [control, buttonName] : fButtons)
    if (buttonName == name) return control;
  return nullptr;
}

void FrontWindow::Draw() {
  PortScope port(fWindow);
  DrawBackgroundPicture(int16_t(fWindow->portRect.right - fWindow->portRect.left),
                        int16_t(fWindow->portRect.bottom - fWindow->portRect.top));
  DrawControls(fWindow);
}

void FrontWindow::HandleEvent(const EventRecord& event) {
  switch (event.what) {
    case mouseDown: {
      WindowPtr window = nullptr;
      if (FindWindow(event.where, &window) != inContent || window != fWindow) break;
      std::string clicked;
      {
        PortScope port(fWindow);
        Point local = event.where;
        GlobalToLocal(&local);
        ControlHandle control = nullptr;
        if (FindControl(local, fWindow, &control) != 0 && TrackControl(control, local, nullptr) == inButton) {
          for (const auto& [button, name] : fButtons)
            if (button == control) clicked = name;
        }
      }
      if (!clicked.empty()) fForm.Click(clicked);
      break;
    }
    case updateEvt:
      if (WindowFromEventMessage(event.message) != fWindow) break;
      BeginUpdate(fWindow);
      Draw();
      EndUpdate(fWindow);
      break;
    default:
      break;
  }
}

int FrontWindow::Run() {
  // Closing the frame unloads the form, as Exit does.
  AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, [this](const AppleEvent*, AppleEvent*) -> OSErr {
    fForm.Click("CmdExit");
    return noErr;
  });
  struct QuitHandlerOwner {
    ~QuitHandlerOwner() { AERemoveEventHandler(kCoreEventClass, kAEQuitApplication); }
  } quitHandler;
  while (fForm.IsOpen()) {
    if (AEProcessPendingEvents()) continue;
    EventRecord event;
    if (GetNextEvent(everyEvent, &event)) {
      HandleEvent(event);
      continue;
    }
    PresentScreen();
    WaitForInput(30);
  }
  return 0;
}

}  // namespace cdfront

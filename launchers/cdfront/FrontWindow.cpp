/*
 * Puts a Form1 on the screen and feeds mouse clicks back to it. The constructor loads the form,
 * sizes the screen and frame, then makes the window and one hidden control per button, keeping
 * each button's name and face colour beside its control. Run() takes events and passes them to
 * HandleEvent(), which redraws on an update or follows a press through Track(). A release over the
 * same button goes to the form's Click(), and Run() ends once the form reports itself closed.
 * Drawing changes the current port, so the window's own drawing methods set it through PortScope.
 */
#include "launchers/cdfront/FrontWindow.h"

#include "launchers/cdfront/FrameIcon.h"
#include "platform/display/Display.h"
#include "platform/display/X11Display.h"
#include "platform/managers/Menus.h"
#include "platform/managers/Screen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace cdfront {

namespace {

// Sets the current port for a scope and puts the caller's back.
class PortScope {
 public:
  // The old port must be read before the new one is set, or the destructor would restore the wrong
  // one.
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

// Step 0 gives `a` and step == steps gives `b`; steps must not be 0. The difference is taken in
// signed 32 bits because a channel may fall, as red does from 0x1000 to 0. Even 65535 * 32767
// still fits.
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
  // QuickDraw orders a rectangle top, left, bottom, right, with the last two exclusive: left 384,
  // top 192, 153 x 25 becomes {192, 384, 217, 537}.
  return {int16_t(r.top), int16_t(r.left), int16_t(r.top + r.height), int16_t(r.left + r.width)};
}

// Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and 192 becomes 0xC0C0.
RGBColor QDColour(RGB8 c) { return {uint16_t(c.red * 257), uint16_t(c.green * 257), uint16_t(c.blue * 257)}; }

// A face colour at half its brightness: the shadow edge of a face.
RGBColor Darker(RGBColor c) { return {uint16_t(c.red / 2), uint16_t(c.green / 2), uint16_t(c.blue / 2)}; }

// The two edges of a bevel inside `r`: the top and left in `light`, the
// bottom and right in `dark`.
void Bevel(const ::Rect& r, const RGBColor& light, const RGBColor& dark) {
  // One continuous path: the dark half starts where the light half stopped, so the top right and
  // bottom left corners end up dark. The right and bottom edges are exclusive, hence the - 1.
  RGBForeColor(&light);
  MoveTo(r.left, int16_t(r.bottom - 1));
  LineTo(r.left, r.top);
  LineTo(int16_t(r.right - 1), r.top);
  RGBForeColor(&dark);
  LineTo(int16_t(r.right - 1), int16_t(r.bottom - 1));
  LineTo(r.left, int16_t(r.bottom - 1));
}

}  // namespace

void DrawBackgroundPicture(int16_t width, int16_t height) {
  PenNormal();
  // The wash, one line a row.
  constexpr RGBColor kTop{0x1000, 0x2000, 0x5000}, kBottom{0x0000, 0x7000, 0x7800};
  for (int16_t y = 0; y < height; ++y) {
    // Dividing by height - 1 lets the last row reach kBottom exactly; the minimum of 1 avoids a
    // division by zero for a single row.
    const RGBColor c = Mix(kTop, kBottom, y, std::max<int16_t>(height - 1, 1));
    RGBForeColor(&c);
    MoveTo(0, y);
    LineTo(int16_t(width - 1), y);
  }
  // The ladder: rungs coloured by base, then the two strands over them.
  constexpr double kPi = 3.14159265358979;
  // At a width of 665 the centre is 110 and the amplitude 47, so the strands swing between columns
  // 63 and 157.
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
    // The letter's position in "ACGT" is the index into kBases, so both must keep the same order
    // and the sequence may hold no other letter. The - 1 leaves out the terminating zero; after 24
    // rungs the sequence starts again.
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

// Load() comes first because the title and button captions are copied from the form here; later
// caption changes would not reach the window. The form is held by reference and must outlive this
// object.
FrontWindow::FrontWindow(Form1& form) : fForm(form) {
  fForm.Load();
  const FormObject& self = fForm.Object("Form1");
  const cdfront::Rect size = self.Pixels();
  HideMenuBar();
  SetScreenSize(int16_t(size.width), int16_t(size.height));
  const std::string title = UTF8ToMacRoman(self.caption);
  // Without a display back end the frame settings are skipped and the window is still made.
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
  // The frame's icon is the form's own.
  if (auto* x11 = dynamic_cast<X11Display*>(CurrentDisplay()); x11 && fForm.ownIcon)
    SetFrameIcon(x11->FrameWindowID(), FormIcon(), kIconSize);
  for (const FormObject& object : fForm.Objects()) {
    if (object.kind != ObjectKind::kCommandButton) continue;
    const ::Rect place = QDRect(object.Pixels());
    Str255 caption;
    PStrFromBytes(caption, UTF8ToMacRoman(object.caption));
    // Hidden from the Control Manager, which would draw it in its own face.
    ControlHandle button = NewControl(fWindow, &place, caption, false, 0, 0, 1, pushButProc, 0);
    if (!button) throw std::bad_alloc();
    // The colour setting is resolved once here, so drawing does not go back to the form.
    fButtons.push_back({button, object.name, QDColour(ButtonFace(object.backColour))});
  }
  Draw();
}

FrontWindow::~FrontWindow() {
  DisposeWindow(fWindow);  // and its controls
  ShowMenuBar();
}

ControlHandle FrontWindow::Button(std::string_view name) const {
  for (const FormButton& b : fButtons)
    if (b.name == name) return b.control;
  return nullptr;
}

// The background covers the whole window, so the buttons must follow it, and they are all drawn
// released.
void FrontWindow::Draw() {
  PortScope port(fWindow);
  DrawBackgroundPicture(int16_t(fWindow->portRect.right - fWindow->portRect.left),
                        int16_t(fWindow->portRect.bottom - fWindow->portRect.top));
  for (const FormButton& b : fButtons) DrawButton(b, false);
}

// Repaints the whole face, which also wipes the title at its former offset. The pen state is saved
// and restored, but the text settings stay changed and the foreground is left black.
void FrontWindow::DrawButton(const FormButton& button, bool pressed) {
  PortScope port(fWindow);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  const ::Rect r = button.control->rect;
  RGBForeColor(&button.face);
  PaintRect(&r);
  constexpr RGBColor kBlack{0, 0, 0}, kWhite{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&kBlack);
  FrameRect(&r);
  ::Rect inner = r;
  InsetRect(&inner, 1, 1);
  const RGBColor shadow = Darker(button.face);
  // Pressed puts the shadow at the top and left, and the face colour at the bottom and right,
  // where the edge vanishes.
  if (pressed) Bevel(inner, shadow, button.face);
  else Bevel(inner, kWhite, shadow);
  TextFont(systemFont);
  TextSize(12);
  TextFace(normal);
  FontInfo info;
  GetFontInfo(&info);
  const std::string& title = button.control->title;
  const int16_t length = int16_t(std::min<size_t>(title.size(), 255));
  const int16_t width = TextWidth(title.data(), 0, length);
  const int16_t shift = pressed ? 1 : 0;
  RGBForeColor(&kBlack);
  // Centres the title and moves it one pixel right and down while pressed. With top 192, height
  // 25, ascent 12 and descent 3, the baseline is 192 + 34 / 2 = 209.
  MoveTo(int16_t((r.left + r.right - width) / 2 + shift),
         int16_t(r.top + (r.bottom - r.top + info.ascent - info.descent) / 2 + shift));
  DrawText(title.data(), 0, length);
  SetPenState(&pen);
  ForeColor(blackColor);
}

bool FrontWindow::Track(const FormButton& button) {
  // Mouse positions are global while control rectangles are local to the window. The point is
  // passed by value, so converting it leaves the caller's copy alone.
  auto over = [&](Point global) {
    PortScope port(fWindow);
    GlobalToLocal(&global);
    return bool(PtInRect(global, &button.control->rect));
  };
  bool shown = true;
  DrawButton(button, true);
  PresentNow();
  for (;;) {
    EventRecord up;
    // EventAvail only peeks. Testing the button itself as well ends the loop even when no mouse-up
    // event is queued.
    if (EventAvail(EventMaskOf(mouseUp), &up) || !::Button()) {
      // Taking the mouse-up off the queue keeps it from reaching HandleEvent() later. Its own
      // position is preferred, since the mouse may have moved on since the release.
      const Point where = GetNextEvent(EventMaskOf(mouseUp), &up) ? up.where : GetGlobalMouse();
      DrawButton(button, false);
      PresentNow();
      return over(where);
    }
    const bool inside = over(GetGlobalMouse());
    // Redraws only when the mouse crosses the button's edge.
    if (inside != shown) {
      shown = inside;
      DrawButton(button, inside);
      PresentNow();
    }
    WaitForInput(1);
  }
}

void FrontWindow::HandleEvent(const EventRecord& event) {
  switch (event.what) {
    case mouseDown: {
      WindowPtr window = nullptr;
      if (FindWindow(event.where, &window) != inContent || window != fWindow) break;
      Point local = event.where;
      {
        PortScope port(fWindow);
        GlobalToLocal(&local);
      }
      for (const FormButton& b : fButtons) {
        if (!PtInRect(local, &b.control->rect)) continue;
        if (Track(b)) fForm.Click(b.name);
        // The search ends at the first button hit, even when the release outside it cancelled the
        // click.
        break;
      }
      break;
    }
    case updateEvt:
      if (WindowFromEventMessage(event.message) != fWindow) break;
      // BeginUpdate and EndUpdate clear the window's update region; without them the same update
      // event would keep coming back.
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
  // The handler captures `this`, so it is removed however Run() is left, by return or by
  // exception.
  struct QuitHandlerOwner {
    ~QuitHandlerOwner() { AERemoveEventHandler(kCoreEventClass, kAEQuitApplication); }
  } quitHandler;
  while (fForm.IsOpen()) {
    // Going back to the loop condition at once lets a quit event end the loop before another event
    // is taken.
    if (AEProcessPendingEvents()) continue;
    EventRecord event;
    if (GetNextEvent(everyEvent, &event)) {
      HandleEvent(event);
      continue;
    }
    // Reached only when the queue is empty, so the drawing of several waiting events is presented
    // together.
    PresentNow();
    WaitForInput(30);
  }
  return 0;
}

}  // namespace cdfront

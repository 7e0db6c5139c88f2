#include "platform/managers/Screen.h"

#include "platform/managers/ManagerInternals.h"
#include "platform/managers/Windows.h"
#include "platform/quickdraw/Devices.h"
#include "platform/quickdraw/PngOutput.h"
#include "platform/quickdraw/Regions.h"
#include "platform/quickdraw/Text.h"
#include "platform/toolbox/Events.h"
#include "platform/toolbox/Seams.h"

#include <algorithm>
#include <map>
#include <new>

namespace {

struct ScreenLayer {
  Rect place;
  const PixMap* pixels;
};

// A region owned by the screen's state.
struct RegionDeleter {
  void operator()(RgnHandle rgn) const { DisposeRgn(rgn); }
};
using OwnedRegion = std::unique_ptr<Region, RegionDeleter>;

OwnedRegion MakeRegion() {
  OwnedRegion rgn(NewRgn());
  if (!rgn) throw std::bad_alloc();
  return rgn;
}

struct ScreenState {
  Point size;  // 0,0: the display's frame size
  // The screen as composed so far: up to date outside the damage.
  std::unique_ptr<PixelSurface> composed;
  // What may show something else since the last present (global).
  OwnedRegion damage;
  // The install count (DisplayInstallCount) of the back end presented to
  // last; 0 before the first present.
  uint32_t presentedTo = 0;
  std::map<int32_t, ScreenLayer> layers;
};

ScreenState& State() {
  static ScreenState state;
  return state;
}

// Seam: the display's size, nothing composed or presented, no damage, no
// layers.
const SeamReset kScreenSeam(kManagerSeams, [] { State() = ScreenState{}; });

RgnHandle Damage() {
  OwnedRegion& damage = State().damage;
  if (!damage) damage = MakeRegion();
  return damage.get();
}

void DamageRect(const Rect& r) {
  const OwnedRegion area = MakeRegion();
  RectRgn(area.get(), &r);
  UnionRgn(Damage(), area.get(), Damage());
}

std::unique_ptr<PixelSurface> MakeSurface(Point size) {
  auto surface = PixelSurface::Make(size.h, size.v);
  if (!surface) throw std::bad_alloc();
  return surface;
}

using namespace mgr;

constexpr RGBColor kActiveCaption{0x0000, 0x0000, 0x8080};
constexpr RGBColor kInactiveCaption{0x8080, 0x8080, 0x8080};
constexpr RGBColor kCaptionText{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kInactiveCaptionText{0xC0C0, 0xC0C0, 0xC0C0};

// The frame of a window, drawn into the screen's port (clipped already).
void DrawFrame(WindowPtr w) {
  const Rect structure = WindowStructureRect(w);
  const Rect content = WindowContentRect(w);
  PenNormal();
  if (w->procID == plainDBox) {
    RGBForeColor(&kBlack);
    FrameRect(&structure);
    return;
  }
  Fill(structure, kFace);
  Edge(structure, true, kDark);
  const Rect caption{int16_t(structure.top + kFrameWidth), content.left, content.top, content.right};
  if (caption.bottom <= caption.top) return;
  Fill(caption, w->hilited ? kActiveCaption : kInactiveCaption);
  const bool small = IsFloatingVariant(w->procID);
  TextFont(small ? geneva : systemFont);
  TextSize(small ? 9 : 12);
  TextFace(small ? bold : normal);
  TextMode(srcOr);
  RGBForeColor(w->hilited ? &kCaptionText : &kInactiveCaptionText);
  FontInfo info;
  GetFontInfo(&info);
  const int16_t height = int16_t(caption.bottom - caption.top);
  MoveTo(int16_t(caption.left + 4), int16_t(caption.top + (height + info.ascent - info.descent) / 2));
  Str255 title;
  GetWTitle(w, title);
  int16_t room = int16_t(caption.right - caption.left - 8 - (w->goAwayFlag ? kCaptionBoxSize + 4 : 0));
  if (room > 0 && TruncString(room, title, truncEnd) != truncErr) DrawString(title);
  if (w->goAwayFlag) {
    const int16_t top = int16_t(caption.top + (height - kCaptionBoxSize) / 2);
    const Rect box{top, int16_t(caption.right - kCaptionBoxSize - 2), int16_t(top + kCaptionBoxSize),
                   int16_t(caption.right - 2)};
    Fill(box, kFace);
    Edge(box, true, kDark);
    RGBForeColor(&kBlack);
    MoveTo(int16_t(box.left + 3), int16_t(box.top + 3));
    LineTo(int16_t(box.right - 5), int16_t(box.bottom - 5));
    MoveTo(int16_t(box.right - 5), int16_t(box.top + 3));
    LineTo(int16_t(box.left + 3), int16_t(box.bottom - 5));
  }
  // The shadow line between the frame and the content.
  RGBForeColor(&kShadow);
  const Rect around{int16_t(content.top - 1), int16_t(content.left - 1), int16_t(content.bottom + 1),
                    int16_t(content.right + 1)};
  FrameRect(&around);
}

// The grow box over the content's corner: the face with three pairs of
// light and shadow lines across it, as a desktop's size grip.
void DrawGrowBox(WindowPtr w) {
  const Rect box = GrowBoxRect(w);
  if (EmptyRect(&box)) return;
  PenNormal();
  Fill(box, kFace);
  for (int16_t i = 0; i < 3; ++i) {
    const int16_t inset = int16_t(4 + 4 * i);
    RGBForeColor(&kLight);
    MoveTo(int16_t(box.right - inset - 1), int16_t(box.bottom - 2));
    LineTo(int16_t(box.right - 2), int16_t(box.bottom - inset - 1));
    RGBForeColor(&kShadow);
    MoveTo(int16_t(box.right - inset), int16_t(box.bottom - 2));
    LineTo(int16_t(box.right - 2), int16_t(box.bottom - inset));
  }
}

// Composes the part `only` of the screen (global; the rest of `screen`
// stays as it is): what lies outside it is neither drawn nor copied.
void Compose(PixelSurface& screen, RgnHandle only) {
  GrafPort port;
  const Rect bounds{0, 0, int16_t(screen.Height()), int16_t(screen.Width())};
  mgr::OpenPixelPort(&port, screen.Row(0), screen.Width(), bounds);
  GrafPtr saved = qd.thePort;
  SetPort(&port);
  if (port.visRgn) SectRgn(port.visRgn, only, port.visRgn);
  RgnHandle covered = NewRgn();
  RgnHandle visible = NewRgn();
  RgnHandle area = NewRgn();
  if (port.visRgn && covered && visible && area) {
    // The menu bar and then each window, front to back, take what lies in
    // front of the rest.
    const Rect bar{0, 0, mgr::MenuBarHeight(), bounds.right};
    SetRectRgn(covered, 0, 0, bounds.right, bar.bottom);
    std::vector<std::pair<WindowPtr, RgnHandle>> shown;
    for (WindowPtr w : mgr::Windows()) {
      if (!w->visible) continue;
      const Rect structure = WindowStructureRect(w);
      RectRgn(area, &structure);
      RgnHandle mine = NewRgn();
      if (!mine) break;
      DiffRgn(area, covered, mine);
      UnionRgn(covered, area, covered);
      shown.emplace_back(w, mine);
    }
    RectRgn(area, &bounds);
    DiffRgn(area, covered, visible);
    SetClip(visible);
    Fill(bounds, kDesktopColor);
    for (auto& [w, mine] : shown) {
      // Only the window's part of what is composed: its frame is drawn
      // when that part reaches beyond the content.
      SectRgn(mine, port.visRgn, mine);
      if (!EmptyRgn(mine)) {
        SetClip(mine);
        const Rect content = WindowContentRect(w);
        RectRgn(area, &content);
        DiffRgn(mine, area, area);
        if (!EmptyRgn(area)) DrawFrame(w);
        ForeColor(blackColor);
        BackColor(whiteColor);
        CopyBits(&w->portBits, &port.portBits, &w->portRect, &content, srcCopy, mine);
        DrawGrowBox(w);
      }
      DisposeRgn(mine);
    }
    if (!EmptyRect(&bar) && RectInRgn(&bar, port.visRgn)) {
      ClipRect(&bar);
      PenNormal();
      mgr::PaintMenuBar(bar);
    }
    ClipRect(&bounds);
    ForeColor(blackColor);
    BackColor(whiteColor);
    for (const auto& [id, layer] : State().layers) {
      CopyBits(layer.pixels, &port.portBits, &layer.pixels->bounds, &layer.place, srcCopy, nullptr);
    }
  }
  DisposeRgn(covered);
  DisposeRgn(visible);
  DisposeRgn(area);
  SetPort(saved);
  ClosePort(&port);
}

}  // namespace

void SetScreenSize(int16_t width, int16_t height) {
  width = std::max<int16_t>(width, 1);
  height = std::max<int16_t>(height, 1);
  State().size = Point{height, width};
  DamageRect(Rect{0, 0, height, width});
  if (DisplayBackEnd* display = CurrentDisplay()) display->SetFrameSize(State().size);
  GDHandle main = GetMainDevice();
  const int16_t depth = main ? main->gdPMap.pixelSize : 32;
  ConfigureScreens({ScreenSpec{Rect{0, 0, height, width}, depth}});
}

Point GetScreenSize() {
  const Point size = State().size;
  if (size.h > 0 && size.v > 0) return size;
  if (DisplayBackEnd* display = CurrentDisplay(); display && display->FrameSize().h > 0)
    return display->FrameSize();
  return Point{768, 1024};
}

Rect GetScreenBounds() {
  const Point size = GetScreenSize();
  return Rect{0, 0, size.v, size.h};
}

namespace {
// The composed screen, made (and the whole screen damaged) when the
// screen's size has changed.
PixelSurface& ScreenSurface() {
  ScreenState& state = State();
  const Point size = GetScreenSize();
  if (!state.composed || state.composed->Width() != size.h || state.composed->Height() != size.v) {
    state.composed = MakeSurface(size);
    DamageRect(Rect{0, 0, size.v, size.h});
  }
  return *state.composed;
}
}  // namespace

bool FollowFrameSize() {
  (void)FollowDisplayFrame();
  const ScreenState& state = State();
  const Point size = GetScreenSize();
  // ScreenSurface makes the screen again at its new size, damaged whole.
  return state.composed && (state.composed->Width() != size.h || state.composed->Height() != size.v);
}

void mgr::DamageScreen(const Rect& global) {
  if (!EmptyRect(&global)) DamageRect(global);
}

const PixelSurface& ComposeScreen() {
  PixelSurface& screen = ScreenSurface();
  const OwnedRegion all = MakeRegion();
  SetRectRgn(all.get(), 0, 0, int16_t(screen.Width()), int16_t(screen.Height()));
  Compose(screen, all.get());
  return screen;
}

int32_t PresentNow() {
  // The main screen device at the frame's size, as the screen composed.
  (void)FollowDisplayFrame();
  ScreenState& state = State();
  RgnHandle damage = Damage();
  DisplayBackEnd* display = CurrentDisplay();
  if (!display) {
    // Nothing to show it on: a back end installed later is presented the
    // whole screen.
    SetEmptyRgn(damage);
    return 0;
  }
  PixelSurface& screen = ScreenSurface();
  const Rect bounds{0, 0, int16_t(screen.Height()), int16_t(screen.Width())};
  // A back end presented to for the first time shows none of the screen.
  if (state.presentedTo != DisplayInstallCount()) DamageRect(bounds);
  const OwnedRegion inside = MakeRegion();
  RectRgn(inside.get(), &bounds);
  SectRgn(damage, inside.get(), damage);
  if (EmptyRgn(damage)) return 0;
  Compose(screen, damage);
  const std::vector<Rect> damaged = RegionRects(damage);
  SetEmptyRgn(damage);
  display->Present(screen, damaged);
  state.presentedTo = DisplayInstallCount();
  return int32_t(damaged.size());
}

Point mgr::TrackHeldMouse(const std::function<void(Point)>& step) {
  for (;;) {
    PresentNow();
    EventRecord up;
    if (EventAvail(EventMaskOf(mouseUp), &up) || !Button()) {
      const Point where = GetNextEvent(EventMaskOf(mouseUp), &up) ? up.where : GetGlobalMouse();
      step(where);
      return where;
    }
    step(GetGlobalMouse());
    // The next tick, or the button's release, whichever comes first.
    WaitForInput(1);
  }
}

OSErr WriteScreenPNG(const std::string& path) {
  const PixelSurface& screen = ComposeScreen();
  PixMap pm;
  pm.baseAddr = const_cast<uint32_t*>(screen.Row(0));
  pm.rowWords = screen.Width();
  pm.bounds = Rect{0, 0, int16_t(screen.Height()), int16_t(screen.Width())};
  return WritePixMapPNG(pm, path);
}

void SetScreenLayer(int32_t id, const Rect& place, const PixMap* pixels) {
  auto& layers = State().layers;
  if (auto it = layers.find(id); it != layers.end()) mgr::DamageScreen(it->second.place);
  layers[id] = ScreenLayer{place, pixels};
  mgr::DamageScreen(place);
}

void RemoveScreenLayer(int32_t id) {
  auto& layers = State().layers;
  if (auto it = layers.find(id); it != layers.end()) {
    mgr::DamageScreen(it->second.place);
    layers.erase(it);
  }
}

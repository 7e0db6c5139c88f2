#include "platform/managers/ManagerInternals.h"

void mgr::PaintMenuBar(const Rect& bar) {
  const RGBColor face{0xC0C0, 0xC0C0, 0xC0C0};
  RGBForeColor(&face);
  PaintRect(&bar);
}

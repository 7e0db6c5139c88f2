// Every label of the program's view descriptions (its pages, dialogs and
// windows) is drawn whole: each static text's lines are no wider, in the
// text's own face, than its frame, and no view beside it in the same
// superview (but a bare container view, which draws nothing) lies over its
// frame.
#include "converter/notebook/tests/StartedProgram.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/ViewServer.h"
#include "platform/classlib/base/TObject.h"
#include "platform/quickdraw/Text.h"
#include "platform/quickdraw/tests/QuickDrawTestKit.h"
#include "platform/toolbox/Memory.h"
#include "platform/toolbox/Resources.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Face {
  int16_t font, size;
  uint8_t face;
};

// The face a static text of `className` draws in.
Face FaceOf(const std::string& className) {
  TObject* object = NewObjectByClassName(className);
  Face face{0, 12, 0};
  if (auto* text = dynamic_cast<TStaticText*>(object)) face = Face{text->fFont, text->fSize, text->fFace};
  if (object) object->Free();
  return face;
}

// The widest of the text's lines (split at returns) in `face`.
int16_t WidestLine(const std::string& text, const Face& face) {
  TextFont(face.font);
  TextSize(face.size);
  TextFace(face.face);
  int16_t widest = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line, '\r');)
    widest = std::max(widest, TextWidth(line.data(), 0, int16_t(line.size())));
  return widest;
}

std::string Describe(int16_t viewID, const ViewDescription& d) {
  std::ostringstream out;
  out << "view description " << viewID << ", " << d.className << " \"" << d.text << "\" " << d.frame.top << " "
      << d.frame.left << " " << d.frame.bottom << " " << d.frame.right;
  return out.str();
}

// What is wrong with the labels of one description: one line per fault.
std::vector<std::string> LabelFaults(int16_t viewID, const std::vector<ViewDescription>& views) {
  std::vector<std::string> faults;
  // Each entry's superview: the nearest earlier entry one level up.
  std::vector<int> parent(views.size(), -1);
  for (size_t i = 1; i < views.size(); ++i)
    for (size_t j = i; j-- > 0;)
      if (views[j].depth == views[i].depth - 1) {
        parent[i] = int(j);
        break;
      }
  for (size_t i = 0; i < views.size(); ++i) {
    const ViewDescription& label = views[i];
    if (label.text.empty() || !label.shown || !IsClassMemberOf(label.className, TStaticText::kClassName)) continue;
    const int16_t width = WidestLine(label.text, FaceOf(label.className));
    if (width > label.frame.right - label.frame.left)
      faults.push_back(Describe(viewID, label) + ": the text is " + std::to_string(width) + " pixels wide");
    for (size_t j = 0; j < views.size(); ++j) {
      // A bare view draws nothing over the label.
      if (j == i || parent[j] != parent[i] || !views[j].shown || views[j].className == "TView") continue;
      Rect common;
      if (SectRect(&label.frame, &views[j].frame, &common))
        faults.push_back(Describe(viewID, label) + ": covered by " + Describe(viewID, views[j]));
    }
  }
  return faults;
}

using ViewLabels = StartedProgram;

TEST_F(ViewLabels, EveryLabelFitsItsFrameAndNoViewBesideItCoversIt) {
  TestWorld world;
  const int16_t saved = CurResFile();
  UseResFile(kBuiltInResFile);
  const int16_t count = Count1Resources(kViewResourceType);
  EXPECT_GT(count, 0);
  std::vector<std::string> faults;
  for (int16_t index = 1; index <= count; ++index) {
    Handle resource = Get1IndResource(kViewResourceType, index);
    ASSERT_NE(resource, nullptr) << index;
    int16_t id = 0;
    ResType type = 0;
    GetResInfo(resource, &id, &type, nullptr);
    const auto views = ReadViewResource(reinterpret_cast<const uint8_t*>(*resource), size_t(GetHandleSize(resource)));
    for (std::string& fault : LabelFaults(id, views)) faults.push_back(std::move(fault));
  }
  UseResFile(saved);
  std::string all;
  for (const std::string& fault : faults) all += fault + "\n";
  EXPECT_TRUE(faults.empty()) << all;
}

// The check itself: a label wider than its frame and one a field covers by
// a pixel are found; a label that fits beside its field is not.
TEST_F(ViewLabels, TheCheckFindsATextTooWideAndAFieldOverALabel) {
  TestWorld world;
  const std::vector<ViewDescription> views = {
      {0, "TView", kNoIdentifier, {0, 0, 100, 300}, true, ""},
      {1, "TStaticText", kNoIdentifier, {10, 10, 26, 30}, true, "Mol. weight"},
      {1, "TStaticText", kNoIdentifier, {40, 10, 56, 120}, true, "Mol. weight"},
      {1, "TStaticText", kNoIdentifier, {40, 119, 56, 160}, true, ""},
      {1, "TStaticText", kNoIdentifier, {70, 10, 86, 120}, true, "Mol. weight"},
      {1, "TStaticText", kNoIdentifier, {70, 120, 86, 160}, true, ""},
  };
  const std::vector<std::string> faults = LabelFaults(1, views);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].find("10 10 26 30: the text is"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("40 10 56 120: covered by"), std::string::npos) << faults[1];
}

}  // namespace

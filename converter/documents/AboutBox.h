// The about box: the program's version and credit lines in a dialog whose
// picture and layout come from the resource file (dialog 17104 for screens
// of up to 3 bits per pixel, 17105 for deeper ones; holding the Option key
// swaps them). One about box at a time; it closes after one click on an
// enabled item.
#pragma once

#include "platform/toolbox/MacTypes.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kAboutDialogShallow = 17104;
constexpr int16_t kAboutDialogDeep = 17105;
// The user item that shows the texts.
constexpr int16_t kAboutTextItem = 3;

// The pixel depth of the main screen: 1 without one.
int16_t GetMainScreenDepth();
// The dialog for a screen depth and the Option key's state.
int16_t ChooseAboutDialog(int16_t depth, bool optionKeyDown);
// The lines the text item draws: "Version 2.0.0", then the four credit
// lines.
const std::vector<std::string>& AboutTextLines();
// Shows the about box (the application's ShowSplash): nothing when its
// dialog resource is missing. Answers the dialog id it used, 0 for none.
int16_t ShowAboutBox();

// The installation CD's front window, drawn: the form is the whole screen
// of the display (the frame on an X display takes the form's size, its
// caption as title and the form's icon, and cannot be resized), the
// background picture fills it, and the four buttons are push buttons at the
// form's places with the captions the form has after loading, each face in
// the form's back colour (Exit cyan, Installation Readme the button-shadow
// colour, the others the button face). The buttons are push-button controls
// that the window draws and tracks itself (the Control Manager's push button
// knows only the one face colour): they are kept hidden from the Control
// Manager. A click released on the button pressed is that button's Click on
// the form; closing the frame (the quit Apple event) closes the form as Exit
// does. The program ends when the form is closed.
#pragma once

#include "launchers/cdfront/FrontForm.h"
#include "platform/managers/Controls.h"
#include "platform/managers/Windows.h"
#include "platform/toolbox/Events.h"

#include <vector>

namespace cdfront {

// The background picture (any picture of the form's size serves): a
// night-blue to teal wash, a DNA ladder on the left, the product's name
// and the CD's line above the buttons. Drawn into the current port, whose
// top left is the form's.
void DrawBackgroundPicture(int16_t width, int16_t height);

class FrontWindow {
 public:
  // Loads the form, sizes the screen (and the frame) to it, hides the menu
  // bar and makes the window with its buttons.
  explicit FrontWindow(Form1& form);
  ~FrontWindow();
  FrontWindow(const FrontWindow&) = delete;
  FrontWindow& operator=(const FrontWindow&) = delete;

  WindowPtr Window() const { return fWindow; }
  // The push button of a form object, null for other names.
  ControlHandle Button(std::string_view name) const;

  // Handles one event: a click tracked on a button runs its Click, an
  // update redraws the window.
  void HandleEvent(const EventRecord& event);
  // Handles events and presents the screen until the form is closed;
  // answers the program's exit status (0).
  int Run();

 private:
  struct FormButton {
    ControlHandle control;
    std::string name;  // of the form object, where its clicks go
    RGBColor face;
  };

  void Draw();
  void DrawButton(const FormButton& button, bool pressed);
  // Follows the mouse from a press on the button until it is released,
  // showing the button pressed while the mouse is over it; answers whether
  // it was released over the button.
  bool Track(const FormButton& button);

  Form1& fForm;
  WindowPtr fWindow = nullptr;
  // The buttons, in the form's order.
  std::vector<FormButton> fButtons;
};

}  // namespace cdfront

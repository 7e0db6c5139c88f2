// launcher: starts the Java desktop application, or brings its running
// window to the front.
#include "launchers/launcher/Launcher.h"

#include <iostream>

int main(int argc, char** argv) {
  return RunLauncher(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}

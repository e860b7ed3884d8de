#pragma once
// Switches for scripted runs of the program, read from the environment once
// at start:
//   VX_MESSAGES=stderr   boxes are written to standard error instead of shown
//                        (questions are answered with Cancel);
//   VX_SCREENSHOT=FILE   once the main window is shown, a PNG of it is saved
//                        to FILE and the program ends (0, or 1 when the file
//                        cannot be written);
//   VX_END_WHEN_SHOWN=1  once the main window has painted itself for the
//                        first time the program ends (0): start-up timing.
class QWidget;

namespace vx {

void InstallProgramHooks();

// Called once the main window is shown.
void MainWindowShown(QWidget* window);

}  // namespace vx

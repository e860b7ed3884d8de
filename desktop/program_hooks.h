#pragma once
// Switches for scripted runs of the program, read from the environment once
// at start:
//   VX_MESSAGES=stderr   boxes are written to standard error instead of shown
//                        (questions are answered with Cancel);
//   VX_SCREENSHOT=FILE   once the start-up has finished (a window it opens
//                        over the main window that holds it up, such as the
//                        beginner's wizard, dismissed with Esc as a user
//                        would once it is painted), a PNG of the main window
//                        is saved to FILE and the program ends (0, or 1 when
//                        the file cannot be written);
//   VX_END_WHEN_SHOWN=1  the program ends (0) once the main window, its whole
//                        start-up done, has painted its first frame: start-up
//                        timing.
class QWidget;

namespace vx {

void InstallProgramHooks();

// Called once the main window, shown after its whole creation, has painted
// its first frame.
void MainWindowPainted(QWidget* window);

// Called once the start-up has finished: the windows it opens over the main
// window after its first frame have been closed.
void StartupFinished(QWidget* window);

}  // namespace vx

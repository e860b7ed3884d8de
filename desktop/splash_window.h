#pragma once
// The start-up progress window: a frameless box over the main window while
// the long part of the start-up runs. The builders move its progress bar
// through SplashProgressBar() for as long as it is open.
#include <QColor>

class QProgressBar;
class QWidget;

namespace vx {

// Loads the stored window with `parent` (not modal) and shows it centred on
// the screen; runs its created handler.
void OpenSplashWindow(QWidget* parent);
// Closes it (nothing when it is not open).
void CloseSplashWindow();
bool IsSplashWindowOpen();
// The window's `进度条1` while it is open, else nullptr.
QProgressBar* SplashProgressBar();

// The progress bar's background and bar colours.
void SetProgressBackColour(QProgressBar* bar, const QColor& colour);
void SetProgressBarColour(QProgressBar* bar, const QColor& colour);

}  // namespace vx

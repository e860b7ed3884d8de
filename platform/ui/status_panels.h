#pragma once
// The text panels of a status bar, each with a width in pixels (-1: the rest
// of the bar). Qt's status bar holds widgets, not panels, so each panel is a
// label the bar owns; these functions keep them in order.
#include <string>

class QStatusBar;

namespace vx {

int StatusPanelCount(const QStatusBar* bar);
// Panels are counted from 0; an index out of range gives "" or 0.
std::string StatusPanelText(const QStatusBar* bar, int index);
int StatusPanelWidth(const QStatusBar* bar, int index);

void AppendStatusPanel(QStatusBar* bar, const std::string& text, int width);
void SetStatusPanelWidth(QStatusBar* bar, int index, int width);
void RemoveStatusPanel(QStatusBar* bar, int index);

}  // namespace vx

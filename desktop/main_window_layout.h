#pragma once
// The main window's layout. The stored window is designed at 780 x 588 and its
// components do not anchor themselves: on every size change they are placed
// again from the difference between the window's size and the design size
// (dx, dy). The rules are plain functions over sizes; LayOutMainWindow applies
// them to the loaded window, including the visible status line, which copies
// the texts and widths of the hidden status bar's panels.
#include <optional>
#include <string>
#include <vector>

class QMainWindow;

namespace vx {

inline constexpr int kDesignWidth = 780;
inline constexpr int kDesignHeight = 588;

// A component's place relative to its parent, as the stored window keeps it.
struct ComponentRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ComponentRect&) const = default;
};

// The components the layout moves or sizes, in the order it places them
// (the status bar `状态条1` last).
const std::vector<std::string>& LaidOutComponents();

// The new place of `component` for a window dx wider and dy higher than the
// design size; the values its rule does not name keep those of `current`.
// Three quarters and a quarter of dy and half of dx are rounded down before
// their constant is added. A component without a rule keeps `current`.
ComponentRect LaidOutRect(const std::string& component, int dx, int dy, ComponentRect current);

// The hidden status bar docks at the bottom edge of the components' area
// (below the menu bar): its top lies its height above that edge, and the
// visible status line, 22 pixels high and 4 below the bar's top, ends there.
inline constexpr int kDockedStatusBarHeight = 26;
int DockedStatusBarTop(int areaHeight);

// The width every one of `panelCount` status panels gets: dx / n + 193.5,
// rounded down. No width without panels (a resize before the panels were
// filled leaves them and the status labels alone).
std::optional<int> EqualStatusPanelWidth(int dx, int panelCount);

// The visible status line's labels laid out after the panels: label k takes
// the width of panel k, the first keeps its left and each next one starts
// where the one before it ends. Labels without a panel keep their place.
std::vector<ComponentRect> StatusLabelRects(std::vector<ComponentRect> labels,
                                            const std::vector<int>& panelWidths);

// Places the components of the loaded main window for its current outer
// size (frame included): the size-changed handler of the main window.
void LayOutMainWindow(QMainWindow* window);

// Runs LayOutMainWindow on every size change of `window` (seen on its
// components' area, once the new size has reached it).
void BindMainWindowLayout(QMainWindow* window);

}  // namespace vx

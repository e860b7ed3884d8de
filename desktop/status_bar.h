#pragma once
// The main window's status bar: four panels (company, server, role, login)
// filled once at start-up on the hidden bar `状态条1`; the layout copies them
// into the visible status line.
#include <string>
#include <vector>

class QStatusBar;

namespace vx {
struct DatabaseRef;

struct StatusPanelContent {
  std::string text;
  int width = 0;  // -1: the rest of the bar
};

// The four panels in their order. Only the company panel begins with a blank.
std::vector<StatusPanelContent> StatusPanelTexts(const std::string& company,
                                              const std::string& server, const std::string& role,
                                              const std::string& login);

// Replaces the panels of `bar` with the four panels: the company name from
// system_info, the server from lib/Connect.dat, the role and the login name
// of the signed-in user. False (an empty company or role shown) when the
// database could not be reached.
bool FillStatusBar(DatabaseRef& db, QStatusBar* bar);

}  // namespace vx

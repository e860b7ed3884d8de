/*
 * Switches the left panel's three tab pages and makes their three checkable buttons act as one
 * group, keeping the choice as a letter in systeminfo.ini. Clicks go through ChooseLeftPage, which
 * shows the page, presses its button and writes the letter. RestoreLeftPanel maps the stored
 * letter back to a page the same way but writes nothing.
 */
#include "desktop/left_panel.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <array>

#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"
#include "platform/ui/form_loader.h"
#include "shared/settings.h"

namespace vx {
namespace {
// The index is the page: page 1 is stored as "B".
const char* const kPageLetters[3] = {"A", "B", "C"};

void PressOnly(QAbstractButton* const (&buttons)[3], int page) {
  if (!buttons[page]) return;
  buttons[page]->setChecked(true);
  // If the button did not become checked (for example, one that is not checkable), the other
  // buttons keep their state.
  if (!buttons[page]->isChecked()) return;
  for (int i = 0; i < 3; ++i)
    if (i != page && buttons[i]) buttons[i]->setChecked(false);
}
}  // namespace

void ChooseLeftPage(QTabWidget* tabs, QAbstractButton* const (&buttons)[3], int page) {
  // Only pages 0 to 2 pass, so kPageLetters and the button array are indexed in range only.
  if (page < 0 || page > 2) return;
  if (tabs) tabs->setCurrentIndex(page);
  PressOnly(buttons, page);
  IniWrite(ProgramPath("systeminfo.ini"), "mainosi", "num_x", kPageLetters[page]);
}

void RestoreLeftPanel(QTabWidget* tabs, QAbstractButton* business, QAbstractButton* management,
                      QAbstractButton* collaboration) {
  const std::string stored = ReadSetting(ProgramPath("systeminfo.ini"), "mainosi", "num_x", "A");
  QAbstractButton* const buttons[3] = {business, management, collaboration};
  for (int page = 0; page < 3; ++page) {
    if (stored != kPageLetters[page]) continue;
    if (tabs) tabs->setCurrentIndex(page);
    PressOnly(buttons, page);
  }
}

void BindLeftPanelButtons(QWidget* window, QObject* context) {
  auto* tabs = FindComponentAs<QTabWidget>(window, "选择夹1");
  const std::array<QAbstractButton*, 3> buttons = {
      FindComponentAs<QAbstractButton>(window, "业务_超级按钮"),
      FindComponentAs<QAbstractButton>(window, "管理_超级按钮"),
      FindComponentAs<QAbstractButton>(window, "协作_超级按钮")};
  for (int page = 0; page < 3; ++page) {
    if (!buttons[page]) continue;
    // A click on the pressed button releases it before this runs; choosing
    // the page presses it again.
    QObject::connect(buttons[page], &QAbstractButton::clicked, context, [tabs, buttons, page] {
      // The lambda holds a std::array copy, and ChooseLeftPage takes a reference to a plain array
      // of three, so the plain array is rebuilt on each click.
      QAbstractButton* const all[3] = {buttons[0], buttons[1], buttons[2]};
      ChooseLeftPage(tabs, all, page);
    });
  }
}

}  // namespace vx

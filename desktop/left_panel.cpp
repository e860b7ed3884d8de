#include "desktop/left_panel.h"

#include <QAbstractButton>
#include <QTabWidget>

#include "platform/os/ini_file.h"
#include "platform/os/program_folder.h"

namespace vx {
namespace {
const char* const kPageLetters[3] = {"A", "B", "C"};

void PressOnly(QAbstractButton* const (&buttons)[3], int page) {
  if (!buttons[page]) return;
  buttons[page]->setChecked(true);
  if (!buttons[page]->isChecked()) return;
  for (int i = 0; i < 3; ++i)
    if (i != page && buttons[i]) buttons[i]->setChecked(false);
}
}  // namespace

void ChooseLeftPage(QTabWidget* tabs, QAbstractButton* const (&buttons)[3], int page) {
  if (page < 0 || page > 2) return;
  if (tabs) tabs->setCurrentIndex(page);
  PressOnly(buttons, page);
  IniWrite(ProgramPath("systeminfo.ini"), "mainosi", "num_x", kPageLetters[page]);
}

void RestoreLeftPanel(QTabWidget* tabs, QAbstractButton* business, QAbstractButton* management,
                      QAbstractButton* collaboration) {
  const std::string stored = IniRead(ProgramPath("systeminfo.ini"), "mainosi", "num_x", "A");
  QAbstractButton* const buttons[3] = {business, management, collaboration};
  for (int page = 0; page < 3; ++page) {
    if (stored != kPageLetters[page]) continue;
    if (tabs) tabs->setCurrentIndex(page);
    PressOnly(buttons, page);
  }
}

}  // namespace vx

#pragma once
// The left panel's three pages (business, management, collaboration), chosen
// by the picture buttons above it; systeminfo.ini [mainosi] num_x keeps the
// choice across runs ("A", "B", "C").
class QAbstractButton;
class QObject;
class QTabWidget;
class QWidget;

namespace vx {

// Shows page `page` (0 to 2) of `tabs`, presses its button, releases the two
// others once it reads as pressed, and stores the page.
void ChooseLeftPage(QTabWidget* tabs, QAbstractButton* const (&buttons)[3], int page);

// Selects the stored page: "A" page 0, "B" page 1, "C" page 2, each with its
// button pressed and the others released; any other value changes nothing.
void RestoreLeftPanel(QTabWidget* tabs, QAbstractButton* business, QAbstractButton* management,
                      QAbstractButton* collaboration);

// Binds the buttons `业务_超级按钮`, `管理_超级按钮` and `协作_超级按钮` of
// `window` to pages 0, 1 and 2 of `选择夹1`.
void BindLeftPanelButtons(QWidget* window, QObject* context);

}  // namespace vx

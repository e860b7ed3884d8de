#pragma once
// The console's workbench and flow-chart pages, built once at start-up from
// system_button_work and the flow and arrow tables its rows name. The window
// holds one template of each kind (the workbench button `真_工作台`, per flow
// page a flow button `真_流程按钮N` tagged 1NN001 and an arrow `真_流程箭头N`
// tagged 2NN001); every further button or arrow is a clone of its template,
// placed on the same picture box.
//
// A button's tag carries its identity: the workbench button's id followed by
// its title, the flow button's id followed by its title, the arrow's id alone.
#include <string>

class QWidget;

namespace vx {

struct DatabaseRef;
class PictureButton;

// Builds the workbench buttons, and for each row whose numbers agree its flow
// buttons and arrows; moves the start-up progress bar. Nothing is shown on
// failure: a row that cannot be built is left out. Clicks of the built
// buttons run WorkbenchButtonClicked and FlowButtonClicked on `db`. Each
// builder is false when the database could not be reached (what was read
// before is built).
bool BuildWorkbench(DatabaseRef& db, QWidget* window, PictureButton* templateButton);

// The flow buttons of one page: `first` and clones of it, ids `firstId` up to
// `lastId`, at most `count` of them, each laid out from its row of
// `flowTable` for `page`. Refuses a table name that is not a plain name.
bool BuildFlowButtons(DatabaseRef& db, QWidget* window, const std::string& flowTable,
                      PictureButton* first, double count, const std::string& page,
                      const std::string& firstId, const std::string& lastId);

// The arrows of one page, the same way from `arrowTable`; they stay disabled.
bool BuildFlowArrows(DatabaseRef& db, const std::string& arrowTable, PictureButton* first,
                     double count, const std::string& page, const std::string& firstId,
                     const std::string& lastId);

// The id of a button's tag (the number at its start, truncated; 0 without
// one) and its title (the tag with every occurrence of the id's decimal text
// removed).
long long ButtonTagId(const std::string& tag);
std::string ButtonTagTitle(const std::string& tag);

// A workbench button was clicked: the console shows the flow page of its row
// (the home page when no row matches).
void WorkbenchButtonClicked(DatabaseRef& db, QWidget* window, const QWidget* button);

// A flow button was clicked: launches the module that system_button_modea
// names for it. There is no permission check here: a refused button is
// disabled when it is built.
void FlowButtonClicked(DatabaseRef& db, QWidget* window, const QWidget* button);

}  // namespace vx

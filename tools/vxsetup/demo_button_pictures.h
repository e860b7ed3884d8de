#pragma once
// Pictures for the demo's console buttons: the demo data leaves them empty,
// and these are drawn to each button's size and stored as the hexadecimal
// picture text the desktop decodes.
#include <string>
#include <string_view>

#include "platform/odbc/database_ref.h"

namespace vx::setup {

// The picture bytes as upper-case hexadecimal text, two digits a byte.
std::string HexPictureText(std::string_view bytes);

// Gives every row of system_button_work, and of the flow tables its rows
// name, that has no normal picture its three pictures (normal, hover,
// disabled). False with a message in `error` at the first failed statement.
bool FillDemoButtonPictures(DatabaseRef& db, std::string& error);

}  // namespace vx::setup

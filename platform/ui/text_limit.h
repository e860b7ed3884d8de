#pragma once
// The most characters a text box takes: an edit box, the edit line of an
// editable combo box and a multi-line box alike. Typing or pasting beyond it
// keeps what fits; a text set by code is cut to it as well.
class QWidget;

namespace vx {

// `limit` characters (UTF-16 units, so never more characters than that);
// 0 or less takes any length. Boxes of other kinds are left as they are.
void SetTextLimit(QWidget* box, int limit);

}  // namespace vx

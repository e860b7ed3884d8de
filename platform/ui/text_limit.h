#pragma once
// The most characters a text box takes: an edit box, the edit line of an
// editable combo box and a multi-line box alike. Typing or pasting beyond it
// keeps what fits; a text set by code is cut to it as well.
//
// Characters are counted as the database columns count them: one for each
// character (code point), also for one outside the basic plane that a
// QString holds in two UTF-16 units. A character is never split, so what a
// box shows is what is stored.
class QString;
class QWidget;

namespace vx {

// `limit` characters; 0 or less takes any length. An edit box (or combo
// box) keeps its limit in a validator of its own, which replaces any other.
// Boxes of other kinds are left as they are.
void SetTextLimit(QWidget* box, int limit);

// The characters of a text as a column counts them.
int TextCharacters(const QString& text);

}  // namespace vx

#pragma once
#include <string>

class QLabel;

namespace vx {
struct DatabaseRef;

// Shows the third picture of lib/images.dat in `box`. The file's reader ends
// the program with its coded message when the file cannot be opened or read.
// The database is not used.
void ShowImageSetPicture(DatabaseRef& db, QLabel* box);

// Shows a stored picture (the bytes of an image file) in `box`; bytes that are
// no picture leave the box as it was.
void ShowPictureBytes(QLabel* box, const std::string& bytes);

}  // namespace vx

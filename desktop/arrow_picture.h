#pragma once
// The pictures of the flow pages' arrows, drawn by the program itself.
#include <string>

namespace vx {

// A 24 x 24 picture (PNG bytes) of an arrow: "1" up, "2" down, "3" left,
// any other text right.
std::string ArrowPicture(const std::string& direction);

}  // namespace vx

#pragma once
// Opening a local file or a web address with the program the desktop
// associates with it (the browser, a help viewer).
#include <functional>
#include <string>

namespace vx {

// True for an absolute http or https address with a host; nothing else is
// handed to the browser.
bool IsWebAddress(const std::string& address);

// Opens a local file (an absolute path) with its associated program; true
// when the desktop accepted it.
bool OpenLocalFile(const std::string& path);

// Opens a web address in the browser; false (and nothing opened) for
// anything that IsWebAddress refuses.
bool OpenWebAddress(const std::string& address);

// Replaces the desktop's opener (tests); an empty function restores it. The
// opener receives a file:// or web address.
using AddressOpener = std::function<bool(const std::string&)>;
void SetAddressOpener(AddressOpener opener);

}  // namespace vx

#pragma once
// Seals the protected files of a program folder anew: files of the earlier
// format take the format of new files, and a folder's secret can be replaced
// by a new random key.
#include <string>
#include <vector>

namespace vx::setup {

struct ResealOptions {
  std::string dir;
  // A new random key replaces the folder's secret: every protected file is
  // sealed under it, and the setting is written once they all are.
  bool newKey = false;
};

// Seals every protected file under lib/ (value files and protected tables,
// found by their content) as the folder's secret seals new files; files
// sealed so already are left alone (all of them with newKey). Every file is
// read with the folder's secret first, and one that cannot be read stops it
// before anything is written. With newKey the files are written beside the
// old ones and put in place together with the setting: a failure leaves the
// folder as it was. False with a message in `error`; `sealed` receives the
// names (under lib/) of the files sealed anew. A re-seal under a new key
// that was cut short (a crash, a kill) is first finished, when the setting
// names its key already, or else undone; `ended` then says which.
bool ResealFolder(const ResealOptions& options, std::vector<std::string>& sealed, std::string& error,
                  std::string* ended = nullptr);

}  // namespace vx::setup

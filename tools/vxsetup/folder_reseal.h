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
// sealed so already are left alone (all of them with newKey). It takes the
// folder's lock and ends what a command cut short left first (see
// EndCutShortCommands; `notes` receives a line for each). Every file is read
// with the folder's secret first, and one that cannot be read stops it
// before anything is written. With newKey the files are written beside the
// old ones and put in place together with the setting: a failure leaves the
// folder as it was, or, when even that fails, as the next command ends it.
// False with a message in `error`; `sealed` receives the names (under lib/)
// of the files sealed anew.
bool ResealFolder(const ResealOptions& options, std::vector<std::string>& sealed, std::string& error,
                  std::vector<std::string>* notes = nullptr);

// Ends a re-seal under a new key of the program folder `dir` that was cut
// short: once the setting names the new key, its remains go (the old
// files); before, the old files are put back and the folder keeps its
// secret. Files staged and never put in place go either way. An old file
// kept with no re-seal under way goes when the file beside it opens under
// the folder's secret; otherwise it stops this with a message that says
// which of the two opens. `notes` receives a line when it ended something.
// False with a message when something left cannot be put right.
bool EndCutShortReseal(const std::string& dir, std::vector<std::string>& notes, std::string& error);

}  // namespace vx::setup

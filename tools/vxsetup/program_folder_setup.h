#pragma once
// Makes a program folder: the deliverables, lib/ with its data files, the
// folders the programs expect, help and the two ini files.
#include <optional>
#include <string>
#include <vector>

namespace vx::setup {

struct FolderSetupOptions {
  std::string dir;
  // Connection settings for lib/Connect.dat; an option not given stays empty
  // (or takes the demo value with `demo`).
  std::optional<std::string> server, port, database, user, password, kind;
  // The database engine: "sqlite" (default), "postgresql" or "mariadb".
  std::optional<std::string> engine;
  bool demo = false;   // the demo folder on the embedded database
  bool force = false;  // replace files that are already there
  // Folder whose vx_his and *.so files are copied in; empty: none.
  std::string deliverablesFrom;
};

// False with a message in `error`. Without `force` nothing is written when any
// of the files to make is already there. It takes the folder's lock (making
// the folder first when it is missing) and ends what a command cut short
// left there first (see EndCutShortCommands; `notes` receives a line for
// each). The embedded database the folder has is kept, with its rows.
bool MakeProgramFolder(const FolderSetupOptions& options, std::string& error,
                       std::vector<std::string>* notes = nullptr);

// Sets the program folder of this process for the lifetime of the guard, so
// that the settings and paths of that folder are used.
class ScopedProgramFolder {
 public:
  explicit ScopedProgramFolder(const std::string& dir);
  ~ScopedProgramFolder();
  ScopedProgramFolder(const ScopedProgramFolder&) = delete;
  ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;

 private:
  std::string previous_;
};

}  // namespace vx::setup

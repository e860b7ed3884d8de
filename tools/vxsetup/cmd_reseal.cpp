// The command that seals a program folder's protected files anew.
#include <iostream>

#include "tools/vxsetup/commands.h"
#include "tools/vxsetup/folder_lock.h"
#include "tools/vxsetup/folder_reseal.h"

namespace vx::setup {

int RunReseal(const CommandArgs& args) {
  if (args.positional.size() != 1) return 2;
  ResealOptions options;
  options.dir = args.positional[0];
  // has() is true whether --new-key was parsed as a switch or as an option.
  options.newKey = args.has("new-key");
  std::vector<std::string> sealed, notes;
  std::string error;
  const bool ok = ResealFolder(options, sealed, error, &notes);
  // The notes are printed before the failure check, so what was cleaned up still shows when the
  // reseal fails.
  PrintNotes("reseal", notes);
  if (!ok) {
    std::cerr << "vxsetup reseal: " << error << "\n";
    return 1;
  }
  for (const std::string& name : sealed) std::cout << "sealed anew: lib/" << name << "\n";
  if (options.newKey) std::cout << "the folder's data-file secret is a new random key\n";
  // The closing line is written only when no file was resealed and no new key was asked for.
  if (sealed.empty() && !options.newKey) std::cout << "every protected file is sealed as new files are\n";
  return 0;
}

}  // namespace vx::setup

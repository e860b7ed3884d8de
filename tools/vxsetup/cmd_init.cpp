/*
 * Runs init. It gathers the folder path and any connection settings given on the command line into
 * FolderSetupOptions, has MakeProgramFolder build the folder, writes that call's notes, and then
 * reports the folder as an absolute, normalized path or gives the error.
 */
#include <filesystem>
#include <iostream>

#include "platform/os/program_folder.h"
#include "tools/vxsetup/commands.h"
#include "tools/vxsetup/folder_lock.h"
#include "tools/vxsetup/program_folder_setup.h"

namespace vx::setup {

int RunInit(const CommandArgs& args) {
  if (args.positional.size() != 1) return 2;
  FolderSetupOptions o;
  o.dir = args.positional[0];
  // An option missing from the command line stays nullopt, so MakeProgramFolder can tell "not
  // given" from "given empty": "--user=" yields an empty string.
  auto given = [&](const char* name) -> std::optional<std::string> {
    if (!args.options.count(name)) return std::nullopt;
    return args.option(name);
  };
  o.server = given("server");
  o.port = given("port");
  o.database = given("database");
  o.user = given("user");
  o.password = given("password");
  o.kind = given("kind");
  o.engine = given("db");
  o.demo = args.has("demo");
  o.force = args.has("force");
  // The deliverables are the ones built or installed beside this tool.
  o.deliverablesFrom = std::filesystem::path(ProgramFilePath()).parent_path().string();

  std::string error;
  std::vector<std::string> notes;
  const bool made = MakeProgramFolder(o, error, &notes);
  // The notes are written before the result is checked, so they appear even when the folder could
  // not be made.
  PrintNotes("init", notes);
  if (!made) {
    std::cerr << "vxsetup init: " << error << "\n";
    return 1;
  }
  std::cout << "program folder ready: " << std::filesystem::absolute(o.dir).lexically_normal().string() << "\n";
  return 0;
}

}  // namespace vx::setup

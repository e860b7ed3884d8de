// vxsetup: makes program folders and works on their data files.
//   vxsetup COMMAND [arguments]      vxsetup help
#include <iostream>
#include <string>
#include <vector>

#include "tools/vxsetup/cmd_add_user.h"
#include "tools/vxsetup/commands.h"

namespace {

using vx::setup::CommandArgs;

// One row of the command table: the name matched against the first argument, the usage text
// printed in help and after errors, the option lists handed to the parser, and the function that
// runs the command.
struct Command {
  const char* name;
  const char* usage;
  // Options that take a value, such as "port" for init; switches take none.
  std::vector<std::string> valueOptions;
  std::vector<std::string> switches;
  int (*run)(const CommandArgs&);
};

// One line per command; each group's functions live in its cmd_*.cpp file.
const std::vector<Command>& Commands() {
  // Built once, on the first call, and shared by PrintUsage and main.
  static const std::vector<Command> table = {
      {"init",
       "init DIR [--db sqlite|postgresql|mariadb] [--server S] [--port P] [--database D] [--user U] "
       "[--password W] [--kind K] [--demo] [--force]\n    makes a program folder with its database: the "
       "embedded data/his.db (sqlite), or a server's database (tried first); the missing tables are made, "
       "--demo loads the demo data into empty tables, and the rows a database holds stay. DIR must be empty "
       "or a program folder, and no file is replaced without --force; a failed init leaves DIR as it was",
       {"server", "port", "database", "user", "password", "kind", "db"}, {"demo", "force"}, vx::setup::RunInit},
      {"schema", "schema DIR [--demo]\n    makes the missing tables in DIR's database (and loads the demo data, "
       "whole or not at all, into empty tables)",
       {}, {"demo"}, vx::setup::RunSchema},
      {"sql", "sql DIR STATEMENT\n    runs one statement of the system's dialect on DIR's database; prints the "
       "rows (fields separated by \"|\") or the number of rows changed",
       {}, {}, vx::setup::RunSql},
      {"encrypt", "encrypt TEXT [--dir DIR | --key K]\n    enciphers TEXT with the folder's cipher key",
       {"dir", "key"}, {}, vx::setup::RunEncrypt},
      {"decrypt", "decrypt TEXT [--dir DIR | --key K]\n    deciphers TEXT with the folder's cipher key",
       {"dir", "key"}, {}, vx::setup::RunDecrypt},
      {"show", "show FILE [--password P] [--dir DIR]\n    prints the values of a data file, one per line",
       {"password", "dir"}, {}, vx::setup::RunShow},
      {"add-user", "add-user DIR LOGIN ROLE\n    adds an active account; the password is read from standard input",
       {}, {}, vx::setup::RunAddUser},
      {"set-user", "set-user DIR LOGIN [ROLE]\n    writes lib/userinfo.dat for LOGIN, an account of DIR's database",
       {}, {}, vx::setup::RunSetUser},
      {"reseal", "reseal DIR [--new-key]\n    writes DIR's protected files of the earlier format in the current one; "
       "--new-key\n    seals them all under a new random data-file key, or changes nothing",
       {}, {"new-key"}, vx::setup::RunReseal},
  };
  return table;
}

// Each usage text may span two lines, since it holds its own "\n" before the description.
void PrintUsage(std::ostream& out) {
  out << "usage: vxsetup COMMAND [arguments]\n";
  for (const Command& c : Commands()) out << "  vxsetup " << c.usage << "\n";
  out << "Every command given a DIR but encrypt, decrypt and show writes it: one at a time, and none while a "
         "program runs from DIR.\n";
}

}  // namespace

int main(int argc, char** argv) {
  // No command given is an error: the usage goes to stderr and the exit code is 2. "help" or
  // "--help" prints it to stdout with 0.
  if (argc < 2 || std::string(argv[1]) == "help" || std::string(argv[1]) == "--help") {
    PrintUsage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 2 : 0;
  }
  const std::string name = argv[1];
  // Names are compared exactly, so "Init" matches no command and ends at the unknown-command
  // message.
  for (const Command& c : Commands()) {
    if (name != c.name) continue;
    CommandArgs args;
    std::string error;
    // Only the words after the command name are parsed, with that command's own value options and
    // switches. Parse errors exit with 2 before the command runs.
    if (!vx::setup::ParseCommandArgs(std::vector<std::string>(argv + 2, argv + argc), c.valueOptions, c.switches,
                                     args, error)) {
      std::cerr << "vxsetup " << name << ": " << error << "\nusage: vxsetup " << c.usage << "\n";
      return 2;
    }
    int code = c.run(args);
    // A command returning 2 has its usage line added on stderr. Any other code is returned
    // unchanged.
    if (code == 2) std::cerr << "usage: vxsetup " << c.usage << "\n";
    return code;
  }
  // Reached only when no name in the table equals argv[1].
  std::cerr << "vxsetup: unknown command \"" << name << "\"\n";
  PrintUsage(std::cerr);
  return 2;
}

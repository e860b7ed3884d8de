/*
 * Splits a command's arguments into positional arguments, value options and switches, and checks
 * each --name against the lists the command knows.
 */
#include "tools/vxsetup/command_args.h"

#include <algorithm>

namespace vx::setup {
namespace {
bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}
}  // namespace

bool ParseCommandArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                      const std::vector<std::string>& switchNames, CommandArgs& out, std::string& error) {
  // The result is cleared first, so values from an earlier parse never mix in.
  out = CommandArgs();
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An argument shorter than three characters, or one without a leading "--", is positional, so
    // "-x" is not an option. "--" ends option parsing, and every later "--name" is then
    // positional.
    if (optionsEnded || a.size() < 3 || a.compare(0, 2, "--") != 0) {
      if (a == "--") {
        optionsEnded = true;
        continue;
      }
      out.positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2), value;
    const size_t eq = name.find('=');
    const bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    // A switch name written with "=value" is not a switch. It is accepted only when the same name
    // is also a value option; otherwise it is unknown.
    if (Contains(switchNames, name) && !inlineValue) {
      out.switches.insert(name);
    } else if (Contains(valueOptions, name)) {
      if (!inlineValue) {
        if (i + 1 >= args.size()) {
          error = "option --" + name + " needs a value";
          return false;
        }
        // The next argument is taken as the value even when it starts with "--": "--user --demo"
        // sets user to "--demo".
        value = args[++i];
      }
      // A repeated option keeps its last value.
      out.options[name] = value;
    } else {
      error = "unknown option --" + name;
      return false;
    }
  }
  return true;
}

}  // namespace vx::setup

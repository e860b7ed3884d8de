#pragma once
// Command-line arguments of one vxsetup command: positional arguments,
// "--name value" (or "--name=value") options and "--name" switches.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vx::setup {

struct CommandArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::set<std::string> switches;

  bool has(const std::string& name) const { return options.count(name) || switches.count(name); }
  std::string option(const std::string& name, const std::string& fallback = std::string()) const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
};

// Parses `args` for a command that knows `valueOptions` and `switchNames`
// (names without "--"). False with a message in `error` for an unknown
// option or an option without its value.
bool ParseCommandArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                      const std::vector<std::string>& switchNames, CommandArgs& out, std::string& error);

}  // namespace vx::setup

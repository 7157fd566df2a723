// halvorn-cli: the headless face of the same core and host as the front panel.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "cli/help.h"
#include "cli/registry.h"
#include "cli/source_loading.h"

namespace halvorn::cli {
namespace {

// --help or -h before any "--": the command's help instead of its run.
bool asksForHelp(const std::vector<std::string>& args) {
    // Arguments after "--" are operands: "inspect -- --help" is about a file called "--help",
    // while "inspect --help" asks for help.
    for (const auto& arg : args) {
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

// Flags and options a command declares, as the parser takes them.
int runParsed(const Command& command, const std::vector<std::string>& args) {
    std::set<std::string> flags;
    std::set<std::string> options;
    // An option without a value name is a flag; one with a value name takes an argument. Parser
    // and help text thus work from the same table.
    for (const auto& option : command.help.options) (option.value.empty() ? flags : options).insert(option.name);
    const auto line = parseCommandLine(command.name, command.usage, args, flags, options);
    if (!line) return kExitUsage;
    return command.parsed(*line);
}

// The pointer leads into the registry's list and is not a copy; nullptr means no command has that
// name.
const Command* findCommand(const std::string& name) {
    const auto& all = commands();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Command& c) { return c.name == name; });
    return it == all.end() ? nullptr : &*it;
}

int unknownCommand(const std::string& name) {
    std::cerr << "halvorn-cli: unknown command '" << name << "'\n" << toolHelp();
    return kExitUsage;
}

// The tool's own words are tried before the registry, so a command named "help" could not be
// reached. Help that was asked for goes to stdout with success; a call without arguments gets it
// on stderr as a usage error.
int runTool(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::cerr << toolHelp();
        return kExitUsage;
    }
    if (args[0] == "--version") {
        std::cout << "halvorn-cli " << HALVORN_VERSION << "\n";
        return kExitSuccess;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        if (args.size() > 1) {
            const Command* command = findCommand(args[1]);
            if (command == nullptr) return unknownCommand(args[1]);
            std::cout << commandHelp(*command);
        } else {
            std::cout << toolHelp();
        }
        return kExitSuccess;
    }
    const Command* command = findCommand(args[0]);
    if (command == nullptr) return unknownCommand(args[0]);
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Comes before parsing, so help is shown even when the other arguments are invalid.
    if (asksForHelp(rest)) {
        std::cout << commandHelp(*command);
        return kExitSuccess;
    }
    try {
        // Commands without a parsed handler receive the raw arguments and interpret them
        // themselves.
        return command->parsed ? runParsed(*command, rest) : command->run(rest);
    } catch (const std::exception& error) {
        std::cerr << "halvorn-cli: " << error.what() << "\n";
        return kExitFailed;
    }
}

}  // namespace
}  // namespace halvorn::cli

int main(int argc, char** argv) {
    // Drops the program name, so args[0] in runTool is the command.
    return halvorn::cli::runTool(std::vector<std::string>(argv + 1, argv + argc));
}

// halvorn-cli: the headless face of the same core and host as the front panel.

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "cli/registry.h"

namespace {

void printUsage(std::ostream& out) {
    out << "Usage: halvorn-cli COMMAND [ARGS]\n\nCommands:\n";
    auto sorted = halvorn::cli::commands();
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& command : sorted) out << "  " << command.usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printUsage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? halvorn::cli::kExitUsage : halvorn::cli::kExitSuccess;
    }
    if (args[0] == "--version") {
        std::cout << "halvorn-cli " << HALVORN_VERSION << "\n";
        return halvorn::cli::kExitSuccess;
    }
    for (const auto& command : halvorn::cli::commands()) {
        if (command.name == args[0]) {
            try {
                return command.run(std::vector<std::string>(args.begin() + 1, args.end()));
            } catch (const std::exception& error) {
                std::cerr << "halvorn-cli: " << error.what() << "\n";
                return halvorn::cli::kExitFailed;
            }
        }
    }
    std::cerr << "halvorn-cli: unknown command '" << args[0] << "'\n";
    printUsage(std::cerr);
    return halvorn::cli::kExitUsage;
}

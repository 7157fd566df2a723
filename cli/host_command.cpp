// `halvorn-cli host COMMAND [JSON-ARGS]`: one host command by name, the same
// dispatcher the application uses. There is no window here, so the dialog
// commands answer with an error instead of a dialog.

#include <QCoreApplication>
#include <algorithm>
#include <iostream>

#include "cli/registry.h"
#include "core/common/json.h"
#include "host/host_commands.h"
#include "host/host_dialogs.h"
#include "host/reveal.h"

namespace halvorn::cli {
namespace {

// Validates the name and the JSON first, so a usage error starts no Qt application. The command
// then runs once, with its result on stdout or its error on stderr.
int runHostCommand(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) {
        std::cerr << "Usage: halvorn-cli host COMMAND [JSON-ARGS]\nCommands:";
        for (const auto& name : host::hostCommandNames()) std::cerr << " " << name;
        std::cerr << "\n";
        return kExitUsage;
    }
    const std::string& command = args[0];
    const auto& names = host::hostCommandNames();
    // Unknown names are caught here to give kExitUsage; a failure reported by the dispatcher gives
    // kExitFailed instead.
    if (std::find(names.begin(), names.end(), command) == names.end()) {
        std::cerr << "halvorn-cli: unknown host command '" << command << "'\n";
        return kExitUsage;
    }
    // With no second argument the command receives an empty object, not null.
    Json arguments = Json::object();
    if (args.size() == 2) {
        try {
            arguments = Json::parse(args[1]);
        } catch (const Json::parse_error& error) {
            std::cerr << "halvorn-cli: JSON-ARGS is not valid JSON: " << error.what() << "\n";
            return kExitUsage;
        }
    }

    // QProcess (reveal, URL launch) wants an application object.
    static int argc = 1;
    // A writable array, because argv holds pointers to non-const char, to which a string literal
    // does not convert.
    static char name[] = "halvorn-cli";
    // Ends with a null pointer as main's argv does. QCoreApplication keeps referring to argc and
    // argv, so they must outlive it, which static storage ensures.
    static char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    // services holds plain pointers to these two locals and does not own them. Both must stay
    // alive until the dispatch has returned.
    host::NoWindowDialogs dialogs("halvorn-cli");
    host::QtProcessLauncher launcher;
    host::HostServices services;
    services.dialogs = &dialogs;
    services.launcher = &launcher;

    const host::HostCommandResult result = host::dispatchHostCommand(command, arguments, services);
    if (!result.ok) {
        std::cerr << result.error << "\n";
        return kExitFailed;
    }
    std::cout << dumpJson(result.value) << "\n";
    return kExitSuccess;
}

// Registered through .run, which passes the raw argument strings, so this handler counts and
// checks them itself; the other commands use .parsed. Designated initialisers must follow member
// order, so .run stands before .help. The name list for COMMAND is fetched while this object is
// constructed, so hostCommandNames has to work during static initialisation, when objects in other
// source files may not exist yet.
const CommandRegistrar registrar(Command{
    .name = "host",
    .usage = "host COMMAND [JSON-ARGS]",
    .run = runHostCommand,
    .help = {.summary = "Calls one host command by name, through the same dispatcher as the application, and prints "
                        "its JSON result; its error text goes to stderr. There is no window here, so the dialog "
                        "commands answer with an error instead of a dialog.",
             .arguments = {{"COMMAND", "the host command's name", host::hostCommandNames()},
                           {"JSON-ARGS", "its arguments as one JSON object (none: {})", {}}},
             .exitCodes = {{kExitSuccess, "the command's result is on stdout"},
                           {kExitFailed, "the command failed (its error text on stderr)"},
                           {kExitUsage, "usage error: no such host command, or JSON-ARGS is not valid JSON"}},
             .examples = {"halvorn-cli host default_output_folder"}}});

}  // namespace
}  // namespace halvorn::cli

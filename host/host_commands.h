#pragma once
// The host command catalogue by name: a command name and a record of named
// arguments (camelCase) in, one JSON value or one error text out. Arguments are
// checked before a command runs; a missing or mistyped one fails with a text
// naming the command and the argument.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/json.h"
#include "host/file_services.h"
#include "host/host_dialogs.h"
#include "host/reveal.h"

namespace halvorn::host {

// What the commands reach outside themselves; tests replace each part.
struct HostServices {
    HostDialogs* dialogs = nullptr;
    ProcessLauncher* launcher = nullptr;
    EnvironmentLookup environment = processEnvironment();
    std::function<std::chrono::system_clock::time_point()> clock = [] { return std::chrono::system_clock::now(); };
    DesktopPlatform platform = currentDesktopPlatform();
};

struct HostCommandResult {
    bool ok = true;
    Json value;         // the result when ok (null for commands that answer nothing)
    std::string error;  // the error text when not ok

    static HostCommandResult success(Json value) { return {true, std::move(value), {}}; }
    static HostCommandResult failure(std::string error) { return {false, Json(), std::move(error)}; }
};

// Runs one command to completion. Never throws: every failure, unknown command
// and argument error included, comes back as its text.
HostCommandResult dispatchHostCommand(std::string_view command, const Json& arguments, HostServices& services);

// Every command name of the catalogue, in catalogue order.
const std::vector<std::string>& hostCommandNames();

}  // namespace halvorn::host

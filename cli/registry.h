#pragma once
// halvorn-cli commands register themselves from their own files, so each command
// lives beside nothing but its own code.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/json.h"
#include "core/intake/records.h"

namespace halvorn::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailed = 1;  // the action or command failed; message on stderr
inline constexpr int kExitUsage = 2;   // usage error or unreadable source
inline constexpr int kExitDamaged = 3; // finished, but what it read was damaged (each damaged file named on stderr)

// kExitDamaged in place of kExitSuccess when any of the files was read only in
// part; any other status as it is.
int withDamage(int status, const std::vector<ScannedFile>& files);

using CommandFunction = std::function<int(const std::vector<std::string>& args)>;

struct Command {
    std::string name;
    std::string usage;  // one line, shown by `halvorn-cli` without arguments
    CommandFunction run;
};

void registerCommand(Command command);
const std::vector<Command>& commands();

struct CommandRegistrar {
    explicit CommandRegistrar(Command command) { registerCommand(std::move(command)); }
};

// `inspect FILE --json` prints {"file": …} and then one key per section that has
// something to say about the file, in ascending `order`.
struct InspectSection {
    int order = 0;
    std::string key;
    std::function<std::optional<Json>(const ScannedFile& file, const Bytes& content)> build;
    // Readable text for `inspect FILE` without --json; may be empty.
    std::function<std::string(const Json& section)> describe;
};

void registerInspectSection(InspectSection section);
std::vector<InspectSection> inspectSections();  // sorted by order

struct InspectSectionRegistrar {
    explicit InspectSectionRegistrar(InspectSection section) { registerInspectSection(std::move(section)); }
};

}  // namespace halvorn::cli

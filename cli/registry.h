#pragma once
// halvorn-cli commands register themselves from their own files, so each command
// lives beside nothing but its own code.

#include <functional>
#include <map>
#include <optional>
#include <set>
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

// The parsed arguments of a command: flags without a value (--json), options
// with one (--out DIR or --out=DIR) and the positional arguments, in order.
struct CommandLine {
    std::vector<std::string> positionals;
    std::set<std::string> flags;
    std::map<std::string, std::string> options;

    bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    std::optional<std::string> option(const std::string& name) const;
};

// A flag (no `value`) or an option taking a value named `value` ("DIR").
// `choices` are the values it takes, for the help and the shell's completion;
// the command itself rejects any other.
struct CommandOption {
    std::string name;
    std::string value;
    std::string help;
    std::vector<std::string> choices;
};

// A positional argument ("SOURCE"), with the words it may be, when they are few.
struct CommandArgument {
    std::string name;
    std::string help;
    std::vector<std::string> choices;
};

struct ExitCode {
    int code = 0;
    std::string meaning;
};

// 0, 1, 2 and 3 as every command that reads a source uses them.
std::vector<ExitCode> standardExitCodes();
// The same, and 130/143 for the commands that write a package and stop cleanly on SIGINT/SIGTERM.
std::vector<ExitCode> packageExitCodes();

// --out DIR as given, made absolute against the working directory: on the
// command line a relative folder means one below where the person stands.
std::optional<std::string> outputFolderOption(const CommandLine& line);

// The help text `halvorn-cli COMMAND --help`, the man page and the bash
// completion are all made from this.
struct CommandHelp {
    std::string summary;  // what the command does; the first sentence stands alone in listings
    std::vector<CommandArgument> arguments;
    std::vector<CommandOption> options;  // "--mock" is accepted by every command; list it where it means something
    std::vector<ExitCode> exitCodes = standardExitCodes();
    std::vector<std::string> examples;
};

// A command either declares its options in `help` and gets them parsed
// (`parsed`), or takes its arguments as given (`run`, e.g. `host`, whose
// JSON-ARGS may be anything).
using CommandFunction = std::function<int(const std::vector<std::string>& args)>;
using ParsedCommandFunction = std::function<int(const CommandLine& line)>;

struct Command {
    std::string name;
    std::string usage;  // one line: the command and its arguments, without "halvorn-cli"
    CommandFunction run;
    CommandHelp help;
    ParsedCommandFunction parsed;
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

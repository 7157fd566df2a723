/*
 * Keeps two process-wide tables, one of commands and one of inspect sections, that registrar
 * objects append to as they are constructed. The accessors hand the tables out: commands by
 * reference in registration order, sections as a sorted copy. The other functions give the
 * commands shared exit codes and a shared reading of --out.
 */
#include "cli/registry.h"

#include <algorithm>
#include <filesystem>

namespace halvorn::cli {

namespace {
// Function-local statics: registrars in other files run during static
// initialisation, in an order the language does not fix.
std::vector<Command>& commandTable() {
    static std::vector<Command> table;
    return table;
}
std::vector<InspectSection>& sectionTable() {
    static std::vector<InspectSection> table;
    return table;
}
}  // namespace

int withDamage(int status, const std::vector<ScannedFile>& files) {
    if (status != kExitSuccess) return status;
    const bool damaged = std::any_of(files.begin(), files.end(), [](const ScannedFile& f) { return f.damage.has_value(); });
    return damaged ? kExitDamaged : status;
}

std::optional<std::string> CommandLine::option(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> outputFolderOption(const CommandLine& line) {
    auto out = line.option("--out");
    if (!out || out->empty()) return out;
    std::error_code error;
    const auto absolute = std::filesystem::absolute(*out, error);
    // The clean-up is textual and follows no symbolic links: from /home/u, "../x/./y" becomes
    // /home/x/y. If the absolute path can't be had, the value stays as given.
    if (!error) *out = absolute.lexically_normal().string();
    return out;
}

std::vector<ExitCode> standardExitCodes() {
    return {
        {kExitSuccess, "success"},
        {kExitFailed, "the action failed (its message on stderr)"},
        {kExitUsage, "usage error, or the source could not be read"},
        {kExitDamaged, "finished, but what it read was damaged (every damaged file named on stderr)"},
    };
}

std::vector<ExitCode> packageExitCodes() {
    std::vector<ExitCode> codes = standardExitCodes();
    // 130 is 128 + 2 and 143 is 128 + 15, the statuses stoppedExitStatus gives for these signals;
    // the two must agree.
    codes.push_back({130, "stopped by SIGINT (Ctrl-C); the package stays marked incomplete (INCOMPLETE.txt)"});
    codes.push_back({143, "stopped by SIGTERM; the package stays marked incomplete (INCOMPLETE.txt)"});
    return codes;
}

void registerCommand(Command command) {
    commandTable().push_back(std::move(command));
}

const std::vector<Command>& commands() {
    return commandTable();
}

void registerInspectSection(InspectSection section) {
    sectionTable().push_back(std::move(section));
}

std::vector<InspectSection> inspectSections() {
    auto sections = sectionTable();
    // Sections with the same order keep their registration order. The copy leaves the table itself
    // unsorted.
    std::stable_sort(sections.begin(), sections.end(),
                     [](const InspectSection& a, const InspectSection& b) { return a.order < b.order; });
    return sections;
}

}  // namespace halvorn::cli

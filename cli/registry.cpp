#include "cli/registry.h"

#include <algorithm>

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
    std::stable_sort(sections.begin(), sections.end(),
                     [](const InspectSection& a, const InspectSection& b) { return a.order < b.order; });
    return sections;
}

}  // namespace halvorn::cli

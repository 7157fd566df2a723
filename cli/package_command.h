#pragma once
// What backup, export-midi and export-sysex share: the session log the package
// carries, the progress bar on stderr, and one native export run whose package
// path goes to stdout.

#include <string>
#include <vector>

#include "cli/source_loading.h"
#include "core/package/export_records.h"
#include "host/export_package.h"

namespace halvorn::cli {

// Runs exportArgs.action over the loaded source into a new package below
// exportArgs.parentDestination; fills the source entries, session log, report
// and progress itself. Prints the package path and returns kExitSuccess, or
// prints "halvorn-cli: COMMAND: reason" and returns kExitFailed.
// The source's records are moved into the run (a disk's analyses can be
// large): `loaded` keeps its descriptor and unreadable files only. With
// `package` the run writes into that package instead of making one.
// Before a new package is made below `destination`: one line on stderr naming
// the incomplete packages earlier runs left there (and the temporary files of
// theirs that were removed), when there are any.
// The session log a package of the loaded source begins with: the
// application's opening lines, then the load, in English.
std::vector<std::string> sessionLogOf(const LoadedSource& loaded);

void reportIncompletePackages(const std::string& command, const std::string& destination);

int runPackageExport(const std::string& command, LoadedSource& loaded, host::ExportPackageArgs exportArgs,
                     ExportResult& result, host::OpenedPackage* package = nullptr);

}  // namespace halvorn::cli

#pragma once
// The back-up action: every source file copied untouched into original_files/,
// the disk image also into image/ on request, then the closing step.

#include "core/package/export_records.h"

namespace halvorn {

// Each copy is streamed from the source and verified: the bytes read must be
// the ones the scan saw (checked before the copy takes its name) and the copy
// must read back identical (else it is taken back). A failed or mismatching copy is counted, described
// in the messages and marked in the manifest, and the action goes on; the
// package then ends "incomplete", never "complete". Only a failure of the
// closing step propagates.
ExportResult backUpFiles(ExportRequest& request);

// The package path a back-up gives the source file at `sourcePath` when no
// other file lands on the same name: "original_files/" and the path.
std::string backupTarget(const std::string& sourcePath);

// Whether a back-up of files at these source paths, or of any of them, gives
// every file its backupTarget: no two land on the same package name (names
// that sanitise alike, or differ only in case). A copy may then take its name
// as soon as it is made, before the back-up hands out names.
bool everyFileLandsOnItsOwnName(const std::vector<std::string>& sourcePaths);

}  // namespace halvorn

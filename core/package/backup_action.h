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

}  // namespace halvorn

#include <stdexcept>

#include "core/midi/midi_export.h"
#include "core/package/backup_action.h"
#include "core/package/export_records.h"

namespace halvorn {

ExportResult runExportAction(ExportRequest& request) {
    if (request.writer == nullptr) throw std::invalid_argument("The export request has no package writer.");
    if (request.action == kActionBackup) return backUpFiles(request);
    if (request.action != kActionVoiceSysex) return exportMidiOnly(request);
    // The MIDI and voice SysEx exports join here as they land; until then a
    // request for them fails before anything is written.
    throw std::runtime_error("The \"" + request.action + "\" export action is not available in this build.");
}

}  // namespace halvorn

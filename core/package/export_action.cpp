#include <stdexcept>

#include "core/midi/midi_export.h"
#include "core/package/backup_action.h"
#include "core/package/export_records.h"
#include "core/voice/voice_sysex_export.h"

namespace halvorn {

ExportResult runExportAction(ExportRequest& request) {
    if (request.writer == nullptr) throw std::invalid_argument("The export request has no package writer.");
    if (request.action == kActionBackup) return backUpFiles(request);
    if (request.action != kActionVoiceSysex) return exportMidiOnly(request);
    return exportVoiceSysex(request);
}

}  // namespace halvorn

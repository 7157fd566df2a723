/*
 * Runs one export action with its writer wrapped in a ledger, so that a failure can name the files
 * that did not land.
 */
#include <stdexcept>

#include "core/midi/midi_export.h"
#include "core/package/backup_action.h"
#include "core/package/export_records.h"
#include "core/package/package_faults.h"
#include "core/voice/voice_sysex_export.h"

namespace halvorn {

namespace {

ExportResult dispatch(ExportRequest& request) {
    if (request.action == kActionBackup) return backUpFiles(request);
    // "midi" and unknown action texts alike end up here.
    if (request.action != kActionVoiceSysex) return exportMidiOnly(request);
    return exportVoiceSysex(request);
}

// The route's writer goes back into the request however the action ends.
class WriterSwap {
public:
    WriterSwap(ExportRequest& request, PackageWriter& replacement) : request_(request), route_(request.writer) {
        request_.writer = &replacement;
    }
    ~WriterSwap() { request_.writer = route_; }
    WriterSwap(const WriterSwap&) = delete;
    WriterSwap& operator=(const WriterSwap&) = delete;

private:
    ExportRequest& request_;
    PackageWriter* route_;
};

}  // namespace

ExportResult runExportAction(ExportRequest& request) {
    if (request.writer == nullptr) throw std::invalid_argument("The export request has no package writer.");
    WriteLedger ledger(*request.writer);
    // Declared after the ledger and so destroyed before it: request.writer never points at a dead
    // ledger.
    const WriterSwap swap(request, ledger);
    try {
        return dispatch(request);
    } catch (const PackageIncompleteError&) {
        // Already the final error; the handler below would abandon the package a second time.
        throw;
    } catch (const std::exception& error) {
        // Ends by throwing, so no return follows.
        abandonPackage(request, ledger, error.what());
    }
}

}  // namespace halvorn

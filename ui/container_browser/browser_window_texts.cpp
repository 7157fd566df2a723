/*
 * Builds the fixed English texts of the container browser window from the source, the file summary
 * and the stored package name and time. The functions keep no state, so the controller can call
 * them anew whenever its model changes. Chip definitions are text keys, not texts, and are
 * translated by the caller.
 */
#include "ui/container_browser/browser_window_texts.h"

namespace halvorn {

std::string sourceLine(const std::optional<SourceDescriptor>& source, std::size_t fileCount) {
    if (!source) return "No source loaded";
    return source->label + " / " + std::to_string(fileCount) + " files";
}

std::vector<ToolbarChip> toolbarChips(const FileSummary& summary) {
    // The chip lights up from a count of 1: 3 gives "Sequences 3" lit, 0 gives "Sequences 0"
    // unlit.
    auto counted = [](std::string key, const std::string& label, std::int64_t count, std::string definition) {
        return ToolbarChip{std::move(key), label + " " + std::to_string(count), count > 0, std::move(definition)};
    };
    // The first two count files as the RESCUE page's T01 and SEQ do; the
    // category list beside the table counts the items inside them.
    return {
        counted("containers", "Containers", summary.allDataContainers, "panel.counterT01"),
        counted("sequences", "Sequences", summary.sequenceContainers, "panel.counterSeq"),
        counted("sysex", "SysEx", summary.sysexCandidates, "panel.chipReadySysex"),
        summary.canExportMidi ? ToolbarChip{"midi", "MIDI ready", true} : ToolbarChip{"midi", "MIDI pending", false}};
}

std::string exportSysexTooltip(const FileSummary& summary) {
    return summary.canExportSysex ? "Use the main hardware window for SysEx export from source bytes."
                                  : "No SysEx export is available for the current source.";
}

std::string exportMidiTooltip(const FileSummary& summary) {
    return summary.canExportMidi ? "Use the main hardware window for validated MIDI export."
                                 : "MIDI conversion pending native Yamaha decoder.";
}

std::string packageStatusText(const std::optional<std::string>& packageName) {
    // Only an absent name reads "not created"; a name that is present is shown as it is, even when
    // empty.
    return "Package: " + (packageName ? *packageName : std::string("not created"));
}

std::string updatedStatusText(const std::string& savedAt) {
    return "Updated: " + (savedAt.empty() ? std::string("local") : savedAt);
}

}  // namespace halvorn

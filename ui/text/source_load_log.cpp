/*
 * Turns the result of a source load into translated log messages. The source kind picks the first
 * message and decides whether the scan summary is added; the detection of each file picks its own
 * line and the counter it raises. Nothing is kept between calls, so the same input gives the same
 * lines.
 */
#include "ui/text/source_load_log.h"

#include "core/package/report_summary.h"
#include "core/package/session_log.h"
#include "ui/text/text_table.h"

namespace halvorn {

std::vector<std::string> openingLogLines(std::string_view language) {
    return {openingLogLine(lookupText(language, "log.ready")), openingLogLine(lookupText(language, "log.readOnly"))};
}

std::string sourceSelectedMessage(std::string_view language, const SourceDescriptor& source) {
    // Any kind not named here, an empty one included, is reported as a folder.
    const char* key = source.kind == "image"            ? "log.sourceImageSelected"
                      : source.kind == "image-contents" ? "log.sourceImageContentsSelected"
                      : source.kind == "mock"           ? "log.sourceMockSelected"
                                                        : "log.sourceFolderSelected";
    // The mock disk is named by its folder, as its files' paths are.
    return lookupText(language, key, {{"label", source.kind == "mock" ? std::string("MOCK_DISK") : source.label}});
}

std::string filesDiscoveredMessage(std::string_view language, std::size_t count) {
    return lookupText(language, "log.filesDiscovered", {{"count", count}});
}

std::vector<std::string> fileClassificationMessages(std::string_view language, const std::vector<ScannedFile>& files) {
    std::vector<std::string> lines;
    lines.reserve(files.size());
    for (const auto& file : files) {
        // This test comes before the detection flags: such a file gets the container line with its
        // name alone, whatever its label or unsupported flag says.
        if (isTNumberAllData(file)) {
            lines.push_back(lookupText(language, "log.fileClassifiedUnsupported", {{"name", file.name}}));
            continue;
        }
        // The status is translated first because it is filled into the next text as a plain value.
        const std::string status =
            lookupText(language, file.detection.unsupported ? "selection.preserveRaw" : "selection.exportable");
        lines.push_back(lookupText(language, "log.fileClassified",
                                   {{"name", file.name}, {"label", file.detection.label}, {"status", status}}));
    }
    return lines;
}

std::vector<std::string> scanSummaryMessages(std::string_view language, const std::vector<ScannedFile>& files) {
    std::int64_t sequence = 0, midi = 0, sysex = 0, unknown = 0;
    bool tNumber = false;
    for (const auto& file : files) {
        const auto& type = file.detection.type;
        // Three types share one counter. One "sequence", one "all-data" and one unsupported "midi"
        // file give sequence 2 and midi 0, so the counts can add up to less than the number of
        // files.
        if (type == "sequence" || type == "kseq-candidate" || type == "all-data") ++sequence;
        if (type == "midi" && !file.detection.unsupported) ++midi;
        if (type == "sysex") ++sysex;
        if (type == "unknown") ++unknown;
        // Once true it stays true, so many such files still give one note.
        tNumber = tNumber || isTNumberAllData(file);
    }
    std::vector<std::string> lines = {
        lookupText(language, "log.scanCompleteSummary",
                   {{"sequence", sequence}, {"midi", midi}, {"sysex", sysex}, {"unknown", unknown}})};
    if (tNumber) lines.push_back(lookupText(language, "log.t01DeepScanMissing"));
    return lines;
}

std::vector<std::string> sourceLoadMessages(std::string_view language, const SourceDescriptor& source,
                                            const std::vector<ScannedFile>& files) {
    std::vector<std::string> lines = {sourceSelectedMessage(language, source),
                                      filesDiscoveredMessage(language, files.size())};
    for (auto& line : fileClassificationMessages(language, files)) lines.push_back(std::move(line));
    // "image-contents" passes this test and gets the summary as a folder does.
    if (source.kind != "image" && source.kind != "mock") {
        for (auto& line : scanSummaryMessages(language, files)) lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace halvorn

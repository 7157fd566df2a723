/*
 * Makes the TEST page's texts by counting over the scanned files on each call. Nothing is cached,
 * so a new scan or export shows only after another call.
 */
#include "ui/main_window/test_page_texts.h"

#include <algorithm>

#include "ui/main_window/main_window_texts.h"

namespace halvorn {

std::string currentListingLine(const std::vector<ScannedFile>& files) {
    if (files.empty()) return "No source selected. Use folder, image, or mock mode.";
    const auto raw =
        std::count_if(files.begin(), files.end(), [](const ScannedFile& file) { return file.detection.unsupported; });
    return "Current listing: " + std::to_string(files.size()) + " files, " + std::to_string(raw) +
           " unsupported preserved as raw.";
}

std::vector<DiagnosticRow> diagnosticRows(const std::vector<ScannedFile>& files, std::int64_t midiExported,
                                          const TranslateUi& translate) {
    // One Kxx file is enough to switch the KSEQ row to the translated export text. The same count
    // fills the second row, so no match reads "Planned / not found" above and "0" below.
    const auto kxx = std::count_if(files.begin(), files.end(), [](const ScannedFile& file) { return isKxxFile(file); });
    return {
        {"KSEQ", kxx > 0 ? translate("midi.experimentalExport") : "Planned / not found"},
        {translate("midi.kxxFilesFound"), std::to_string(kxx)},
        {translate("midi.filesExported"), std::to_string(midiExported)},
        {"Tempo", "Planned"},
        {"Program", "Planned"},
        {"CC / Pedal", "Planned"},
        {"Pitch Bend", "Planned"},
        {"Raw Image", "Experimental / not implemented"},
    };
}

}  // namespace halvorn

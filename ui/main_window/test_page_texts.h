#pragma once
// The TEST page's texts: the listing line of its SCAN DISK key and the rows
// of its diagnostics panel. No Qt.

#include <cstdint>
#include <string>
#include <vector>

#include "core/intake/records.h"
#include "ui/text/text_table.h"

namespace halvorn {

// "Current listing: {files} files, {raw} unsupported preserved as raw." with
// {raw} the files marked unsupported; the no-source line when nothing is loaded.
[[nodiscard]] std::string currentListingLine(const std::vector<ScannedFile>& files);

struct DiagnosticRow {
    std::string label;
    std::string value;
};

// The eight rows in display order; `midiExported` is the last export's count
// of decoded MIDI files (0 when nothing was exported).
[[nodiscard]] std::vector<DiagnosticRow> diagnosticRows(const std::vector<ScannedFile>& files,
                                                        std::int64_t midiExported, const TranslateUi& translate);

}  // namespace halvorn

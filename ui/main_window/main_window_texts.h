#pragma once
// Pure display and status rules of the front panel that the controller needs:
// the LCD status after a load, LCD status messages, path shortening, the raw
// image status text and the sequence-like test. No Qt.

#include <string>
#include <string_view>
#include <vector>

#include "core/intake/records.h"

namespace halvorn {

// "kseqExperimental" when a file is a Kxx candidate (by type or by a K-number
// extension) or a T-number All Data container; else "sourceSelected" when an
// output folder is known; else "chooseSaveLocation".
[[nodiscard]] std::string lcdStatusAfterLoad(const std::vector<ScannedFile>& files, bool hasOutputFolder);

// The LCD message of an LCD status name in `language`; empty for an unknown name.
[[nodiscard]] std::string lcdStatusMessage(std::string_view status, std::string_view language);

// At most 38 characters are kept whole; longer texts become ".../" and their
// last three "/" pieces, or their first 35 characters and "..." when that tail
// is no shorter than the text. Counted in code points.
[[nodiscard]] std::string shortenPath(std::string_view path);

[[nodiscard]] std::string rawImageStatusText(std::string_view status);

// Detection type "sequence", "kseq-candidate" or "all-data".
[[nodiscard]] bool isSequenceLike(const ScannedFile& file);

// A Kxx file: detection type "kseq-candidate" or a K-number extension.
[[nodiscard]] bool isKxxFile(const ScannedFile& file);

// `base` without trailing "/" and "\" characters, then "/" and `name`.
[[nodiscard]] std::string joinFolder(std::string_view base, std::string_view name);

}  // namespace halvorn

#pragma once
// Pure display rules of the front panel around the pages: the status LEDs,
// the export center's keys and when each reacts, the LCD's four texts and when
// it is lit, and the progress meter. No Qt.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace halvorn {

struct StatusLed {
    std::string name;   // "DRIVE", "READ", "WRITE", "SCAN", "ERROR"
    std::string state;  // "green", "yellow", "red", "off"

    bool operator==(const StatusLed&) const = default;
};

// DRIVE, READ, WRITE, SCAN, ERROR, in that order.
[[nodiscard]] std::array<StatusLed, 5> statusLeds(bool hasSource, std::string_view lcdStatus, std::string_view phase);

struct ExportAction {
    std::string key;
    std::string label;
    std::string sub;
    std::string icon;  // an icon name of assets/icons
};

// The six keys of the export center, top to bottom.
[[nodiscard]] std::array<ExportAction, 6> exportActions(std::string_view language);

struct ActionAvailability {
    bool canUseSource = false;
    bool canExportMidi = false;
    bool canRunSysexExport = false;
};

[[nodiscard]] bool isActionAvailable(std::string_view key, const ActionAvailability& availability);
[[nodiscard]] bool isActionActive(std::string_view key, std::string_view phase);
// Busy stops every key; an unavailable key does not react, except EXPORT MIDI
// while a sequence-like file is loaded, so that pressing it explains in the
// log why nothing can be exported.
[[nodiscard]] bool isActionEnabled(std::string_view key, const ActionAvailability& availability, bool busy,
                                   bool anySequenceLike);

// How many of `segments` meter segments are lit for completed of total:
// round-half-up(min(1, c / t) * segments), with c and t taken as at least 0
// and nothing lit when t is 0.
[[nodiscard]] int meterLitSegments(std::int64_t completed, std::int64_t total, int segments = 48);

struct LcdInputs {
    std::string language;
    std::string bootPhase;  // "booting", "welcome", "ready"
    // The current boot screen's texts; an empty one falls back to the status text.
    std::string bootTitle, bootMessage, bootLeft, bootRight;
    std::string activityMessage, activityDetail;
    bool activityActive = false;
    std::string lcdStatus;
    bool hasSource = false;
    std::string sourceLabel;
    std::int64_t fileCount = 0;
    std::string phase;  // the panel progress phase
};

struct LcdTexts {
    std::string title, message, left, right;
    bool lit = false;

    bool operator==(const LcdTexts&) const = default;
};

[[nodiscard]] LcdTexts lcdTexts(const LcdInputs& in);

// What makes the message line draw anew (and replay its settle): while
// booting, the boot step and the language; while an activity shows, its
// token, the spinner tick and the language; otherwise the LCD status.
[[nodiscard]] std::string lcdMessageSource(const LcdInputs& in, int bootStep, std::int64_t activityToken,
                                           std::int64_t spinnerTick);

}  // namespace halvorn

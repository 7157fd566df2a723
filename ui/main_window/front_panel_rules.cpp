/*
 * Decides what the front panel shows from plain arguments, keeping no state between calls.
 * FrontPanel collects the inputs at each refresh and stores what these functions return. The LCD
 * status and the progress phase arrive as words compared with fixed strings, so a word no rule
 * knows leaves lamps off and keys inactive instead of failing.
 */
#include "ui/main_window/front_panel_rules.h"

#include <algorithm>

#include "ui/main_window/main_window_texts.h"
#include "ui/text/text_table.h"

namespace halvorn {

std::array<StatusLed, 5> statusLeds(bool hasSource, std::string_view lcdStatus, std::string_view phase) {
    const bool scanning = lcdStatus == "scanningFiles" || phase == "scan";
    const bool writing = phase == "backup" || phase == "export" || phase == "report";
    // A package that holds damaged files is no failure, but it is no plain
    // success either: the ERROR lamp says a file needs a look.
    const bool failed = lcdStatus == "backupFailed" || lcdStatus == "unsupportedFormat" ||
                        lcdStatus == "packageDamaged" || phase == "failed";
    const std::string sourceLight = hasSource ? "green" : "off";
    // The lamps are judged separately and can be lit together: a loaded source in phase "scan"
    // gives DRIVE green, READ and SCAN yellow. Without a scan, SCAN repeats the DRIVE light.
    return {{{"DRIVE", sourceLight},
             {"READ", scanning ? "yellow" : "off"},
             {"WRITE", writing ? "yellow" : "off"},
             {"SCAN", scanning ? "yellow" : sourceLight},
             {"ERROR", failed ? "red" : "off"}}};
}

std::array<ExportAction, 6> exportActions(std::string_view language) {
    // The key also names the texts: "backupDisk" reads "actions.backupDisk.label" and
    // "actions.backupDisk.sub". The rules below and the controller's runAction compare the same
    // keys, so a renamed key has to change in all these places.
    const auto action = [language](const char* key, const char* icon) {
        const std::string base = std::string("actions.") + key;
        return ExportAction{key, lookupText(language, base + ".label"), lookupText(language, base + ".sub"), icon};
    };
    return {action("readDisk", "hard-drive"),     action("backupDisk", "archive"),
            action("scanDisk", "search"),         action("exportMidi", "music"),
            action("exportSysex", "file-braces"), action("generateReport", "download")};
}

// Reading a disk needs no source, since it can be the first step. An unknown key is unavailable.
bool isActionAvailable(std::string_view key, const ActionAvailability& a) {
    if (key == "readDisk") return true;
    if (key == "scanDisk" || key == "backupDisk" || key == "generateReport") return a.canUseSource;
    if (key == "exportMidi") return a.canUseSource && a.canExportMidi;
    if (key == "exportSysex") return a.canUseSource && a.canRunSysexExport;
    return false;
}

// Both exports share the phase "export" and light up together; readDisk has no phase of its own
// here.
bool isActionActive(std::string_view key, std::string_view phase) {
    if (key == "scanDisk") return phase == "scan";
    if (key == "backupDisk") return phase == "backup";
    if (key == "exportMidi" || key == "exportSysex") return phase == "export";
    if (key == "generateReport") return phase == "report";
    return false;
}

// The busy test comes first, so the exception for exportMidi cannot get past it.
bool isActionEnabled(std::string_view key, const ActionAvailability& availability, bool busy, bool anySequenceLike) {
    if (busy) return false;
    if (isActionAvailable(key, availability)) return true;
    return key == "exportMidi" && anySequenceLike;
}

int meterLitSegments(std::int64_t completed, std::int64_t total, int segments) {
    const std::int64_t c = std::max<std::int64_t>(0, completed);
    const std::int64_t t = std::max<std::int64_t>(0, total);
    // Must come before the next test, where 0 of 0 would count as complete and light the whole
    // meter; it also keeps the division below from dividing by zero.
    if (t == 0 || segments <= 0) return 0;
    if (c >= t) return segments;
    // Whole numbers keep the half-way cases exact: floor((2·c·n + t) / 2t).
    const std::int64_t n = segments;
    // With 48 segments, 1 of 3 gives (96 + 3) / 6 = 16. The exact half 1 of 96 gives (96 + 96) /
    // 192 = 1, so halves round up.
    return static_cast<int>((2 * c * n + t) / (2 * t));
}

namespace {

bool panelWorking(std::string_view phase) {
    return phase == "backup" || phase == "export" || phase == "report" || phase == "scan";
}

}  // namespace

// Fills the four texts from activity, source and status first, then lets the boot screen replace
// them line by line. In phase "welcome" the display is lit but its texts stay the ordinary ones.
LcdTexts lcdTexts(const LcdInputs& in) {
    LcdTexts out;
    out.title = lookupText(in.language, "lcd.title");
    out.message = !in.activityMessage.empty() ? in.activityMessage : lcdStatusMessage(in.lcdStatus, in.language);
    if (!in.activityDetail.empty()) {
        out.left = in.activityDetail;
    } else if (in.hasSource) {
        out.left = shortenPath(in.sourceLabel);
    } else {
        out.left = lookupText(in.language, "lcd.noSource");
    }
    out.right = lookupText(in.language, "lcd.fileCount", {{"count", std::to_string(in.fileCount)}});
    if (in.bootPhase == "booting") {
        if (!in.bootTitle.empty()) out.title = in.bootTitle;
        if (!in.bootMessage.empty()) out.message = in.bootMessage;
        if (!in.bootLeft.empty()) out.left = in.bootLeft;
        if (!in.bootRight.empty()) out.right = in.bootRight;
    }
    out.lit = in.bootPhase == "booting" || in.bootPhase == "welcome" || in.activityActive ||
              in.lcdStatus == "scanningFiles" || panelWorking(in.phase);
    return out;
}

// Tests in the same order of precedence as the display: boot, activity, status. The prefixes keep
// keys of different kinds apart. The status key leaves out the language, so a language switch
// while idle changes the message without counting as a new draw.
std::string lcdMessageSource(const LcdInputs& in, int bootStep, std::int64_t activityToken, std::int64_t spinnerTick) {
    if (in.bootPhase == "booting") return "boot:" + std::to_string(bootStep) + ":" + in.language;
    if (in.activityActive) {
        return "activity:" + std::to_string(activityToken) + ":" + std::to_string(spinnerTick) + ":" + in.language;
    }
    return "status:" + in.lcdStatus;
}

}  // namespace halvorn

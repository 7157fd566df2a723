/*
 * Checks the rules that turn plain state into what the front panel shows: LED colours, which
 * actions can be used, lit meter segments, LCD texts and the string that tells when the message
 * must be drawn again. They are free functions, so no fixture is needed, and most tests walk a
 * table whose trace names the failing case. The LCD tests instead change one LcdInputs step by
 * step, so later checks depend on the fields set earlier.
 */
#include <gtest/gtest.h>

#include "ui/main_window/front_panel_rules.h"

namespace halvorn {
namespace {

TEST(FrontPanelRules, LedStates) {
    struct Case {
        const char* name;
        bool source;
        const char* status;
        const char* phase;
        std::array<const char*, 5> states;  // DRIVE, READ, WRITE, SCAN, ERROR
    };
    // Scanning shows through either the status or the phase, and both light READ and SCAN yellow.
    // ERROR likewise turns red for a failed status or a failed phase, and needs no source.
    const Case cases[] = {
        {"no source", false, "insertDisk", "idle", {"off", "off", "off", "off", "off"}},
        {"loaded", true, "sourceSelected", "idle", {"green", "off", "off", "green", "off"}},
        {"scanning by status", true, "scanningFiles", "idle", {"green", "yellow", "off", "yellow", "off"}},
        {"scan phase", true, "sourceSelected", "scan", {"green", "yellow", "off", "yellow", "off"}},
        {"writing", true, "sourceSelected", "export", {"green", "off", "yellow", "green", "off"}},
        {"failed backup", true, "backupFailed", "idle", {"green", "off", "off", "green", "red"}},
        {"failed phase, no source", false, "insertDisk", "failed", {"off", "off", "off", "off", "red"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto leds = statusLeds(c.source, c.status, c.phase);
        // Same order as the states in each case, because one index reads both.
        const char* names[] = {"DRIVE", "READ", "WRITE", "SCAN", "ERROR"};
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(leds[i].name, names[i]);
            EXPECT_EQ(leds[i].state, c.states[i]) << names[i];
        }
    }
}

TEST(FrontPanelRules, ActionEnablingWithTheMidiException) {
    const ActionAvailability none{};
    // The first flag alone is enough for backupDisk and generateReport, but not for the two
    // exports.
    const ActionAvailability usable{true, false, false};
    const ActionAvailability all{true, true, true};
    struct Case {
        const char* key;
        ActionAvailability availability;
        bool busy, sequenceLike;
        // available ignores busy, while enabled also takes it into account: readDisk during work
        // is available but not enabled.
        bool available, enabled;
    };
    // The exception is exportMidi with sequenceLike set: it is enabled although not available.
    // Being busy still blocks it, and exportSysex gets no such treatment. An unknown key is
    // neither available nor enabled, even with all flags set.
    const Case cases[] = {
        {"readDisk", none, false, false, true, true},         {"readDisk", all, true, false, true, false},
        {"backupDisk", none, false, false, false, false},     {"backupDisk", usable, false, false, true, true},
        {"exportMidi", usable, false, false, false, false},   {"exportMidi", usable, false, true, false, true},
        {"exportMidi", usable, true, true, false, false},     {"exportMidi", all, false, false, true, true},
        {"exportSysex", usable, false, true, false, false},   {"exportSysex", all, false, false, true, true},
        {"generateReport", usable, false, false, true, true}, {"unknown", all, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.busy ? " busy" : "") + (c.sequenceLike ? " seq" : ""));
        EXPECT_EQ(isActionAvailable(c.key, c.availability), c.available);
        EXPECT_EQ(isActionEnabled(c.key, c.availability, c.busy, c.sequenceLike), c.enabled);
    }
    EXPECT_TRUE(isActionActive("exportSysex", "export"));
    EXPECT_TRUE(isActionActive("scanDisk", "scan"));
    EXPECT_FALSE(isActionActive("readDisk", "scan"));
    // The phase has to match as a whole: "file-backup" contains "backup" but does not mark the
    // action as active.
    EXPECT_FALSE(isActionActive("backupDisk", "file-backup"));
}

TEST(FrontPanelRules, MeterSegmentsRoundHalfUpAndClamp) {
    struct Case {
        std::int64_t completed, total;
        int lit;
    };
    // The meter has 48 segments. 1 of 96 is exactly half a segment and rounds up to 1, while 1 of
    // 97 is just under half and gives 0. 5 of 4 would be 60 and is held at 48. A negative count or
    // a total of zero or less lights nothing.
    const Case cases[] = {{0, 0, 0},   {5, 4, 48}, {1, 96, 1},   {1, 97, 0},
                          {-3, 10, 0}, {3, -1, 0}, {48, 96, 24}, {96, 96, 48}};
    for (const Case& c : cases) {
        EXPECT_EQ(meterLitSegments(c.completed, c.total), c.lit) << c.completed << "/" << c.total;
    }
}

TEST(FrontPanelRules, LcdTextsAndLitState) {
    LcdInputs in;
    in.language = "en";
    in.bootPhase = "ready";
    in.lcdStatus = "insertDisk";
    in.phase = "idle";
    LcdTexts texts = lcdTexts(in);
    EXPECT_EQ(texts, (LcdTexts{"HALVORN", "INSERT DISK / SELECT IMAGE", "NO SOURCE", "0 FILES", false}));

    in.hasSource = true;
    // One character more than shortenPath() leaves whole, so only the last three parts remain on
    // the left.
    in.sourceLabel = "a/b/c/d/e/f/quite-long-folder-name/DISK";  // 39 characters
    in.fileCount = 12;
    in.lcdStatus = "sourceSelected";
    texts = lcdTexts(in);
    EXPECT_EQ(texts.left, ".../f/quite-long-folder-name/DISK");
    EXPECT_EQ(texts.right, "12 FILES");
    EXPECT_EQ(texts.message, "SOURCE SELECTED");

    // An activity's message and detail come first and light the LCD.
    in.activityMessage = "READING SOURCE";
    in.activityDetail = "3 / 12";
    // Set together with the texts, as this flag is what lights the LCD here: the phase is still
    // "idle".
    in.activityActive = true;
    texts = lcdTexts(in);
    EXPECT_EQ(texts.message, "READING SOURCE");
    EXPECT_EQ(texts.left, "3 / 12");
    EXPECT_TRUE(texts.lit);

    // While booting, a boot screen's empty texts fall back to the status texts.
    LcdInputs boot;
    boot.language = "en";
    boot.bootPhase = "booting";
    boot.bootTitle = "POWER ON";
    boot.lcdStatus = "insertDisk";
    texts = lcdTexts(boot);
    EXPECT_EQ(texts.title, "POWER ON");
    EXPECT_EQ(texts.message, "INSERT DISK / SELECT IMAGE");
    // Booting lights the LCD by itself, as no activity or phase is set here.
    EXPECT_TRUE(texts.lit);

    LcdInputs working;
    working.language = "en";
    working.bootPhase = "ready";
    // These phases light the LCD without an activity. "complete" below does not, so the light goes
    // out when the work is done.
    for (const char* phase : {"backup", "export", "report", "scan"}) {
        working.phase = phase;
        EXPECT_TRUE(lcdTexts(working).lit) << phase;
    }
    working.phase = "complete";
    EXPECT_FALSE(lcdTexts(working).lit);
}

TEST(FrontPanelRules, MessageRedrawSource) {
    LcdInputs in;
    in.language = "en";
    in.bootPhase = "ready";
    in.lcdStatus = "insertDisk";
    // The numbers after the inputs are the boot step, the activity token and the spinner tick. An
    // equal result means that the message need not be drawn again.
    const std::string idle = lcdMessageSource(in, 0, 1, 1);
    // Idle: only the LCD status draws it anew, not a spinner or token.
    EXPECT_EQ(lcdMessageSource(in, 3, 2, 9), idle);
    in.lcdStatus = "sourceSelected";
    EXPECT_NE(lcdMessageSource(in, 0, 1, 1), idle);

    in.activityActive = true;
    const std::string active = lcdMessageSource(in, 0, 4, 1);
    EXPECT_NE(lcdMessageSource(in, 0, 4, 2), active);  // spinner tick
    EXPECT_NE(lcdMessageSource(in, 0, 5, 1), active);  // new activity
    in.language = "ru";
    // The language belongs to the result because the same activity reads differently in another
    // one.
    EXPECT_NE(lcdMessageSource(in, 0, 4, 1), active);

    // The activity is still active here, yet booting takes precedence: a new token and tick change
    // nothing, and only the boot step does.
    in.bootPhase = "booting";
    const std::string boot = lcdMessageSource(in, 2, 4, 1);
    EXPECT_EQ(lcdMessageSource(in, 2, 9, 9), boot);
    EXPECT_NE(lcdMessageSource(in, 3, 4, 1), boot);
}

TEST(FrontPanelRules, ExportActionsInPanelOrder) {
    const auto actions = exportActions("en");
    const char* keys[] = {"readDisk", "backupDisk", "scanDisk", "exportMidi", "exportSysex", "generateReport"};
    // The loop runs over actions, so keys needs an entry for each. A new action has to be added
    // here at its place in the panel.
    for (std::size_t i = 0; i < actions.size(); ++i) EXPECT_EQ(actions[i].key, keys[i]);
    // Labels are looked up by position: 0 is readDisk, 4 is exportSysex and 5 is generateReport,
    // so a change of order breaks these checks too.
    EXPECT_EQ(actions[0].label, "REFRESH SOURCE");
    EXPECT_EQ(actions[4].label, "Voice SysEx Bank (.syx)");
    EXPECT_EQ(actions[5].sub, "Choose where to save report");
}

}  // namespace
}  // namespace halvorn

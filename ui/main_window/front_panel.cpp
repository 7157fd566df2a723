/*
 * Turns the controller's state into display values for the panel around the pages: LCD texts,
 * lamps, export keys, counters, meter and output rows. A single handler, connected to the
 * controller's change signals and to its log model, reruns the whole refresh whichever signal
 * fired. A refresh pulls current values through the controller's getters, passes them through the
 * rules of front_panel_rules and compares the results with the stored ones. A group's change
 * signal goes out after its fields are stored, and only if one of them differed, so a listener
 * reads finished values.
 */
#include "ui/main_window/front_panel.h"

#include <QVariantMap>
#include <algorithm>

#include "ui/main_window/front_panel_rules.h"
#include "ui/main_window/main_window_controller.h"
#include "ui/main_window/main_window_texts.h"
#include "ui/text/source_inputs.h"
#include "ui/text/text_table.h"

namespace halvorn {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Stores the value and tells whether it differed, which is how a refresh with no visible effect
// stays silent. Both parameters deduce T, so a caller has to pass exactly the field's type.
template <typename T>
bool assign(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

// A key other than the two named here gets the "save" icon, a newly added source input included.
const char* sourceIcon(const std::string& key) {
    if (key == "sourceFolder") return "folder-open";
    if (key == "diskImage") return "disc";
    return "save";
}

}  // namespace

// The panel keeps a reference to the controller, which must outlive it. The closing refresh()
// reads nearly the whole controller, so the controller's parts have to be built before the panel
// is.
FrontPanel::FrontPanel(MainWindowController& controller) : QObject(nullptr), controller_(controller) {
    const auto update = [this] { refresh(); };
    // The list deduces one pointer type, so its signals must share a signature. One with other
    // parameters needs its own connect call.
    for (auto signal : {&MainWindowController::languageChanged, &MainWindowController::sourceChanged,
                        &MainWindowController::outputFolderChanged, &MainWindowController::currentPackageChanged,
                        &MainWindowController::panelProgressChanged, &MainWindowController::lcdStatusChanged,
                        &MainWindowController::activityChanged, &MainWindowController::bootChanged,
                        &MainWindowController::rawImageStatusChanged}) {
        connect(&controller_, signal, this, update);
    }
    // The status line falls back to the newest log line, so log changes count as panel changes
    // too. The handler takes no arguments and ignores the row numbers these signals carry.
    connect(controller_.logModel(), &QAbstractItemModel::rowsInserted, this, update);
    connect(controller_.logModel(), &QAbstractItemModel::modelReset, this, update);
    connect(controller_.logModel(), &QAbstractItemModel::rowsRemoved, this, update);
    refresh();
}

// "value" is the setting itself, "label" what the user sees: "1.2" is shown as 120%. "fit" is the
// one value that is no number.
QVariantList FrontPanel::scaleOptions() {
    return {QVariantMap{{"value", "fit"}, {"label", "FIT"}}, QVariantMap{{"value", "1"}, {"label", "100%"}},
            QVariantMap{{"value", "1.2"}, {"label", "120%"}}, QVariantMap{{"value", "1.5"}, {"label", "150%"}}};
}

// The three steps share no intermediate results, as each reads the controller itself.
void FrontPanel::refresh() {
    refreshLcd();
    refreshLists();
    refreshProgress();
}

// Copies everything the LCD rules need into one LcdInputs, so the choice between boot, activity
// and status texts is made in lcdTexts() and not here.
void FrontPanel::refreshLcd() {
    const std::string& language = controller_.languageText();
    const QVariantMap boot = controller_.bootScreen();
    LcdInputs in;
    in.language = language;
    in.bootPhase = controller_.bootPhase().toStdString();
    in.bootTitle = boot.value("title").toString().toStdString();
    in.bootMessage = boot.value("message").toString().toStdString();
    in.bootLeft = boot.value("left").toString().toStdString();
    in.bootRight = boot.value("right").toString().toStdString();
    in.activityMessage = controller_.activityMessage().toStdString();
    in.activityDetail = controller_.activityDetail().toStdString();
    in.activityActive = controller_.activityActive();
    in.lcdStatus = controller_.lcdStatus().toStdString();
    in.hasSource = controller_.hasSource();
    in.sourceLabel = controller_.sourceLabel().toStdString();
    in.fileCount = controller_.fileCount();
    in.phase = controller_.panelProgress().phase;
    const LcdTexts texts = lcdTexts(in);

    // The |= operator runs every assign. A short-circuiting || would stop at the first difference
    // and leave the later fields stale.
    bool changed = false;
    changed |= assign(lcdTitle_, qs(texts.title));
    changed |= assign(lcdMessage_, qs(texts.message));
    changed |= assign(lcdLeft_, qs(texts.left));
    changed |= assign(lcdRight_, qs(texts.right));
    changed |= assign(lcdLit_, texts.lit);
    changed |= assign(welcomeText_, qs(lookupText(language, "boot.welcome")));
    // The serial counts draws, not text changes. With activity token 7, a spinner tick from 2 to 3
    // changes the key from "activity:7:2:…" to "activity:7:3:…" and raises the serial by one, even
    // if all the texts stay the same.
    if (assign(lcdMessageSource_,
               lcdMessageSource(in, controller_.bootStep(), controller_.activity().token, controller_.spinnerTick()))) {
        ++lcdDrawSerial_;
        changed = true;
    }
    if (changed) emit lcdChanged();
}

// Builds each list completely and compares it by content with the stored one, so an unchanged list
// is not announced again.
void FrontPanel::refreshLists() {
    const std::string& language = controller_.languageText();
    const bool busy = controller_.busy();
    const std::string phase = controller_.panelProgress().phase;

    QVariantList leds;
    for (const StatusLed& led :
         halvorn::statusLeds(controller_.hasSource(), controller_.lcdStatus().toStdString(), phase)) {
        leds << QVariantMap{
            {"name", qs(led.name)}, {"state", qs(led.state)}, {"description", qs(led.name + ": " + led.state)}};
    }
    if (assign(statusLeds_, leds)) emit statusLedsChanged();

    // Filled by position with three bools: swapping two of them would still compile and enable the
    // wrong keys.
    const ActionAvailability availability{controller_.canUseSource(), controller_.canExportMidi(),
                                          controller_.canRunSysexExport()};
    const bool sequenceLike = controller_.sequenceLikeCount() > 0;
    QVariantList actions;
    for (const ExportAction& action : halvorn::exportActions(language)) {
        QString tooltip;
        // Among the export keys this one alone explains its state in a tooltip; the others carry
        // an empty string.
        if (action.key == "exportSysex") {
            tooltip = qs(
                lookupText(language, availability.canRunSysexExport ? "sysex.readyTooltip" : "sysex.noReadyTooltip"));
        }
        // While busy, every key is "active" and none is "enabled". When not busy, "active" follows
        // the phase alone.
        actions << QVariantMap{{"key", qs(action.key)},
                               {"label", qs(action.label)},
                               {"sub", qs(action.sub)},
                               {"icon", qs(action.icon)},
                               {"available", isActionAvailable(action.key, availability)},
                               {"active", busy || isActionActive(action.key, phase)},
                               {"enabled", isActionEnabled(action.key, availability, busy, sequenceLike)},
                               {"tooltip", tooltip}};
    }
    if (assign(exportActions_, actions)) emit exportActionsChanged();

    QVariantList inputs;
    for (const SourceInput& input : halvorn::sourceInputs(language)) {
        inputs << QVariantMap{{"key", qs(input.key)},
                              {"label", qs(input.label)},
                              {"title", qs(input.title)},
                              {"icon", sourceIcon(input.key)}};
    }
    if (assign(sourceInputs_, inputs)) emit sourceInputsChanged();

    const auto row = [](const std::string& label, const std::string& value) {
        return QVariantMap{{"label", qs(label)}, {"value", qs(value)}};
    };
    const QVariantList drive{
        row(lookupText(language, "source.source"),
            controller_.hasSource() ? controller_.sourceLabel().toStdString() : lookupText(language, "source.noDisk")),
        row(lookupText(language, "source.output"), shortenPath(controller_.outputDisplayValue().toStdString())),
        row(lookupText(language, "source.files"), std::to_string(controller_.fileCount())),
        row("FLOW", lookupText(language, "source.workflowHint")),
        row(lookupText(language, "source.rawImage"), rawImageStatusText(controller_.rawImageStatus().toStdString()))};
    if (assign(driveRows_, drive)) emit driveRowsChanged();

    // The last folder can be offered if one is set now or one is remembered from before, but never
    // while work is running.
    const bool useLast = !busy && (controller_.hasOutputFolder() || controller_.rememberedOutputFolder().has_value());
    if (assign(promptUseLastEnabled_, useLast)) emit promptChanged();
}

void FrontPanel::refreshProgress() {
    const std::string& language = controller_.languageText();
    const FileSummary& files = controller_.fileSummary();
    // Each counter says what it counts: the DATA page counts the items inside
    // files, so its numbers differ where a file holds several.
    const SysexExportSummary& sysex = controller_.sysexSummary();
    // The short label is fixed, while the title is looked up in the current language under the
    // given text key.
    const auto counter = [&language](const char* label, const char* definition, std::int64_t value) {
        return QVariantMap{{"label", label},
                           {"value", QString::number(value)},
                           {"title", QString::fromStdString(lookupText(language, definition))}};
    };
    // SysEx counts the files the voice SysEx export takes: ready dumps and SY1 voice banks.
    const QVariantList counters{
        counter("Files", "panel.counterFiles", controller_.fileCount()),
        counter("MIDI", "panel.counterMidi", files.standardMidiFiles + files.embeddedMidiFiles),
        counter("SEQ", "panel.counterSeq", files.sequenceContainers),
        counter("SysEx", "panel.counterSysex", sysex.readySysExFiles + controller_.voiceBankFiles()),
        counter("T01", "panel.counterT01", files.allDataContainers),
        counter("RAW", "panel.counterRaw", controller_.unsupportedCount())};
    // MIDI and SysEx are sums: 3 standard and 2 embedded MIDI files show as 5.
    if (assign(counters_, counters)) emit countersChanged();

    const PanelProgress& progress = controller_.panelProgress();
    // Negative counts become 0 before both the meter and its texts use them. A count past the
    // total is capped in the meter alone: 12 of 10 lights every segment but still reads "12/10".
    const std::int64_t completed = std::max<std::int64_t>(0, progress.completed);
    const std::int64_t total = std::max<std::int64_t>(0, progress.total);
    bool meter = assign(meterLit_, meterLitSegments(completed, total));
    meter |= assign(meterText_, QStringLiteral("%1/%2").arg(completed).arg(total));
    meter |= assign(meterAccessibleName_, QStringLiteral("Progress %1 of %2").arg(completed).arg(total));
    if (meter) emit meterChanged();

    // First choice is the progress message, then the newest log line, then the text for a cleared
    // log.
    std::string status = progress.message;
    if (status.empty()) {
        const auto& lines = controller_.logLines();
        status = lines.empty() ? lookupText(language, "log.cleared") : lines.back();
    }
    if (assign(progressStatus_, qs(status))) emit progressStatusChanged();

    bool output = assign(destValue_, qs(shortenPath(controller_.outputDisplayValue().toStdString())));
    // An empty path means that there is no package yet, and a translated placeholder takes its
    // place.
    const std::string package = controller_.currentPackagePath().toStdString();
    output |=
        assign(packageValue_, qs(shortenPath(package.empty() ? lookupText(language, "source.notCreated") : package)));
    if (output) emit outputRowChanged();
}

}  // namespace halvorn

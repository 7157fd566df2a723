/*
 * Settles which folder packages are written to and signals when that answer or the prompt changes.
 * A folder already set wins, then the remembered one, then the host's default, and the picker is
 * the last resort. An action that gets no folder parks its key here and opens the prompt, to be
 * taken up again once a folder is there. The constructor already reads the settings store, so the
 * services must be in place before this object is made.
 */
#include "ui/main_window/output_folder.h"

#include "host/file_services.h"
#include "host/host_dialogs.h"
#include "host/host_error.h"
#include "ui/main_window/panel_display.h"
#include "ui/main_window/session_log.h"
#include "ui/main_window/source_session.h"

namespace halvorn {

OutputFolder::OutputFolder(MainWindowParts& parts) : parts_(parts) {
    remembered_ = readOutputFolder(*parts_.services->settings);
    // The remembered folder becomes the current path at once, so actions use it without asking.
    if (remembered_) path_ = remembered_->label;
    // Stands in until the host has named its real default folder.
    defaultFolder_ = std::string(kDefaultOutputFolderText);
}

void OutputFolder::log(std::string_view message) {
    parts_.log->append(message);
}

bool OutputFolder::hasFolder() const {
    // A path that is set but empty counts as no path here.
    return !path_.value_or("").empty() || !defaultFolder_.empty();
}

std::string OutputFolder::displayValue() const {
    if (path_) return *path_;
    if (remembered_) return remembered_->label + " (last)";
    return defaultFolder_;
}

void OutputFolder::setPromptOpen(bool open) {
    if (open == promptOpen_) return;
    promptOpen_ = open;
    emit promptOpenChanged();
}

void OutputFolder::setPath(std::optional<std::string> path) {
    // Setting the same value again emits nothing, so listeners hear of real changes only.
    if (path == path_) return;
    path_ = std::move(path);
    emit changed();
}

void OutputFolder::setDefaultFolder(std::string path) {
    if (path == defaultFolder_) return;
    defaultFolder_ = std::move(path);
    emit changed();
}

void OutputFolder::askForFolderFor(std::string action) {
    // Only one action can wait: a second request replaces the first, even while the prompt is
    // open.
    promptedAction_ = std::move(action);
    setPromptOpen(true);
}

std::optional<std::string> OutputFolder::choose() {
    std::string path;
    try {
        // The picker opens on the folder packages go to now, else the last one chosen.
        if (path_ && !path_->empty()) {
            parts_.services->dialogs->startNextIn(*path_);
        } else if (remembered_) {
            parts_.services->dialogs->startNextIn(remembered_->label);
        }
        path = host::chooseBackupDestination(*parts_.services->dialogs);
    } catch (const host::HostCommandError& error) {
        // A cancelled picker arrives as an exception too and is told apart by its text. Either way
        // the current path and an open prompt stay as they were.
        if (std::string_view(error.what()) == host::kFolderSelectionCancelled) {
            log("Output folder selection was cancelled.");
        } else {
            log("Native output folder picker failed: " + std::string(error.what()));
        }
        return std::nullopt;
    } catch (const std::exception& error) {
        log("Native output folder picker failed: " + std::string(error.what()));
        return std::nullopt;
    }
    setPath(path);
    remembered_ = rememberOutputFolder(*parts_.services->settings, path, parts_.services->clock->nowMs());
    // Needed besides the signal in setPath: that one fires before remembered_ is updated, and not
    // at all when the same folder is picked again.
    emit changed();
    setPromptOpen(false);
    if (parts_.source->hasSource()) parts_.display->setLcdStatus("sourceSelected");
    log("Output folder selected: " + path + ".");
    return path;
}

std::optional<std::string> OutputFolder::resolve() {
    // An empty path that is set is returned as it is; forAction turns it into none.
    if (path_) {
        setPromptOpen(false);
        log("Using output folder: " + *path_ + ".");
        return path_;
    }
    if (remembered_) {
        setPath(remembered_->label);
        setPromptOpen(false);
        log("Using remembered output folder: " + remembered_->label + ".");
        return remembered_->label;
    }
    try {
        const std::string path = host::defaultOutputFolder(parts_.services->environment).string();
        setDefaultFolder(path);
        setPath(path);
        setPromptOpen(false);
        log("Using default output folder: " + path + ". Change it with OUTPUT FOLDER.");
        return path;
    } catch (const std::exception& error) {
        log("Default output folder unavailable: " + std::string(error.what()));
    }
    // Reached when the host could not name a default folder.
    return choose();
}

void OutputFolder::askDefaultAtStart() {
    try {
        const std::string path = host::defaultOutputFolder(parts_.services->environment).string();
        setDefaultFolder(path);
        // A remembered folder keeps its place; the default is then only noted, not made the
        // current path.
        if (!readOutputFolder(*parts_.services->settings)) {
            if (!path_) setPath(path);
            log("Using default output folder: " + path + ". Change it with OUTPUT FOLDER.");
        }
    } catch (const std::exception& error) {
        log("Default output folder unavailable: " + std::string(error.what()));
    }
}

std::optional<std::string> OutputFolder::forAction() {
    if (path_ && !path_->empty()) return path_;
    // May bring up the folder picker, so callers check their other conditions first.
    const std::optional<std::string> resolved = resolve();
    if (!resolved || resolved->empty()) return std::nullopt;
    return resolved;
}

}  // namespace halvorn

/*
 * Holds the window's choices and signals when one really changes. Language and UI scale pass
 * through the settings store, while the page, the scan switch and the back-up mode live only in
 * this object and start at their defaults. The services in `parts` must be set before
 * construction.
 */
#include "ui/main_window/window_preferences.h"

#include <set>

#include "core/package/export_records.h"
#include "ui/main_window/package_actions.h"
#include "ui/settings/remembered_settings.h"
#include "ui/text/language.h"

namespace halvorn {

WindowPreferences::WindowPreferences(MainWindowParts& parts) : parts_(parts) {
    TextStore& settings = *parts_.services->settings;
    language_ = readLanguage(settings, parts_.services->systemLanguageTag);
    uiScale_ = readUiScale(settings);
}

void WindowPreferences::setLanguage(const std::string& language) {
    if (language != kLanguageEnglish && language != kLanguageRussian) return;
    // Stored before the comparison, so choosing the language already in use still writes it.
    storeLanguage(*parts_.services->settings, language);
    if (language == language_) return;
    language_ = language;
    emit languageChanged();
}

void WindowPreferences::setUiScale(const std::string& scale) {
    if (!isUiScaleOption(scale)) return;
    storeUiScale(*parts_.services->settings, scale);
    if (scale == uiScale_) return;
    uiScale_ = scale;
    emit uiScaleChanged();
}

void WindowPreferences::setRecursiveScan(bool on) {
    if (on == recursiveScan_) return;
    recursiveScan_ = on;
    emit recursiveScanChanged();
}

void WindowPreferences::setBackupMode(const std::string& mode) {
    if (mode != kModeFile && mode != kModeFilePlusRaw) return;
    if (mode != backupMode_) {
        backupMode_ = mode;
        emit backupModeChanged();
    }
    // Runs for an unchanged mode too. It comes after the signal, so a directly connected slot runs
    // before the package actions have the new status.
    parts_.package->setRawImageStatus(rawImageOutcome(mode).status);
}

void WindowPreferences::showPage(const std::string& page) {
    static const std::set<std::string> kPages{"rescue", "data", "test", "log", "info"};
    if (!kPages.count(page) || page == page_) return;
    page_ = page;
    emit pageChanged();
}

}  // namespace halvorn

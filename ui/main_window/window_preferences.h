#pragma once
// The main window's choices: the interface language, the UI scale, the page
// shown, the recursive-scan switch and the back-up mode. The language and the
// scale are read from the settings store at start and stored on every change;
// this is their only owner in the window.

#include <QObject>
#include <string>
#include <string_view>

#include "ui/main_window/main_window_parts.h"
#include "ui/text/text_table.h"

namespace halvorn {

class WindowPreferences : public QObject {
    Q_OBJECT

public:
    explicit WindowPreferences(MainWindowParts& parts);

    [[nodiscard]] const std::string& language() const { return language_; }
    [[nodiscard]] const std::string& uiScale() const { return uiScale_; }
    [[nodiscard]] const std::string& page() const { return page_; }
    [[nodiscard]] bool recursiveScan() const { return recursiveScan_; }
    [[nodiscard]] const std::string& backupMode() const { return backupMode_; }

    // The interface text of `key` in the window's language.
    [[nodiscard]] std::string text(std::string_view key, const TextValues& values = {}) const {
        return lookupText(language_, key, values);
    }

    // Each setter ignores a value that is not one of its options.
    void setLanguage(const std::string& language);
    void setUiScale(const std::string& scale);
    void setRecursiveScan(bool on);
    // Also tells the package actions what raw image the next back-up makes.
    void setBackupMode(const std::string& mode);
    void showPage(const std::string& page);

signals:
    void languageChanged();
    void uiScaleChanged();
    void pageChanged();
    void recursiveScanChanged();
    void backupModeChanged();

private:
    MainWindowParts& parts_;
    std::string language_;
    std::string uiScale_;
    std::string page_ = "rescue";
    bool recursiveScan_ = true;
    std::string backupMode_ = "file";
};

}  // namespace halvorn

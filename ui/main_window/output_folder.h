#pragma once
// Where packages go: the chosen or remembered output folder, the host's
// default folder, and the destination prompt shown while none is known.

#include <QObject>
#include <optional>
#include <string>
#include <utility>

#include "ui/main_window/main_window_parts.h"
#include "ui/settings/remembered_settings.h"

namespace halvorn {

class OutputFolder : public QObject {
    Q_OBJECT

public:
    // Starts with the folder remembered in the settings store, if any.
    explicit OutputFolder(MainWindowParts& parts);

    [[nodiscard]] const std::optional<std::string>& path() const { return path_; }
    [[nodiscard]] const std::string& defaultFolder() const { return defaultFolder_; }
    [[nodiscard]] const std::optional<RememberedOutputFolder>& remembered() const { return remembered_; }
    // The folder as the source block shows it.
    [[nodiscard]] std::string displayValue() const;
    [[nodiscard]] bool hasFolder() const;
    [[nodiscard]] bool promptOpen() const { return promptOpen_; }

    // At start: the host's default folder, used when none is remembered.
    void askDefaultAtStart();
    // The chosen, or resolved, folder; none when the picker was cancelled or failed.
    std::optional<std::string> choose();
    std::optional<std::string> resolve();
    // The folder an action writes below, resolving one when none is set yet.
    std::optional<std::string> forAction();
    void setPromptOpen(bool open);
    // Opens the prompt for `action` (an export-center key), which runs once a
    // folder is chosen or resolved from it; Cancel drops it.
    void askForFolderFor(std::string action);
    // The action waiting for a folder, handed over once.
    std::optional<std::string> takePromptedAction() { return std::exchange(promptedAction_, std::nullopt); }

signals:
    void changed();
    void promptOpenChanged();

private:
    void setPath(std::optional<std::string> path);
    void setDefaultFolder(std::string path);
    void log(std::string_view message);

    MainWindowParts& parts_;
    std::optional<RememberedOutputFolder> remembered_;
    std::optional<std::string> path_;
    std::string defaultFolder_;
    bool promptOpen_ = false;
    std::optional<std::string> promptedAction_;
};

}  // namespace halvorn

#pragma once
// The two native dialogs behind a small interface: Qt's file dialogs in the
// application, a scripted fake in tests, and a refusal where there is no window.

#include <optional>
#include <string>
#include <vector>

namespace halvorn::host {

inline constexpr const char* kChooseFolderTitle = "Choose output folder for Halvorn exports";
inline constexpr const char* kFolderSelectionCancelled = "Output folder selection was cancelled.";

class HostDialogs {
public:
    virtual ~HostDialogs() = default;
    // The chosen folder, or nullopt when the dialog was dismissed.
    virtual std::optional<std::string> chooseFolder(const std::string& title) = 0;
    // The chosen file, or nullopt when the dialog was dismissed.
    virtual std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& proposedName) = 0;
    // An existing file to open, offered among files ending in one of
    // `extensions` (".img"…), or nullopt when the dialog was dismissed.
    virtual std::optional<std::string> chooseOpenFile(const std::string& title,
                                                      const std::vector<std::string>& extensions) = 0;
    // The next dialog opens in `folder`; a dialog that cannot, or a folder
    // that is gone, opens where it would have anyway.
    virtual void startNextIn(const std::string& /*folder*/) {}
};

// Answers from preset values and records what it was asked.
class FakeHostDialogs : public HostDialogs {
public:
    std::optional<std::string> folderAnswer;
    std::optional<std::string> saveAnswer;
    std::optional<std::string> openAnswer;

    struct Request {
        std::string kind;  // "folder", "save" or "open"
        std::string title;
        std::string proposedName;
        std::vector<std::string> extensions;
        std::string startFolder;  // from startNextIn, empty when none was given
    };
    std::vector<Request> requests;
    std::string nextStart;

    void startNextIn(const std::string& folder) override { nextStart = folder; }
    std::optional<std::string> chooseFolder(const std::string& title) override;
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& proposedName) override;
    std::optional<std::string> chooseOpenFile(const std::string& title,
                                              const std::vector<std::string>& extensions) override;
};

// For processes without a window (halvorn-cli): every dialog fails with a
// HostCommandError saying so, rather than pretending the user cancelled.
class NoWindowDialogs : public HostDialogs {
public:
    explicit NoWindowDialogs(std::string processName) : processName_(std::move(processName)) {}
    std::optional<std::string> chooseFolder(const std::string& title) override;
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& proposedName) override;
    std::optional<std::string> chooseOpenFile(const std::string& title,
                                              const std::vector<std::string>& extensions) override;

private:
    std::string processName_;
};

// choose_backup_destination: the folder, or HostCommandError with
// kFolderSelectionCancelled when the dialog was dismissed.
std::string chooseBackupDestination(HostDialogs& dialogs);

// choose_save_file: the chosen path, or nullopt (no error) when dismissed.
std::optional<std::string> chooseSaveFile(HostDialogs& dialogs, const std::string& title,
                                          const std::string& defaultName);

}  // namespace halvorn::host

#include "host/host_dialogs.h"

#include <utility>

#include "host/host_error.h"

namespace halvorn::host {

std::optional<std::string> FakeHostDialogs::chooseFolder(const std::string& title) {
    // The exchange empties nextStart as it records it, so a start folder counts for one request:
    // after startNextIn("/a"), two calls record "/a" and then "".
    requests.push_back({"folder", title, {}, {}, std::exchange(nextStart, {})});
    // The answer is not used up: later calls return it again until it is replaced, and one left
    // unset acts as a dismissed dialog.
    return folderAnswer;
}

std::optional<std::string> FakeHostDialogs::chooseSaveFile(const std::string& title, const std::string& proposedName) {
    requests.push_back({"save", title, proposedName, {}, std::exchange(nextStart, {})});
    return saveAnswer;
}

std::optional<std::string> FakeHostDialogs::chooseOpenFile(const std::string& title,
                                                           const std::vector<std::string>& extensions) {
    requests.push_back({"open", title, {}, extensions, std::exchange(nextStart, {})});
    return openAnswer;
}

std::optional<std::string> NoWindowDialogs::chooseFolder(const std::string&) {
    throw HostCommandError("The folder dialog (choose_backup_destination) needs a window; " + processName_ +
                           " has none.");
}

std::optional<std::string> NoWindowDialogs::chooseSaveFile(const std::string&, const std::string&) {
    throw HostCommandError("The save dialog (choose_save_file) needs a window; " + processName_ + " has none.");
}

std::optional<std::string> NoWindowDialogs::chooseOpenFile(const std::string&, const std::vector<std::string>&) {
    throw HostCommandError("The open dialog needs a window; " + processName_ + " has none.");
}

std::string chooseBackupDestination(HostDialogs& dialogs) {
    std::optional<std::string> chosen = dialogs.chooseFolder(kChooseFolderTitle);
    // Only nullopt counts as cancelled; an empty string would be returned as the folder. A
    // NoWindowDialogs refusal is thrown before this test and keeps its own text.
    if (!chosen) throw HostCommandError(kFolderSelectionCancelled);
    return *chosen;
}

std::optional<std::string> chooseSaveFile(HostDialogs& dialogs, const std::string& title,
                                          const std::string& defaultName) {
    return dialogs.chooseSaveFile(title, defaultName);
}

}  // namespace halvorn::host

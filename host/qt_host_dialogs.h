#pragma once
// The application's dialogs: Qt's own file dialogs. Kept apart from the rest of
// the host so that processes without a window (halvorn-cli) do not load Qt's
// widget and graphics libraries.

#include <string>

#include "host/host_dialogs.h"

class QString;
class QWidget;

namespace halvorn::host {

// Modal QFileDialog dialogs over `parent` (may be null), opening in the folder
// given by startNextIn when it still exists.
class QtHostDialogs : public HostDialogs {
public:
    explicit QtHostDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    std::optional<std::string> chooseFolder(const std::string& title) override;
    std::optional<std::string> chooseSaveFile(const std::string& title, const std::string& proposedName) override;
    std::optional<std::string> chooseOpenFile(const std::string& title,
                                              const std::vector<std::string>& extensions) override;
    void startNextIn(const std::string& folder) override { nextStart_ = folder; }

private:
    // The start folder for this dialog, used once.
    QString takeStart();

    QWidget* parent_;
    std::string nextStart_;
};

}  // namespace halvorn::host

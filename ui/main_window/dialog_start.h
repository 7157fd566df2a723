#pragma once
// The main window's dialogs open where that kind of choice was last made.

#include <string_view>

#include "ui/main_window/main_window_parts.h"
#include "ui/settings/dialog_folders.h"

namespace halvorn {

inline void startDialogIn(const MainWindowServices& services, DialogKind kind) {
    if (auto folder = readDialogFolder(*services.settings, kind)) services.dialogs->startNextIn(*folder);
}

inline void rememberDialog(const MainWindowServices& services, DialogKind kind, std::string_view chosen) {
    rememberDialogChoice(*services.settings, kind, chosen);
}

}  // namespace halvorn

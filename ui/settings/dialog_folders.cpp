/*
 * Keeps one folder per kind of dialog in the text store, each under its own key, so that a choice
 * in one dialog leaves the others' folders alone.
 */
#include "ui/settings/dialog_folders.h"

#include <filesystem>

namespace halvorn {

namespace {

bool choosesFolder(DialogKind kind) {
    return kind == DialogKind::SourceFolder;
}

}  // namespace

std::string dialogFolderKey(DialogKind kind) {
    switch (kind) {
        case DialogKind::SourceFolder:
            return "halvorn.dialogFolder.source";
        case DialogKind::DiskImage:
            return "halvorn.dialogFolder.image";
        case DialogKind::Report:
            return "halvorn.dialogFolder.report";
        case DialogKind::Log:
            return "halvorn.dialogFolder.log";
    }
    return "halvorn.dialogFolder.other";
}

std::optional<std::string> readDialogFolder(const TextStore& store, DialogKind kind) {
    auto folder = store.readText(dialogFolderKey(kind));
    // A stored text of nothing but spaces and tabs counts as no folder.
    if (!folder || folder->find_first_not_of(" \t") == std::string::npos) return std::nullopt;
    return folder;
}

void rememberDialogChoice(TextStore& store, DialogKind kind, std::string_view chosenPath) {
    if (chosenPath.empty()) return;
    const std::filesystem::path chosen{std::string(chosenPath)};
    // A chosen "/disks/a.img" stores "/disks". A bare file name has no parent folder, so nothing
    // is written and the earlier folder stays.
    const std::string folder = choosesFolder(kind) ? chosen.string() : chosen.parent_path().string();
    if (!folder.empty()) store.writeText(dialogFolderKey(kind), folder);
}

}  // namespace halvorn

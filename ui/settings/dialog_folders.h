#pragma once
// Where each kind of dialog opens: the folder last used for that kind of
// choice, remembered across runs. A musician who rescues a box of disks picks
// the next one beside the last, and saves every report in the same place.

#include <optional>
#include <string>
#include <string_view>

#include "ui/text/text_store.h"

namespace halvorn {

// The output folder is remembered on its own (RememberedOutputFolder).
enum class DialogKind { SourceFolder, DiskImage, Report, Log };

// The store key of a kind ("halvorn.dialogFolder.source", …).
[[nodiscard]] std::string dialogFolderKey(DialogKind kind);

// The folder to open the dialog in, or none when nothing usable is stored.
[[nodiscard]] std::optional<std::string> readDialogFolder(const TextStore& store, DialogKind kind);

// Remembers a choice: a chosen folder itself, or the folder a chosen file is in.
void rememberDialogChoice(TextStore& store, DialogKind kind, std::string_view chosenPath);

}  // namespace halvorn

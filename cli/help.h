#pragma once
// The help texts of halvorn-cli, made from what each command declares; the man
// page and the bash completion are made from the same declarations.

#include <string>
#include <vector>

#include "cli/registry.h"

namespace halvorn::cli {

inline constexpr const char* kToolSummary =
    "Rescues the data on Yamaha SY77, SY99 and TG77 floppy disks: the actions of Halvorn's front panel, for "
    "scripts and for rescuing many disks.";
inline constexpr const char* kSourceHelp =
    "SOURCE is a folder (every file below it, paths starting with the folder's own name), a disk image file (read "
    "whole, never written to), or --mock for the built-in mock disk.";

// The commands by name.
std::vector<Command> sortedCommands();

// `halvorn-cli --help`: the usage lines, every command with its summary's first
// sentence, and the exit codes.
std::string toolHelp();

// `halvorn-cli COMMAND --help`: what it does, its arguments and options, its
// exit codes and an example.
std::string commandHelp(const Command& command);

// The first sentence of a summary.
std::string firstSentence(const std::string& text);

}  // namespace halvorn::cli

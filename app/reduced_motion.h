#pragma once
// Whether the interface should hold its decorative animations still: forced by
// the command line or the environment (tests and screenshots), else the
// desktop's own accessibility wish.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/file_services.h"

namespace halvorn {

inline constexpr const char* kReducedMotionSwitch = "--reduced-motion";
inline constexpr const char* kReducedMotionVariable = "HALVORN_REDUCED_MOTION";

// Runs a program with an argument list (never through a shell) and gives its
// standard output, or nullopt when it cannot start, fails or takes too long.
using CommandReader =
    std::function<std::optional<std::string>(const std::string& program, const std::vector<std::string>& args)>;

// True when `args` (without the program name) holds the switch.
[[nodiscard]] bool reducedMotionSwitchGiven(const std::vector<std::string>& args);

// "1", "true", "yes", "on" force reduced motion; "0", "false", "no", "off"
// force full motion; anything else (or unset) leaves the choice to the desktop.
[[nodiscard]] std::optional<bool> reducedMotionFromVariable(const std::optional<std::string>& value);

// GNOME's `enable-animations` as `gsettings get` prints it: "false" asks for
// reduced motion, "true" does not; anything else says nothing.
[[nodiscard]] std::optional<bool> reducedMotionFromGnomeAnimations(const std::string& output);

// macOS's `defaults read com.apple.universalaccess reduceMotion`: "1" asks for
// reduced motion, "0" does not; anything else (the key was never set) says nothing.
[[nodiscard]] std::optional<bool> reducedMotionFromMacDefaults(const std::string& output);

// The desktop's wish, asked through `read`; false when the desktop says nothing.
[[nodiscard]] bool desktopWantsReducedMotion(const CommandReader& read);

// The switch, then the variable, then the desktop.
[[nodiscard]] bool wantsReducedMotion(const std::vector<std::string>& args, const host::EnvironmentLookup& environment,
                                      const CommandReader& read);

// Runs the program with QProcess, waiting at most a second for it.
[[nodiscard]] std::optional<std::string> readCommandOutput(const std::string& program,
                                                           const std::vector<std::string>& args);

}  // namespace halvorn

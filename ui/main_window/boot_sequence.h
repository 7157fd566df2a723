#pragma once
// The LCD's power-up sequence: six boot screens, the greeting, then the normal
// display. The screens and the timeline are data; the controller runs the timers.

#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace halvorn {

inline constexpr std::string_view kBootVersion = "1.0.0";
inline constexpr std::string_view kBootBuild = "1.0.0";
inline constexpr int kLastBootStep = 5;

// Start times of steps 1 to 5, then of the greeting and of the ready state,
// all measured from the start of the main window.
inline constexpr std::array<std::chrono::milliseconds, 5> kBootStepTimes{
    std::chrono::milliseconds(1500), std::chrono::milliseconds(3000), std::chrono::milliseconds(5000),
    std::chrono::milliseconds(7000), std::chrono::milliseconds(9000)};
inline constexpr std::chrono::milliseconds kBootWelcomeTime{10000};
inline constexpr std::chrono::milliseconds kBootReadyTime{15000};

struct BootScreen {
    std::string title;
    std::string message;
    std::string left;
    std::string right;

    bool operator==(const BootScreen&) const = default;
};

// The screen of min(step, 5) (a negative step shows screen 0), texts in `language`.
[[nodiscard]] BootScreen bootScreenFor(int step, std::string_view language);

}  // namespace halvorn

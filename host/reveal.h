#pragma once
// Showing a folder in the desktop's file manager and opening a web address in
// the system browser. The command to run is built as a record first (tested
// without launching anything) and started with an argument list, never a shell.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvorn::host {

enum class DesktopPlatform { MacOS, Linux, Windows };
DesktopPlatform currentDesktopPlatform();

struct RevealCommandSpec {
    std::string program;
    std::vector<std::string> args;
};

// macOS: open -R path (the Finder selects the item). Linux: xdg-open on the
// folder, or on the parent folder when the path is an existing non-folder.
// Windows: explorer /select,path. A relative path is made absolute first, so it
// can never be read as an option by the program.
RevealCommandSpec revealCommandSpec(const std::filesystem::path& path, DesktopPlatform platform);

// The browser launch for an address already checked by isOpenableUrl.
RevealCommandSpec openUrlCommandSpec(const std::string& url, DesktopPlatform platform);

inline constexpr const char* kOnlyHttpUrls = "Only HTTP(S) URLs can be opened.";
// Exactly "http://" or "https://" at the start, scheme in lower case.
bool isOpenableUrl(const std::string& url);

struct ProcessOutcome {
    bool started = false;
    std::string startError;  // why it could not start
    bool crashed = false;    // ended by a signal
    int exitCode = 0;
};

// "exit status: N", or a description of the abnormal end.
std::string exitStatusText(const ProcessOutcome& outcome);

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Runs the program to its end.
    virtual ProcessOutcome runAndWait(const RevealCommandSpec& spec) = 0;
    // Starts the program without waiting; nullopt on success, else the error.
    virtual std::optional<std::string> startDetached(const RevealCommandSpec& spec) = 0;
};

class QtProcessLauncher : public ProcessLauncher {
public:
    ProcessOutcome runAndWait(const RevealCommandSpec& spec) override;
    std::optional<std::string> startDetached(const RevealCommandSpec& spec) override;
};

// reveal_in_finder: runs the reveal command and waits. Fails with "Open folder command
// failed with status: {status}" or "Open folder command failed: {error}".
void revealInFinder(const std::filesystem::path& path, ProcessLauncher& launcher,
                    DesktopPlatform platform = currentDesktopPlatform());

// open_external_url: refuses anything but http(s) with kOnlyHttpUrls; starts the
// browser without waiting; "Could not open URL in the system browser: {error}".
void openExternalUrl(const std::string& url, ProcessLauncher& launcher,
                     DesktopPlatform platform = currentDesktopPlatform());

}  // namespace halvorn::host

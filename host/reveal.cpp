/*
 * Chooses the platform's command for showing a path or opening a web address, runs it through a
 * ProcessLauncher and turns failures into HostCommandError. Showing a path waits for the program
 * and checks how it ended. Opening an address starts the program detached, so only a failed start
 * is reported.
 */
#include "host/reveal.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <system_error>

#include "host/host_error.h"
#include "host/path_text.h"

namespace halvorn::host {

namespace fs = std::filesystem;

namespace {

QStringList toQt(const std::vector<std::string>& args) {
    QStringList list;
    for (const auto& arg : args) list << QString::fromStdString(arg);
    return list;
}

// An absolute path starts with "/" on macOS and Linux, so a file named "-R" is not read as an
// option. If the working folder cannot be determined, the path is used as given.
fs::path absoluteForm(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute;
}

}  // namespace

DesktopPlatform currentDesktopPlatform() {
#if defined(__APPLE__)
    return DesktopPlatform::MacOS;
#elif defined(_WIN32)
    return DesktopPlatform::Windows;
#else
    return DesktopPlatform::Linux;
#endif
}

RevealCommandSpec revealCommandSpec(const fs::path& path, DesktopPlatform platform) {
    const fs::path target = absoluteForm(path);
    switch (platform) {
        case DesktopPlatform::MacOS:
            return {"open", {"-R", pathToString(target)}};
        case DesktopPlatform::Windows:
            // The switch and the path form one argument, joined by the comma.
            return {"explorer", {"/select," + pathToString(target)}};
        case DesktopPlatform::Linux:
            break;
    }
    // xdg-open would open a file in its application; show its folder instead.
    std::error_code error;
    // For "/a/b.txt" the folder "/a" is opened, for the folder "/a" itself the same. A path that
    // is missing or cannot be examined is passed on unchanged.
    const auto status = fs::status(target, error);
    const bool isOtherThanFolder = !error && fs::exists(status) && !fs::is_directory(status);
    return {"xdg-open", {pathToString(isOtherThanFolder ? target.parent_path() : target)}};
}

RevealCommandSpec openUrlCommandSpec(const std::string& url, DesktopPlatform platform) {
    switch (platform) {
        case DesktopPlatform::MacOS:
            return {"open", {url}};
        case DesktopPlatform::Windows:
            return {"explorer", {url}};
        case DesktopPlatform::Linux:
            break;
    }
    return {"xdg-open", {url}};
}

bool isOpenableUrl(const std::string& url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// crashed is tested first because QProcess gives no valid exit code after a crash.
std::string exitStatusText(const ProcessOutcome& outcome) {
    if (outcome.crashed) return "terminated by a signal";
    return "exit status: " + std::to_string(outcome.exitCode);
}

ProcessOutcome QtProcessLauncher::runAndWait(const RevealCommandSpec& spec) {
    QProcess process;
    process.setProgram(QString::fromStdString(spec.program));
    process.setArguments(toQt(spec.args));
    // The program's output goes straight to this process's own output and error streams instead of
    // being buffered in QProcess.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    ProcessOutcome outcome;
    // -1 means no time limit, here and for the finish below, so the calling thread is held until
    // the program ends.
    if (!process.waitForStarted(-1)) {
        outcome.startError = process.errorString().toStdString();
        return outcome;
    }
    outcome.started = true;
    process.waitForFinished(-1);
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = process.exitCode();
    return outcome;
}

std::optional<std::string> QtProcessLauncher::startDetached(const RevealCommandSpec& spec) {
    QProcess process;
    process.setProgram(QString::fromStdString(spec.program));
    process.setArguments(toQt(spec.args));
    if (process.startDetached()) return std::nullopt;
    const QString reason = process.errorString();
    // The fallback text keeps the caller's message from ending without a reason.
    return reason.isEmpty() ? std::string("the program could not be started") : reason.toStdString();
}

void revealInFinder(const fs::path& path, ProcessLauncher& launcher, DesktopPlatform platform) {
    const ProcessOutcome outcome = launcher.runAndWait(revealCommandSpec(path, platform));
    if (!outcome.started) throw HostCommandError("Open folder command failed: " + outcome.startError);
    if (outcome.crashed || outcome.exitCode != 0) {
        throw HostCommandError("Open folder command failed with status: " + exitStatusText(outcome));
    }
}

void openExternalUrl(const std::string& url, ProcessLauncher& launcher, DesktopPlatform platform) {
    // Checked before a command is built, because openUrlCommandSpec passes on whatever text it
    // gets.
    if (!isOpenableUrl(url)) throw HostCommandError(kOnlyHttpUrls);
    if (auto error = launcher.startDetached(openUrlCommandSpec(url, platform))) {
        throw HostCommandError("Could not open URL in the system browser: " + *error);
    }
}

}  // namespace halvorn::host

/*
 * Decides whether animations are held still by asking sources in order of rank and stopping at the
 * first that gives an answer. Each parser returns an empty optional for text it does not
 * recognise, which passes the question on; at the end of the chain, silence means full motion.
 * Commands are run through a reader passed in by the caller, so the decision can be exercised
 * without starting a process.
 */
#include "app/reduced_motion.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace halvorn {

namespace {

// Command output ends in a newline; settings tools may quote or pad the value.
std::string trimmed(std::string_view text) {
    // std::isspace is undefined for negative values, which a plain char can hold, so the
    // characters go through unsigned char.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && blank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

template <std::size_t N>
bool oneOf(const std::string& value, const std::array<std::string_view, N>& words) {
    return std::find(words.begin(), words.end(), value) != words.end();
}

}  // namespace

bool reducedMotionSwitchGiven(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), kReducedMotionSwitch) != args.end();
}

std::optional<bool> reducedMotionFromVariable(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    // Case and surrounding blanks do not matter: " Yes\n" becomes "yes" and forces reduced motion.
    const std::string word = trimmed(*value);
    if (oneOf(word, std::array<std::string_view, 4>{"1", "true", "yes", "on"})) return true;
    if (oneOf(word, std::array<std::string_view, 4>{"0", "false", "no", "off"})) return false;
    return std::nullopt;
}

std::optional<bool> reducedMotionFromGnomeAnimations(const std::string& output) {
    const std::string word = trimmed(output);
    // The sense is reversed here, because the setting says whether animations are on.
    if (word == "false") return true;
    if (word == "true") return false;
    return std::nullopt;
}

std::optional<bool> reducedMotionFromMacDefaults(const std::string& output) {
    const std::string word = trimmed(output);
    if (word == "1") return true;
    if (word == "0") return false;
    return std::nullopt;
}

bool desktopWantsReducedMotion(const CommandReader& read) {
    // An empty std::function would throw when called.
    if (!read) return false;
#ifdef Q_OS_MACOS
    const std::optional<std::string> output = read("defaults", {"read", "com.apple.universalaccess", "reduceMotion"});
    return output && reducedMotionFromMacDefaults(*output).value_or(false);
#else
    // Desktops without GNOME's settings (or without gsettings at all) say nothing.
    const std::optional<std::string> output =
        read("gsettings", {"get", "org.gnome.desktop.interface", "enable-animations"});
    return output && reducedMotionFromGnomeAnimations(*output).value_or(false);
#endif
}

bool wantsReducedMotion(const std::vector<std::string>& args, const host::EnvironmentLookup& environment,
                        const CommandReader& read) {
    // Given the switch, neither the variable nor the desktop is consulted, so no command is run.
    if (reducedMotionSwitchGiven(args)) return true;
    if (environment) {
        if (const std::optional<bool> forced = reducedMotionFromVariable(environment(kReducedMotionVariable))) {
            // A recognised "off" returns false here and so overrides a desktop that asks for
            // reduced motion.
            return *forced;
        }
    }
    return desktopWantsReducedMotion(read);
}

std::optional<std::string> readCommandOutput(const std::string& program, const std::vector<std::string>& args) {
    QStringList arguments;
    for (const std::string& arg : args) arguments << QString::fromStdString(arg);
    QProcess process;
    // Keeps error messages out of the text that the parsers compare.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QString::fromStdString(program), arguments, QIODevice::ReadOnly);
    // Also returns early when the program is not installed. Starting and finishing have a limit of
    // 1000 ms each, so with the 200 ms after a kill the waits add up to 2.2 seconds at most.
    if (!process.waitForStarted(1000)) return std::nullopt;
    if (!process.waitForFinished(1000)) {
        process.kill();
        // Gives the killed process time to end before the QProcess object is destroyed.
        process.waitForFinished(200);
        return std::nullopt;
    }
    // Output from a crashed or failing command is discarded, even if it looks like a valid value.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput().toStdString();
}

}  // namespace halvorn

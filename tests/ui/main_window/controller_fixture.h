/*
 * Builds a real MainWindowController on top of fakes, so a test decides when work runs, when time
 * passes and what a dialog answers. make() constructs the controller from fixtureServices(), which
 * hands out pointers to the fixture's own members. A load then queues work on the ManualRunner;
 * the test runs it with runAt() or settle() and delivers the posted results through the Qt event
 * queue. The outcome is read from the controller, its log and the lists the fakes record.
 */
#pragma once
// A controller wired to fakes: scripted dialogs, a recording launcher, a worker
// the test drives by hand, manual timers, an in-memory settings store and a
// temporary home folder for the default output folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/analysis/item_tree.h"
#include "host/host_error.h"
#include "tests/host/temp_folder.h"
#include "ui/main_window/main_window_controller.h"
#include "ui/main_window/manual_scheduler.h"

namespace halvorn::test {

enum class Answer { Path, Cancel, Fail };

// Folder and save dialogs follow their Answer and cancel by default. The open dialog has no
// Answer: it returns openAnswer, so leaving that unset acts as a cancel.
class ScriptedDialogs final : public host::HostDialogs {
public:
    Answer folder = Answer::Cancel;
    std::string folderPath;
    Answer save = Answer::Cancel;
    std::string savePath;
    std::vector<std::string> proposedNames;
    std::optional<std::string> openAnswer;
    int asked = 0;  // dialogs opened
    // The folder each dialog opened in ("" for none), in order.
    std::vector<std::string> startedIn;

    void startNextIn(const std::string& start) override { nextStart = start; }
    std::optional<std::string> chooseFolder(const std::string&) override {
        opened();
        return answer(folder, folderPath);
    }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string& proposedName) override {
        opened();
        proposedNames.push_back(proposedName);
        return answer(save, savePath);
    }
    std::optional<std::string> chooseOpenFile(const std::string&, const std::vector<std::string>&) override {
        opened();
        return openAnswer;
    }

private:
    // Runs first in each dialog, so one that throws or is cancelled is counted too. The exchange
    // empties nextStart, so a start folder applies to one dialog and is not inherited by the next.
    void opened() {
        ++asked;
        startedIn.push_back(std::exchange(nextStart, {}));
    }
    std::string nextStart;
    static std::optional<std::string> answer(Answer how, const std::string& path) {
        if (how == Answer::Fail) throw host::HostCommandError("Dialog service unavailable.");
        if (how == Answer::Cancel) return std::nullopt;
        return path;
    }
};

class RecordingLauncher final : public host::ProcessLauncher {
public:
    std::vector<host::RevealCommandSpec> runs;
    host::ProcessOutcome outcome{true, "", false, 0};
    host::ProcessOutcome runAndWait(const host::RevealCommandSpec& spec) override {
        runs.push_back(spec);
        return outcome;
    }
    std::optional<std::string> startDetached(const host::RevealCommandSpec&) override { return std::nullopt; }
};

// Work waits until the test runs it, in any order it likes.
class ManualRunner final : public WorkRunner {
public:
    std::deque<std::function<void()>> pending;
    void run(std::function<void()> work) override { pending.push_back(std::move(work)); }
    void waitForDone() override {
        while (!pending.empty()) runAt(0);
    }
    // The work leaves the queue before it is called, because it may queue more work itself. Later
    // entries move down by one: after runAt(0) the old index 1 is index 0. An index past the end
    // throws std::out_of_range.
    void runAt(std::size_t index) {
        auto work = std::move(pending.at(index));
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
        work();
    }
};

class FakeClipboard final : public Clipboard {
public:
    std::vector<std::string> texts;
    void setText(const std::string& text) override { texts.push_back(text); }
};

class CountingSound final : public ReadySound {
public:
    int plays = 0;
    bool fail = false;
    void play() override {
        // Counted before the throw, so a failed play still shows in plays.
        ++plays;
        if (fail) throw std::runtime_error("no audio output");
    }
};

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the function returns. An existing file is replaced, which the refresh tests use to
    // change a size.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A format 0 Standard MIDI File with one empty track.
inline std::string smallMidi() {
    return std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 22);
}

class ControllerTest : public ::testing::Test {
protected:
    ControllerTest() {
        home = std::make_unique<TempFolder>();
        source = std::make_unique<TempFolder>();
    }

    // Clears state that belongs to the process, which would otherwise carry over from one test to
    // the next.
    void SetUp() override { detail::clearReadySoundPlayedInProcess(); }

    // The fakes of this fixture as one set of services; a test may swap one out.
    MainWindowServices fixtureServices() {
        MainWindowServices services;
        services.scheduler = &clock;
        services.clock = &clock;
        services.settings = &settings;
        services.dialogs = &dialogs;
        services.launcher = &launcher;
        const std::string homeText = home->path().string();
        // homeText is copied, but noHome is read through this at each lookup, so a test can take
        // HOME away after the controller exists.
        services.environment = [homeText, this](const char* name) -> std::optional<std::string> {
            if (noHome || std::string(name) != "HOME") return std::nullopt;
            return homeText;
        };
        services.platform = host::DesktopPlatform::Linux;
        services.runner = &runner;
        services.clipboard = &clipboard;
        services.sound = &sound;
        // The pointer is copied now, so a test has to set browserShell before it calls make().
        services.browserWindows = browserShell;
        services.systemLanguageTag = "en_US";
        return services;
    }

    MainWindowController& make(bool startIt = true) {
        // A second call in one test builds the new controller before the old one is destroyed.
        // Both use the same fakes, so stored settings and queued work carry over.
        controller = std::make_unique<MainWindowController>(fixtureServices());
        // The testers are attached before start(), so model changes made by start() are checked as
        // well.
        logTester = std::make_unique<QAbstractItemModelTester>(controller->logModel());
        rowsTester = std::make_unique<QAbstractItemModelTester>(controller->rowsModel());
        countersTester = std::make_unique<QAbstractItemModelTester>(controller->countersModel());
        if (startIt) controller->start();
        return *controller;
    }

    // Runs every pending work and delivers what it posted back.
    void settle() {
        // Delivering a result may queue further work: a folder load lists first and reads
        // afterwards. Eight rounds leave room for such chains and still end if delivered results
        // keep queueing work.
        for (int round = 0; round < 8; ++round) {
            runner.waitForDone();
            QCoreApplication::sendPostedEvents();
        }
    }

    // Log lines from `from` on, without their "[hh:mm:ss] " stamps.
    [[nodiscard]] std::vector<std::string> messages(std::size_t from = 0) const {
        std::vector<std::string> out;
        const auto& lines = controller->logLines();
        // The stamp takes 1 + 8 + 1 + 1 = 11 characters, brackets and space included. substr()
        // throws on a shorter line.
        for (std::size_t i = from; i < lines.size(); ++i) out.push_back(lines[i].substr(11));
        return out;
    }
    [[nodiscard]] std::size_t logSize() const { return controller->logLines().size(); }
    // Needs at least one log line, since back() on an empty log is undefined.
    [[nodiscard]] std::string lastMessage() const { return controller->logLines().back().substr(11); }

    void loadFolder(const std::filesystem::path& folder) {
        controller->loadFolder(QString::fromStdString(folder.string()));
        settle();
    }

    ManualScheduler clock{1'700'000'000'000};
    MemoryTextStore settings;
    ScriptedDialogs dialogs;
    RecordingLauncher launcher;
    ManualRunner runner;
    FakeClipboard clipboard;
    CountingSound sound;
    bool noHome = false;
    BrowserWindowShell* browserShell = nullptr;
    std::unique_ptr<TempFolder> home;
    std::unique_ptr<TempFolder> source;
    // Members are destroyed in reverse order: the model testers, then the controller, then the
    // folders and fakes it points to. Keep it declared below everything that fixtureServices()
    // hands out.
    std::unique_ptr<MainWindowController> controller;
    std::unique_ptr<QAbstractItemModelTester> logTester;
    std::unique_ptr<QAbstractItemModelTester> rowsTester;
    std::unique_ptr<QAbstractItemModelTester> countersTester;
};

}  // namespace halvorn::test

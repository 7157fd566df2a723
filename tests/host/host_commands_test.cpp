#include "host/host_commands.h"

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace halvorn::host {
namespace {

namespace fs = std::filesystem;
using test::putFile;
using test::readFile;
using test::TempFolder;

// Records each launch request instead of starting a process, so a test can prove that a command
// launched nothing.
class NoLaunch : public ProcessLauncher {
public:
    std::vector<RevealCommandSpec> launched;
    ProcessOutcome runAndWait(const RevealCommandSpec& spec) override {
        launched.push_back(spec);
        // Stands for a process that ran and exited with 1; the reveal test below expects that
        // number in its error text.
        return {true, {}, false, 1};
    }
    std::optional<std::string> startDetached(const RevealCommandSpec& spec) override {
        launched.push_back(spec);
        // No value means no start error, so a command that starts something detached succeeds.
        return std::nullopt;
    }
};

// Services holds pointers to the fixture's own members, and its environment lambda reads home at
// each call. A test can therefore change home or the dialog answers midway, and the next command
// sees the new state.
class HostCommands : public ::testing::Test {
protected:
    HostCommands() {
        services.dialogs = &dialogs;
        services.launcher = &launcher;
        services.environment = [this](const char* name) -> std::optional<std::string> {
            if (std::string(name) == "HOME") return home;
            return std::nullopt;
        };
    }

    // Arguments default to an empty object, the form a command without arguments gets.
    HostCommandResult call(const std::string& command, const Json& args = Json::object()) {
        return dispatchHostCommand(command, args, services);
    }

    TempFolder folder;
    FakeHostDialogs dialogs;
    NoLaunch launcher;
    std::optional<std::string> home = "/home/ann";
    HostServices services;
};

// Every command with arguments: each argument left out, and each given the
// wrong type, fails before the command does anything, naming both.
TEST_F(HostCommands, MissingOrMistypedArgumentsFailBeforeTheCommandRuns) {
    const std::string target = (folder / "out/file.txt").string();
    // Each entry is a complete, valid call, so spoiling one argument leaves exactly one thing
    // wrong. The 12 commands have 20 arguments between them, which makes 40 bad calls. A new
    // command with arguments needs a row here to be covered.
    const std::vector<std::pair<std::string, Json>> valid = {
        {"choose_save_file", {{"title", "Save Halvorn log"}, {"defaultName", "session_log.txt"}}},
        {"write_text_file", {{"path", target}, {"contents", "x"}}},
        {"write_binary_file", {{"path", target}, {"bytes", {1, 2}}}},
        {"create_export_package", {{"parentDestination", (folder / "out").string()}}},
        {"reveal_in_finder", {{"path", target}}},
        {"open_external_url", {{"url", "https://example.org"}}},
        {"create_disk_package", {{"parentDestination", (folder / "out").string()}}},
        {"ensure_package_structure", {{"packagePath", (folder / "out").string()}}},
        {"copy_file_to_package", {{"sourcePath", target}, {"destinationPath", target}}},
        {"copy_directory_to_original_files", {{"sourcePath", target}, {"packagePath", target}}},
        {"write_report_files", {{"packagePath", target}, {"reportTxt", "t"}, {"reportJson", "{}"}}},
        {"write_session_log", {{"packagePath", target}, {"logTxt", "l"}}},
    };
    for (const auto& [command, args] : valid) {
        for (const auto& [name, value] : args.items()) {
            Json missing = args;
            missing.erase(name);
            Json mistyped = args;
            // The wrong type depends on the right one: a string becomes the number 42, and the
            // byte array becomes a string.
            mistyped[name] = value.is_string() ? Json(42) : Json("text");
            for (const Json& bad : {missing, mistyped}) {
                const HostCommandResult result = call(command, bad);
                EXPECT_FALSE(result.ok) << command << " " << bad.dump();
                EXPECT_NE(result.error.find(command), std::string::npos) << result.error;
                // The quotes around the name matter: without them "path" would also be found
                // inside longer words.
                EXPECT_NE(result.error.find("'" + name + "'"), std::string::npos) << result.error;
            }
        }
    }
    // These checks cover all the bad calls together: no dialog was asked for, nothing was launched
    // and the output folder was never created.
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_FALSE(fs::exists(folder / "out"));

    // Arguments are matched by name, so an array is refused even though it holds the right number
    // of strings.
    EXPECT_FALSE(call("write_text_file", Json::array({"a", "b"})).ok);
    EXPECT_EQ(call("no_such_command").error, "Unknown host command: no_such_command");
}

TEST_F(HostCommands, BytesMustBeIntegersFrom0To255) {
    const std::string path = (folder / "b.bin").string();
    // In {0, 256} the first element is valid, so one bad element must reject the whole array. The
    // fraction must not be rounded, nor the text "1" converted to a number.
    for (const Json& bytes : {Json{0, 256}, Json{-1}, Json{1.5}, Json{"1"}, Json{Json::array()}}) {
        const HostCommandResult result = call("write_binary_file", {{"path", path}, {"bytes", bytes}});
        EXPECT_FALSE(result.ok) << bytes.dump();
        EXPECT_NE(result.error.find("'bytes'"), std::string::npos);
    }
    // The bytes are checked before the file is opened, so a refused call leaves no empty or
    // partial file.
    EXPECT_FALSE(fs::exists(path));

    // Covers both ends of the range and the step from 127 to 128, where a signed char turns
    // negative.
    const HostCommandResult written = call("write_binary_file", {{"path", path}, {"bytes", {0, 127, 128, 255}}});
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_TRUE(written.value.is_null());
    // The length is given because the content starts with a NUL, which would otherwise end the
    // expected string at once.
    EXPECT_EQ(readFile(path), std::string("\x00\x7F\x80\xFF", 4));
}

TEST_F(HostCommands, DialogAnswers) {
    // With no answer set, the dialog counts as dismissed. For the output folder that is an error,
    // while the save dialog further down answers ok with null, so callers must handle the two
    // differently.
    HostCommandResult cancelled = call("choose_backup_destination");
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(cancelled.error, "Output folder selection was cancelled.");

    dialogs.folderAnswer = "/media/disk";
    EXPECT_EQ(call("choose_backup_destination").value, "/media/disk");

    const Json saveArgs = {{"title", "Save Halvorn report"}, {"defaultName", "disk_report.txt"}};
    const HostCommandResult dismissed = call("choose_save_file", saveArgs);
    EXPECT_TRUE(dismissed.ok);
    EXPECT_TRUE(dismissed.value.is_null());
    dialogs.saveAnswer = "/tmp/r.txt";
    EXPECT_EQ(call("choose_save_file", saveArgs).value, "/tmp/r.txt");

    // Two folder requests come first, then two save requests, so index 2 is the first save dialog.
    // Dismissed dialogs are recorded too.
    ASSERT_EQ(dialogs.requests.size(), 4u);
    EXPECT_EQ(dialogs.requests[0].title, "Choose output folder for Halvorn exports");
    EXPECT_EQ(dialogs.requests[2].title, "Save Halvorn report");
    EXPECT_EQ(dialogs.requests[2].proposedName, "disk_report.txt");

    NoWindowDialogs noWindow("halvorn-cli");
    services.dialogs = &noWindow;
    const HostCommandResult headless = call("choose_backup_destination");
    EXPECT_FALSE(headless.ok);
    // Must not read as a dismissal: callers treat any "cancel" as no choice.
    EXPECT_EQ(headless.error.find("cancel"), std::string::npos) << headless.error;
}

TEST_F(HostCommands, DefaultOutputFolderFromTheEnvironment) {
    EXPECT_EQ(call("default_output_folder").value, "/home/ann/Documents/Halvorn/Exports");
    // An empty HOME still counts as set and gives a relative path; only the reset below makes it
    // missing and brings the error.
    home = "";
    EXPECT_EQ(call("default_output_folder").value, "Documents/Halvorn/Exports");
    home.reset();
    EXPECT_EQ(call("default_output_folder").error,
              "Could not determine the home directory for the default output folder.");
}

TEST_F(HostCommands, PackageCommandsAnswerTheirRecords) {
    // A fixed clock at midnight makes the package name and creation time exact values that can be
    // compared.
    services.clock = [] { return std::chrono::sys_days{std::chrono::year{2026} / 5 / 17}; };
    const HostCommandResult created = call("create_export_package", {{"parentDestination", folder.path().string()}});
    ASSERT_TRUE(created.ok) << created.error;
    // Sorted keys would put "created_at" first, so this also checks that the record keeps its
    // fields in the order they were added.
    EXPECT_EQ(created.value.begin().key(), "parent_destination");
    EXPECT_EQ(created.value["package_name"], "Disk_001_2026-05-17_00-00-00");
    EXPECT_EQ(created.value["created_at"], "2026-05-17T00:00:00.000Z");
    const std::string pkg = created.value["package_path"];

    putFile(folder / "src/SONG.T01", "abc");
    const HostCommandResult copied =
        call("copy_directory_to_original_files", {{"sourcePath", (folder / "src").string()}, {"packagePath", pkg}});
    ASSERT_TRUE(copied.ok) << copied.error;
    // The source holds one file of three bytes and no sub-folders, hence one file, zero folders
    // and 3 bytes. The source folder itself is not counted as created.
    EXPECT_EQ(copied.value, (Json{{"files_copied", 1},
                                  {"folders_created", 0},
                                  {"bytes_copied", 3},
                                  {"skipped", 0},
                                  {"errors", Json::array()}}));

    EXPECT_TRUE(call("write_session_log", {{"packagePath", pkg}, {"logTxt", "log"}}).ok);
    EXPECT_EQ(readFile(fs::path(pkg) / "logs/session_log.txt"), "log");

    const HostCommandResult missing =
        call("copy_file_to_package", {{"sourcePath", (folder / "none").string()}, {"destinationPath", pkg + "/x"}});
    // The error is the bare system text, without the path or the command name.
    EXPECT_EQ(missing.error, "No such file or directory");
}

TEST_F(HostCommands, PathsComeBackWithInvalidUtf8Replaced) {
    // The byte 0xFF can never occur in valid UTF-8, yet a Linux file name may contain it. JSON
    // text cannot carry it, so the answer must hold a replacement.
    const fs::path odd = folder / "disk\xFF";
    fs::create_directories(odd);
    const HostCommandResult created = call("create_export_package", {{"parentDestination", odd.string()}});
    ASSERT_TRUE(created.ok) << created.error;
    const std::string path = created.value["package_path"];
    // The bad byte comes back as U+FFFD, the three bytes EF BF BD. The returned text therefore no
    // longer spells the folder's real name on disk.
    EXPECT_NE(path.find("disk\xEF\xBF\xBD/Halvorn_Backups/"), std::string::npos) << path;
}

TEST_F(HostCommands, RevealAndUrlErrorsCrossAsText) {
    EXPECT_EQ(call("reveal_in_finder", {{"path", "/no/such/folder"}}).error,
              "Open folder command failed with status: exit status: 1");
    // The scheme is checked by the command itself, so this error does not depend on the launcher's
    // answer.
    EXPECT_EQ(call("open_external_url", {{"url", "ftp://example.org"}}).error, "Only HTTP(S) URLs can be opened.");
    EXPECT_TRUE(call("open_external_url", {{"url", "https://example.org"}}).ok);
}

}  // namespace
}  // namespace halvorn::host

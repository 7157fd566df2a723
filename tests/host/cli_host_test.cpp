// halvorn-cli host COMMAND [JSON-ARGS], run as a process.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "core/common/json.h"
#include "temp_folder.h"

namespace halvorn {
namespace {

// A status of -1 lies outside the 0 to 255 a process can exit with, so a run ended by a signal
// matches no expected status.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps text in single quotes for the shell, so the JSON's double quotes and braces arrive
// unchanged. A single quote inside closes the string, adds an escaped quote and reopens it: it's
// becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

CliRun runCli(const test::TempFolder& folder, const std::vector<std::string>& args) {
    std::string command = quoted(HALVORN_CLI_PATH) + " host";
    for (const auto& arg : args) command += " " + quoted(arg);
    // The pipe carries standard output only, so standard error goes through a file that each run
    // overwrites.
    const auto errPath = folder / "stderr.txt";
    command += " 2>" + quoted(errPath.string());
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
    // Waits for the process to end, so the error file is complete before it is read below.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = test::readFile(errPath);
    return run;
}

TEST(CliHost, AnswersJsonOrTheErrorTextWithTheContractsExitStatus) {
    test::TempFolder folder;
    const CliRun created =
        runCli(folder, {"create_export_package", Json{{"parentDestination", folder.path().string()}}.dump()});
    ASSERT_EQ(created.status, 0) << created.err;
    const Json info = Json::parse(created.out);
    EXPECT_TRUE(std::filesystem::is_directory(info["package_path"].get<std::string>()));

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errorPart;
    };
    // Status 1 means a known command failed or refused its arguments; status 2 means the call
    // itself was unusable: bad JSON, an unknown command or none.
    const Case cases[] = {
        {{"open_external_url", R"({"url":"ftp://x"})"}, 1, "Only HTTP(S) URLs can be opened."},
        {{"write_text_file", R"({"path":"/tmp/x"})"}, 1, "'contents'"},
        {{"choose_backup_destination"}, 1, "needs a window"},
        {{"choose_save_file", R"({"title":"t","defaultName":"n"})"}, 1, "needs a window"},
        {{"write_text_file", "{not json"}, 2, "not valid JSON"},
        {{"no_such_command"}, 2, "unknown host command"},
        {{}, 2, "Usage"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(folder, c.args);
        EXPECT_EQ(run.status, c.status) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

}  // namespace
}  // namespace halvorn

/*
 * Checks the help, version and usage-error texts of the command line by running it and reading its
 * exit code, stdout and stderr. The command names are taken from the tool's own help, so a command
 * added there is held to the same rules without a change here. Help that was asked for goes to
 * stdout with exit 0, while a wrong command line leaves stdout empty and exits 2.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cli_run.h"

namespace halvorn {
namespace {

using test_support::runCli;

// The command names as `halvorn-cli --help` lists them: "  NAME ARGS…" lines
// under "Commands:".
std::vector<std::string> listedCommands() {
    const auto help = runCli({"--help"});
    // Without a "Commands:" heading, find gives npos and substr throws, so the calling test fails
    // instead of seeing an empty list.
    std::istringstream lines(help.out.substr(help.out.find("Commands:\n")));
    std::vector<std::string> names;
    std::string line;
    // Drops the heading itself; the list then runs to the first blank line.
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty()) {
        // Takes lines indented by exactly two spaces, so deeper continuation lines are passed
        // over. For "  files SOURCE" the next space is at 7, and substr(2, 5) gives "files".
        if (line.rfind("  ", 0) == 0 && line[2] != ' ') names.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    return names;
}

TEST(CliHelp, VersionAndToolHelp) {
    const auto version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // regex_match has to cover the whole output, so an extra line or a version suffix fails.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("halvorn-cli [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
    EXPECT_EQ(version.err, "");

    const auto help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(help.out.rfind("Usage: halvorn-cli COMMAND [ARGS]\n", 0), 0u) << help.out;
    EXPECT_EQ(runCli({"help"}).out, help.out);
    // Without a command it is a usage error, the same text on stderr.
    const auto bare = runCli({});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.err, help.out);
    EXPECT_EQ(bare.out, "");

    // These must be listed, but further commands are allowed.
    const std::vector<std::string> expected = {"backup", "export-midi", "export-sysex", "files",
                                               "host",   "inspect",     "report",       "verify"};
    const auto listed = listedCommands();
    for (const auto& name : expected) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    }
}

// Every command's help: exit 0 on stdout, its usage line first, every option
// of that line explained, the exit codes and an example; `help CMD` and `-h`
// say the same.
TEST(CliHelp, EveryCommandExplainsItself) {
    const auto names = listedCommands();
    // Guards the loop below, which would pass without checking anything if the list came back
    // empty.
    ASSERT_GE(names.size(), 8u);
    for (const auto& name : names) {
        const auto help = runCli({name, "--help"});
        EXPECT_EQ(help.exitCode, 0) << name << "\n" << help.err;
        EXPECT_EQ(help.err, "") << name;
        const std::string usageLine = help.out.substr(0, help.out.find('\n'));
        EXPECT_EQ(usageLine.rfind("Usage: halvorn-cli " + name, 0), 0u) << help.out;
        const std::regex option("--[a-z-]+");
        // Picks the long options out of the usage line, brackets and values left aside: "[--out
        // DIR]" yields "--out", which must then begin an indented line of its own.
        for (auto it = std::sregex_iterator(usageLine.begin(), usageLine.end(), option); it != std::sregex_iterator();
             ++it) {
            EXPECT_NE(help.out.find("\n  " + it->str()), std::string::npos) << name << " " << it->str();
        }
        EXPECT_NE(help.out.find("\nExit status:\n  0  "), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("\n  halvorn-cli " + name), std::string::npos) << name << ": no example";
        EXPECT_EQ(runCli({"help", name}).out, help.out) << name;
        EXPECT_EQ(runCli({name, "-h"}).out, help.out) << name;
    }

    // A help request wins over everything else on the line, and runs nothing.
    const auto backup = runCli({"backup", "--mock", "--out", "/nonexistent", "--help"});
    EXPECT_EQ(backup.exitCode, 0);
    // Statuses 0, 2 and 3 are checked with their wording, status 1 only for being explained.
    for (const char* code : {"\n  0  success", "\n  1  ", "\n  2  usage error", "\n  3  finished, but"}) {
        EXPECT_NE(backup.out.find(code), std::string::npos) << code;
    }
    EXPECT_NE(backup.out.find("\n  --mode MODE "), std::string::npos);
}

TEST(CliHelp, UsageErrorsExitTwoAndSayWhy) {
    struct Row {
        std::vector<std::string> args;
        std::string message;
    };
    // The value counts in these messages: "--json=yes" is quoted whole, and "--out=" with nothing
    // after it is reported as a missing directory, whereas a bare "--out" at the end needs a
    // value.
    const std::vector<Row> rows = {
        {{"files", "--mock", "--bogus"}, "halvorn-cli: files: unknown option '--bogus'\n"},
        {{"files", "--mock", "-x"}, "halvorn-cli: files: unknown option '-x'\n"},
        {{"report", "--json=yes", "--mock"}, "halvorn-cli: report: unknown option '--json=yes'\n"},
        {{"backup", "--mock", "--out"}, "halvorn-cli: backup: option '--out' needs a value\n"},
        {{"export-midi", "--mock", "--out="}, "halvorn-cli: export-midi: --out DIR is required\n"},
        {{"files", "a", "b"}, "halvorn-cli: files: exactly one SOURCE is expected\n"},
        {{"frobnicate"}, "halvorn-cli: unknown command 'frobnicate'\n"},
        {{"help", "frobnicate"}, "halvorn-cli: unknown command 'frobnicate'\n"},
    };
    for (const auto& row : rows) {
        const auto result = runCli(row.args);
        EXPECT_EQ(result.exitCode, 2) << row.message;
        // The message must come first; the usage text follows it on stderr.
        EXPECT_EQ(result.err.rfind(row.message, 0), 0u) << result.err;
        EXPECT_NE(result.err.find("Usage: halvorn-cli "), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // After "--" an option's name is a path like any other.
    const auto dashes = runCli({"files", "--", "--json"});
    // The name is taken relative to the working directory, so this relies on there being no entry
    // called --json in it.
    EXPECT_EQ(dashes.exitCode, 2);
    EXPECT_EQ(dashes.err.rfind("halvorn-cli: cannot read source --json: ", 0), 0u) << dashes.err;
}

}  // namespace
}  // namespace halvorn

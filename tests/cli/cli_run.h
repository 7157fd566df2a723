/*
 * A process runner and file helpers for the command tests, built on a POSIX shell. runCli quotes
 * its arguments, sends both output streams to files in a temporary folder that lasts for the call,
 * and reads them back through slurp into a CliResult. hashesBelow also reads through slurp and
 * gives a map by which two trees can be compared in name and content.
 */
#pragma once
// Runs the built halvorn-cli with arguments and captures its exit status,
// standard output and standard error.

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/sha256.h"
#include "core/intake/temp_folder.h"

namespace halvorn::test_support {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Nothing can be escaped inside single quotes, so a quote in the argument closes the string, adds
// an escaped quote and opens it again: it's becomes 'it'\''s'.
inline std::string shellQuote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

inline std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Output without its trailing line ends.
inline std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// SHA-256 of every file below root, by its path relative to root.
inline std::map<std::string, std::string> hashesBelow(const std::filesystem::path& root) {
    std::map<std::string, std::string> hashes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            hashes[std::filesystem::relative(entry.path(), root).generic_string()] =
                sha256Hex(bytesOf(slurp(entry.path())));
        }
    }
    return hashes;
}

inline CliResult runCli(const std::vector<std::string>& args) {
    TempFolder capture;
    std::string command = shellQuote(HALVORN_CLI_PATH);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    // Standard input comes from /dev/null, so a command that tries to read gets end of file
    // instead of hanging the test.
    command += " >" + shellQuote((capture.path() / "out").string()) + " 2>" +
               shellQuote((capture.path() / "err").string()) + " </dev/null";
    const int status = std::system(command.c_str());
    CliResult result;
    // std::system returns a wait status that has to be unpacked; -1 marks an end other than a
    // normal exit and cannot be mistaken for a real status, which is 0 to 255.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = slurp(capture.path() / "out");
    result.err = slurp(capture.path() / "err");
    return result;
}

}  // namespace halvorn::test_support

#pragma once
// halvorn-cli on a pseudo-terminal, so it draws its progress bar: a test can
// stop it at a count the bar shows, never after a guessed time.

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace halvorn::test_support {

class TerminalRun {
public:
    explicit TerminalRun(const std::vector<std::string>& args) {
        pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            std::vector<char*> argv{const_cast<char*>(HALVORN_CLI_PATH)};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(HALVORN_CLI_PATH, argv.data());
            ::_exit(127);
        }
    }
    ~TerminalRun() {
        if (terminal_ >= 0) ::close(terminal_);
    }

    // Reads what the command shows until its bar says at least `count` files
    // are done; false when it ended first.
    bool waitForCount(std::size_t count) {
        static const std::regex bar(R"(\] (\d+)/(\d+))");
        for (;;) {
            std::smatch match;
            std::size_t best = 0;
            for (auto it = std::sregex_iterator(shown_.begin(), shown_.end(), bar); it != std::sregex_iterator();
                 ++it) {
                best = std::max<std::size_t>(best, std::stoul((*it)[1]));
            }
            if (best >= count) return true;
            if (!readMore()) return false;
        }
    }

    // Sends `signal`, reads to the end and returns the exit status (-1 when killed).
    int stop(int signal) {
        ::kill(pid_, signal);
        while (readMore()) {
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    [[nodiscard]] const std::string& shown() const { return shown_; }

private:
    bool readMore() {
        char buffer[4096];
        const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
        if (got <= 0) return false;
        shown_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int terminal_ = -1;
    std::string shown_;
};

}  // namespace halvorn::test_support

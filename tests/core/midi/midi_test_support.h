#pragma once
// Shared by the MIDI tests: a temporary folder that removes itself, and
// Debian's midicsv as the independent reader of every MIDI file we write.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/common/bytes.h"

namespace halvorn::testing {

class MidiTempFolder {
public:
    MidiTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "halvorn-midi-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~MidiTempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    MidiTempFolder(const MidiTempFolder&) = delete;
    MidiTempFolder& operator=(const MidiTempFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// One note event as midicsv lists it: track (1-based), absolute tick,
// on (true for Note_on_c), channel, note, velocity.
using CsvNote = std::tuple<int, long long, bool, int, int, int>;

struct MidicsvReading {
    int exitStatus = -1;
    std::string output;
    int format = -1;
    int tracks = -1;
    int division = -1;
    std::vector<CsvNote> notes;
    std::vector<std::pair<long long, long long>> tempos;          // tick, microseconds per quarter
    std::vector<std::tuple<long long, int, int>> timeSignatures;  // tick, numerator, denominator power
};

inline constexpr const char* kMidicsv = "/usr/bin/midicsv";

// Writes bytes to a file in a fresh temporary folder and reads it back with
// midicsv. Fails the calling test when midicsv is not installed.
inline MidicsvReading readWithMidicsv(const Bytes& bytes) {
    MidicsvReading reading;
    if (!std::filesystem::exists(kMidicsv)) {
        ADD_FAILURE() << kMidicsv << " is missing: install Debian's midicsv (scripts/install-deps)";
        return reading;
    }
    MidiTempFolder folder;
    const std::filesystem::path file = folder.path() / "written.mid";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The temporary path holds no character the shell would interpret.
    const std::string command = std::string(kMidicsv) + " '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "could not run " << command;
        return reading;
    }
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) reading.output.append(buffer.data(), got);
    const int status = pclose(pipe);
    reading.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::istringstream lines(reading.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) {
            const auto first = cell.find_first_not_of(' ');
            fields.push_back(first == std::string::npos ? "" : cell.substr(first));
        }
        if (fields.size() >= 6 && fields[2] == "Header") {
            reading.format = std::stoi(fields[3]);
            reading.tracks = std::stoi(fields[4]);
            reading.division = std::stoi(fields[5]);
        } else if (fields.size() >= 4 && fields[2] == "Tempo") {
            reading.tempos.emplace_back(std::stoll(fields[1]), std::stoll(fields[3]));
        } else if (fields.size() >= 5 && fields[2] == "Time_signature") {
            reading.timeSignatures.emplace_back(std::stoll(fields[1]), std::stoi(fields[3]), std::stoi(fields[4]));
        } else if (fields.size() >= 6 && (fields[2] == "Note_on_c" || fields[2] == "Note_off_c")) {
            reading.notes.emplace_back(std::stoi(fields[0]), std::stoll(fields[1]), fields[2] == "Note_on_c",
                                       std::stoi(fields[3]), std::stoi(fields[4]), std::stoi(fields[5]));
        }
    }
    return reading;
}

}  // namespace halvorn::testing

#pragma once
// Floppy disk images made at test time by an independent FAT implementation
// (Debian's mtools), holding files whose bytes the tests know.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/iso_time.h"
#include "tests/core/intake/temp_folder.h"

extern char** environ;

namespace halvorn::test_support {

struct ImageFile {
    std::string path;  // inside the image, folders joined by "/"
    Bytes content;
};

// Runs one mtools command (an argument list, no shell); throws when it fails.
inline void runMtools(const std::vector<std::string>& args) {
    std::vector<std::string> env = {"MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=0", "LC_ALL=C.UTF-8"};
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
}

// 1993-04-01 12:30:00 local time: DOS keeps local wall-clock times.
inline std::int64_t fixtureMillis() {
    return millisFromLocalTime(1993, 4, 1, 12, 30, 0);
}

// A formatted image ("720" or "1440") holding `files`, each with the fixture time.
inline std::filesystem::path buildImage(const TempFolder& temp, const std::string& imageName, const std::string& format,
                                        const std::string& label, const std::vector<ImageFile>& files) {
    const std::string image = (temp.path() / imageName).string();
    runMtools({"mformat", "-C", "-f", format, "-v", label, "-i", image, "::"});
    std::vector<std::string> made;
    int n = 0;
    for (const auto& file : files) {
        std::string folder;
        const std::size_t slash = file.path.rfind('/');
        if (slash != std::string::npos) folder = file.path.substr(0, slash);
        for (std::size_t at = 0; !folder.empty() && at != std::string::npos;) {
            at = folder.find('/', at + 1);
            const std::string part = folder.substr(0, at);
            if (std::find(made.begin(), made.end(), part) == made.end()) {
                runMtools({"mmd", "-i", image, "::/" + part});
                made.push_back(part);
            }
        }
        const std::string name = file.path.substr(slash == std::string::npos ? 0 : slash + 1);
        const auto host = temp.write("in" + std::to_string(n++) + "/" + name, file.content);
        setModifiedMillis(host, fixtureMillis());
        runMtools({"mcopy", "-m", "-i", image, host.string(), "::/" + file.path});
    }
    return image;
}

inline Bytes slurpBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Deterministic bytes of any length.
inline Bytes patternBytes(std::size_t length, std::uint32_t seed) {
    Bytes bytes(length);
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// The files every fixture image holds: the mock disk's kinds, a subfolder, a
// long name, an empty file and files of several clusters.
inline std::vector<ImageFile> fixtureFiles() {
    Bytes allData = bytesOf("SY80 ALL  SY80_SEQALLCOM-KSEQKSEQSY1_SEQ");
    allData.insert(allData.end(), {0xF0, 0x43, 0x10, 0x7E, 0x00, 0xF7});
    return {
        {"PERFORM1.X01",
         {0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x60, 0x4D, 0x54, 0x72, 0x6B}},
        {"BULK_DUMP.SYX", {0xF0, 0x43, 0x10, 0x7E, 0x00, 0x01, 0xF7}},
        {"SY_SYNTH.J01", bytesOf("YAMAHA-SY-SYNTH-RAW")},
        {"SONGS/DEMO_ALL.T01", allData},
        {"SONGS/SONG_ALL.K01", patternBytes(5000, 1)},
        {"ONE_SONG.M01", bytesOf("MSEQ-UNKNOWN-RAW")},
        {"NOTES.TXT", bytesOf("not a synth data file")},
        {"My Long Song Name.mid", patternBytes(3000, 2)},
        {"EMPTY.TXT", {}},
    };
}

}  // namespace halvorn::test_support

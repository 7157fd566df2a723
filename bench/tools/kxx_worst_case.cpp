// kxx_worst_case PATTERN [BYTES]: decodes one worst-case input as the MIDI
// export does and prints "PATTERN BYTES SECONDS STATUS NOTES"; run it under
// /usr/bin/time for its peak memory. kxx_worst_case --list prints the
// pattern names; kxx_worst_case --seeds DIR BYTES writes each as a file;
// kxx_worst_case --file PATH [BYTES] repeats a file's bytes (a fuzz input)
// to BYTES, as the export fuzz target does, and decodes that.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "bench/kxx_patterns.h"
#include "core/midi/kxx_export.h"

using halvorn::bench::kxxPatternInput;
using halvorn::bench::kxxWorstPatterns;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: kxx_worst_case PATTERN [BYTES] | --list | --seeds DIR BYTES\n";
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--list") {
        for (const auto& pattern : kxxWorstPatterns()) std::cout << pattern.name << "\n";
        return 0;
    }
    if (first == "--seeds" && argc == 4) {
        const std::size_t size = std::strtoull(argv[3], nullptr, 10);
        std::filesystem::create_directories(argv[2]);
        for (const auto& pattern : kxxWorstPatterns()) {
            const auto bytes = kxxPatternInput(pattern, size);
            std::ofstream out(std::filesystem::path(argv[2]) / (std::string("worst-") + pattern.name),
                              std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        return 0;
    }
    const auto decode = [](const std::string& name, const halvorn::Bytes& bytes) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = halvorn::decodeKxxForExport(bytes, "WORST.K01");
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        std::printf("%s %zu %.3f %s %lld\n", name.c_str(), bytes.size(), seconds.count(), result.status.c_str(),
                    static_cast<long long>(result.notesDecoded.value_or(0)));
        return 0;
    };
    if (first == "--file" && argc >= 3) {
        const std::size_t size = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : std::size_t{2} << 20;
        std::ifstream in(argv[2], std::ios::binary);
        const halvorn::Bytes tile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.is_open() || tile.empty()) {
            std::cerr << "kxx_worst_case: cannot read " << argv[2] << "\n";
            return 2;
        }
        halvorn::Bytes bytes;
        bytes.reserve(size);
        while (bytes.size() < size) {
            bytes.insert(bytes.end(), tile.begin(),
                         tile.begin() + static_cast<std::ptrdiff_t>(std::min(tile.size(), size - bytes.size())));
        }
        return decode(std::filesystem::path(argv[2]).filename().string(), bytes);
    }
    const std::size_t size = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::size_t{2} << 20;
    for (const auto& pattern : kxxWorstPatterns()) {
        if (first == pattern.name) return decode(pattern.name, kxxPatternInput(pattern, size));
    }
    std::cerr << "kxx_worst_case: unknown pattern " << first << "\n";
    return 2;
}

// flux_decode --write-hfe FILE | --write-scp FILE: writes the benchmark disks
// (a 720 KB disk as HFE v1, about 2 MiB; the same disk as SCP with five
// revolutions and flux jitter). flux_decode FILE [RUNS]: decodes it as a source
// is decoded (file read, tracks, sectors, merged image) and prints
// "BYTES SECONDS GOOD TOTAL", the best of RUNS; run it under /usr/bin/time for
// its peak memory.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "core/intake/image_contents.h"
#include "tests/core/flux/flux_encoders.h"

namespace {

halvorn::Bytes benchImage() {
    halvorn::Bytes image(1440 * 512);
    std::uint32_t seed = 77;
    for (auto& b : image) b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    return image;
}

void write(const std::string& path, const halvorn::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace halvorn::test_support;
    if (argc < 2) {
        std::cerr << "usage: flux_decode --write-hfe FILE | --write-scp FILE | FILE [RUNS]\n";
        return 2;
    }
    const std::string first = argv[1];
    if ((first == "--write-hfe" || first == "--write-scp") && argc == 3) {
        const EncodeOptions options;
        write(argv[2], first == "--write-hfe" ? encodeHfe(imageTracks(benchImage(), options, false), false)
                                              : imageToScp(benchImage(), options, 5, false));
        return 0;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    double best = 1e9;
    std::size_t good = 0;
    std::size_t total = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const halvorn::ImageContentsResult result = halvorn::readFluxContentsSource({first});
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        best = std::min(best, seconds.count());
        if (result.flux && result.flux->disk.image) {
            good = static_cast<std::size_t>(halvorn::countSectors(*result.flux->disk.image).good);
            total = result.flux->disk.image->sectors.size();
        }
    }
    std::printf("%llu %.4f %zu %zu\n", static_cast<unsigned long long>(std::filesystem::file_size(first)), best, good,
                total);
    return 0;
}

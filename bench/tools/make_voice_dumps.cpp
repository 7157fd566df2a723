// make_voice_dumps OUTDIR [MEGABYTES]: a folder of voice bank dumps as SY77s
// send them (64 voice frames each, mixed element modes), about MEGABYTES in all
// (default 10), every tenth with one damaged frame, for the voice SysEx export
// benchmark.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Body lengths of element modes 1, 3..10 as the instruments count them.
constexpr int kModes[] = {1, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr int kBodyLength[] = {824, 458, 824, 213, 334, 576, 579, 1066, 580};

void appendFrame(std::vector<std::uint8_t>& out, int slot, int pick, std::uint32_t seed) {
    const int length = kBodyLength[pick];
    std::vector<std::uint8_t> body;
    for (char c : std::string("LM  8101VC")) body.push_back(static_cast<std::uint8_t>(c));
    body.insert(body.end(), 14, 0);
    body.push_back(0);
    body.push_back(static_cast<std::uint8_t>(slot));
    body.push_back(static_cast<std::uint8_t>(kModes[pick]));
    const std::string name = "Voice " + std::to_string(seed % 1000) + "." + std::to_string(slot);
    for (std::size_t i = 0; i < 10; ++i) body.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0x20);
    while (static_cast<int>(body.size()) < length) {
        seed = seed * 1103515245u + 12345u;
        body.push_back(static_cast<std::uint8_t>((seed >> 16) & 0x7F));
    }
    unsigned sum = 0;
    for (auto b : body) sum += b;
    out.insert(out.end(), {0xF0, 0x43, 0x00, 0x7A, static_cast<std::uint8_t>(length >> 7),
                           static_cast<std::uint8_t>(length & 0x7F)});
    out.insert(out.end(), body.begin(), body.end());
    out.push_back(static_cast<std::uint8_t>((128 - sum % 128) % 128));
    out.push_back(0xF7);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_voice_dumps OUTDIR [MEGABYTES]\n";
        return 2;
    }
    const fs::path dir = argv[1];
    const std::uint64_t target = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10) << 20;
    fs::create_directories(dir);
    std::uint64_t written = 0;
    for (int bank = 0; written < target; ++bank) {
        std::vector<std::uint8_t> bytes;
        for (int slot = 0; slot < 64; ++slot) appendFrame(bytes, slot, (bank + slot) % 9, bank * 64u + slot);
        if (bank % 10 == 9) bytes[bytes.size() / 2] ^= 0x01;  // one frame's checksum no longer holds
        const fs::path file = dir / ("BANK" + std::to_string(1000 + bank) + ".SYX");
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "make_voice_dumps: cannot write " << file << "\n";
            return 1;
        }
        written += bytes.size();
    }
    std::cout << written << "\n";
    return 0;
}

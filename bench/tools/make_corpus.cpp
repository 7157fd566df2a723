// make_corpus OUTDIR [MEGABYTES] [SEED]: writes a realistic collection of disk
// folders below OUTDIR (about MEGABYTES in all, default 700) for the
// whole-process benchmark. Each disk folder holds All Data containers, voice
// and sequence files, SMF files, SysEx banks and the junk real copies carry.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/corpus_data.h"

namespace fs = std::filesystem;
using halvorn::Bytes;

namespace {

std::uint64_t written = 0;
std::uint64_t fileCount = 0;

void writeFile(const fs::path& path, const Bytes& content) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    if (!out) {
        std::cerr << "make_corpus: cannot write " << path << "\n";
        std::exit(1);
    }
    written += content.size();
    ++fileCount;
}

std::string numbered(const char* stem, unsigned n, const char* letter) {
    char name[64];
    std::snprintf(name, sizeof name, "%s.%s%02u", stem, letter, n % 100);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "Usage: make_corpus OUTDIR [MEGABYTES] [SEED]\n";
        return 2;
    }
    const fs::path root = argv[1];
    const std::uint64_t target = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 700) << 20;
    halvorn::bench::ContentMaker make(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
    fs::create_directories(root);

    unsigned disk = 0;
    while (written < target) {
        ++disk;
        char diskName[32];
        std::snprintf(diskName, sizeof diskName, "DISK_%03u", disk);
        const fs::path dir = root / diskName;
        fs::create_directories(dir);

        // A floppy-sized mix: a couple of All Data containers, synth and
        // sequence files, an SMF or two, a SysEx bank.
        for (unsigned i = 1, n = 1 + make.below(3); i <= n; ++i) {
            writeFile(dir / numbered("SONGS", i, "T"), make.allData(200000 + make.below(500000)));
        }
        Bytes synth;
        make.text(synth, make.below(2) == 0 ? "SY1 ALL" : "SY1 SYNALL");
        make.noise(synth, 60000 + make.below(70000));
        writeFile(dir / numbered("VOICES", 1, "J"), synth);
        Bytes sequence;
        make.text(sequence, "KSEQ");
        make.noise(sequence, 20000 + make.below(120000));
        writeFile(dir / numbered("SEQ", 1, "K"), sequence);
        Bytes oneSong;
        make.text(oneSong, "MSEQ");
        make.noise(oneSong, 5000 + make.below(40000));
        writeFile(dir / numbered("ONE", 1, "M"), oneSong);
        for (unsigned i = 1, n = make.below(3); i <= n; ++i) {
            Bytes smf;
            make.smf(smf, 500 + make.below(5000));
            writeFile(dir / numbered("SMF", i, "X"), smf);
        }
        Bytes bank;
        for (int f = 0; f < 64; ++f) make.sysexFrame(bank, 200 + make.below(200));
        writeFile(dir / "BANK.SYX", bank);

        // What copies of old disks carry besides the data.
        Bytes junk;
        make.noise(junk, 4096);
        writeFile(dir / ".DS_Store", junk);
        writeFile(dir / "._SONGS.T01", Bytes(4096, 0));
        Bytes notes;
        make.text(notes, "Gig set, autumn. Check the drum pattern on song 3.\n");
        writeFile(dir / "README.TXT", notes);
        if (make.below(4) == 0) {
            fs::create_directories(dir / "extra");
            Bytes blob;
            make.noise(blob, 50000 + make.below(200000));
            writeFile(dir / "extra" / "UNKNOWN.BIN", blob);
        }
    }
    std::cout << "make_corpus: " << disk << " disk folders, " << fileCount << " files, " << (written >> 20)
              << " MiB in " << root.string() << "\n";
    return 0;
}

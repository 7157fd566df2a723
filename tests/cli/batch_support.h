#pragma once
// Boxes of small mtools-made disk images for the batch tests, and a CSV reader
// to check the catalogue with.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/common/sha256.h"
#include "core/image/mtools_image.h"

namespace halvorn::test_support {

struct BoxDisk {
    std::filesystem::path file;  // relative to the box
    std::string label;           // empty: none
    std::string expectedName;
    std::string copyOf;  // the name of the disk this one is a byte copy of
    bool fat = true;
    bool damaged = false;
};

// The same bytes on every FAT disk of a box.
inline Bytes commonFile() {
    return {0xF0, 0x43, 0x10, 0x7E, 0x00, 0x01, 0x02, 0xF7};
}

// A 720 KB image holding OWN.TXT (cluster 2), COMMON.SYX (3) and LONG.BIN
// (4-6); `damaged` cuts LONG.BIN's chain after its first cluster.
inline void makeBoxImage(const TempFolder& temp, const std::filesystem::path& image, const std::string& label,
                         const std::string& own, bool damaged) {
    std::filesystem::create_directories(image.parent_path());
    std::vector<std::string> format = {"mformat", "-C", "-f", "720"};
    if (!label.empty()) format.insert(format.end(), {"-v", label});
    format.insert(format.end(), {"-i", image.string(), "::"});
    runMtools(format);
    const auto folder = "files-" + image.stem().string();
    const auto ownFile = temp.write(folder + "/OWN.TXT", own);
    const auto commonPath = temp.write(folder + "/COMMON.SYX", commonFile());
    const auto longFile = temp.write(folder + "/LONG.BIN", patternBytes(3000, 7));
    for (const auto& file : {ownFile, commonPath, longFile}) {
        runMtools({"mcopy", "-i", image.string(), file.string(), "::/" + file.filename().string()});
    }
    if (!damaged) return;
    Bytes bytes = slurpBytes(image);
    // FAT12 entry 4 (even: low byte, then the low nibble of the next) in both FATs.
    for (std::size_t fat : {512u, 512u + 3 * 512u}) {
        bytes[fat + 6] = 0xFF;
        bytes[fat + 7] = static_cast<std::uint8_t>(bytes[fat + 7] | 0x0F);
    }
    temp.write(std::filesystem::relative(image, temp.path()).string(), bytes);
}

// `clean` disks box/disk_NN.img (odd ones labelled DISKNN), `damaged` disks
// box/sub/bad_NN.img labelled BADNN, one box/sub/junk.img with no file system,
// and `copies` byte copies box/z_copy_NN.img of the first labelled disks.
inline std::vector<BoxDisk> makeBox(const TempFolder& temp, const std::filesystem::path& box, int clean, int damaged,
                                    int copies) {
    std::vector<BoxDisk> disks;
    char number[16];
    for (int i = 1; i <= clean; ++i) {
        std::snprintf(number, sizeof number, "%02d", i);
        const std::string label = i % 2 == 1 ? "DISK" + std::string(number) : "";
        BoxDisk disk{std::string("disk_") + number + ".img",
                     label,
                     label.empty() ? "disk_" + std::string(number) : label,
                     "",
                     true,
                     false};
        makeBoxImage(temp, box / disk.file, label, "disk " + std::string(number), false);
        disks.push_back(disk);
    }
    for (int i = 1; i <= damaged; ++i) {
        std::snprintf(number, sizeof number, "%02d", i);
        BoxDisk disk{std::string("sub/bad_") + number + ".img",
                     "BAD" + std::string(number),
                     "BAD" + std::string(number),
                     "",
                     true,
                     true};
        makeBoxImage(temp, box / disk.file, disk.label, "bad " + std::string(number), true);
        disks.push_back(disk);
    }
    temp.write(std::filesystem::relative(box / "sub" / "junk.img", temp.path()).string(), patternBytes(20000, 9));
    disks.push_back({"sub/junk.img", "", "junk", "", false, false});
    for (int i = 1; i <= copies; ++i) {
        std::snprintf(number, sizeof number, "%02d", 2 * i - 1);
        const BoxDisk& original = disks[static_cast<std::size_t>(2 * i - 2)];
        BoxDisk disk{std::string("z_copy_") + number + ".img",
                     original.label,
                     original.expectedName + "_2",
                     original.expectedName,
                     true,
                     false};
        std::filesystem::copy_file(box / original.file, box / disk.file);
        disks.push_back(disk);
    }
    return disks;
}

// RFC 4180 records.
inline std::vector<std::vector<std::string>> readCsv(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

}  // namespace halvorn::test_support

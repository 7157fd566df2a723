// Fuzzes the FAT12/FAT16 reader and checks the promises its users rely on:
// every byte range lies inside the image, a file never yields more than its
// directory entry promised, and damage is always explained.

#include <cstddef>
#include <cstdint>

#include "core/image/fat_volume.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const halvorn::ByteView image(data, size);
    const halvorn::FatReadResult read = halvorn::readFatVolume(image);
    if (!read.volume) {
        if (read.reason.rfind("No MS-DOS file system: ", 0) != 0) __builtin_trap();
        return 0;
    }
    const halvorn::FatVolume& volume = *read.volume;
    if (volume.files.size() + volume.folders.size() > size / 32) __builtin_trap();
    for (const auto& file : volume.files) {
        std::uint64_t total = 0;
        for (const auto& extent : file.extents) {
            if (extent.offset > size || extent.length > size - extent.offset || extent.length == 0) __builtin_trap();
            total += extent.length;
        }
        if (total != file.readableSize || total > file.declaredSize || total > size) __builtin_trap();
        if (total < file.declaredSize && !file.damage) __builtin_trap();
        if (file.path.empty() || file.name.empty()) __builtin_trap();
    }
    if (volume.freeClusters + volume.badClusters + volume.lostClusters > volume.geometry.clusterCount) __builtin_trap();
    return 0;
}

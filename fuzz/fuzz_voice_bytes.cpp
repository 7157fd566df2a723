// Fuzzes the voice bank reader on arbitrary bytes (fuzz_voice_bank builds its
// files; here the input is the whole file, up to a full bank and a little
// past it), with the checks of fuzz_voice_checks.h, then the voice SysEx
// export action over it into a package held in memory: the bank it writes is
// exactly the conversion's, or nothing when the conversion gives none, and
// every path stays inside the package.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/analysis/item_tree.h"
#include "core/intake/file_scan.h"
#include "core/package/export_records.h"
#include "core/package/memory_package_writer.h"
#include "core/package/package_naming.h"
#include "fuzz/fuzz_voice_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 66000) return 0;
    const halvorn::Bytes file(data, data + size);
    halvorn::fuzz::checkVoiceBank(file);

    halvorn::SourceEntry entry;
    entry.scanned = halvorn::scanFileContent({"BANK.T01", "DISK/BANK.T01", static_cast<std::int64_t>(size), 0}, file);
    entry.bytes = file;
    halvorn::MemoryPackageWriter writer;
    halvorn::ExportRequest request;
    request.action = halvorn::kActionVoiceSysex;
    request.backupFolderName = "Disk_001_2026-05-17_00-30-00";
    request.sourceFiles = {entry};
    request.mode = halvorn::kModeFile;
    request.writer = &writer;
    const halvorn::ExportResult result = halvorn::runExportAction(request);

    const halvorn::VoiceBankExport exported = halvorn::exportVoiceBank("BANK.T01", file);
    std::size_t banks = 0;
    for (const auto& [path, bytes] : writer.files) {
        for (const auto& segment : halvorn::splitPackagePath(path)) {
            if (segment.empty() || segment == "." || segment == "..") __builtin_trap();
        }
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".syx") == 0) {
            ++banks;
            if (!exported.sysexBytes || bytes != *exported.sysexBytes) __builtin_trap();
        }
    }
    const bool route = halvorn::isVoiceBankRouteFile(entry.scanned);
    if (banks != (route && exported.sysexBytes ? 1u : 0u) || result.sysexExported != static_cast<std::int64_t>(banks))
        __builtin_trap();
    return 0;
}

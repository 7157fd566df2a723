#include "host/host_package_writer.h"

#include <cerrno>

#include "core/common/errors.h"
#include "core/common/sha256.h"
#include "core/intake/source_entry.h"
#include "core/package/package_naming.h"
#include "host/file_services.h"

namespace halvorn::host {

namespace fs = std::filesystem;

HostPackageWriter::HostPackageWriter(std::string packagePath) : packagePath_(std::move(packagePath)) {
    if (packagePath_.empty()) throw FileSystemError(systemErrorText(ENOENT));
}

fs::path HostPackageWriter::targetOf(const std::string& relativePath) const {
    return fs::path(packageFilePath(packagePath_, relativePath));
}

fs::path HostPackageWriter::prepare(const std::string& relativePath) const {
    std::vector<std::string> segments = splitPackagePath(relativePath);
    if (segments.empty()) segments.push_back("unnamed");
    fs::path folder(packagePath_);
    std::error_code error;
    if (!fs::is_directory(folder, error)) throw FileSystemError(systemErrorText(error ? error.value() : ENOTDIR));
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        folder /= segments[i];
        createFolder(folder);
    }
    return folder / segments.back();
}

void HostPackageWriter::writeRelative(const std::string& relativePath, const std::string& text) {
    writeTextFile(prepare(relativePath), text);
}

void HostPackageWriter::writeRelative(const std::string& relativePath, ByteView bytes) {
    writeBinaryFile(prepare(relativePath), bytes);
}

void HostPackageWriter::writeRelative(const std::string& relativePath, const SourceEntry& entry) {
    if (!hasReadableContent(entry)) throw FileSystemError(kNoReadableFileBytes);
    const fs::path target = prepare(relativePath);
    writeFileAtomically(target, [&](const auto& append) { streamEntryContent(entry, append); });
}

std::string HostPackageWriter::writtenSha256(const std::string& relativePath) {
    Sha256 digest;
    readFileStreamed(targetOf(relativePath), [&](ByteView chunk) { digest.update(chunk); });
    return digest.finishHex();
}

}  // namespace halvorn::host

#include "host/host_package_writer.h"

#include <unistd.h>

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
    writeFileAtomically(
        prepare(relativePath),
        [&](const auto& append) { append(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())); },
        Durability::SyncLater);
}

void HostPackageWriter::writeRelative(const std::string& relativePath, ByteView bytes) {
    writeFileAtomically(
        prepare(relativePath), [&](const auto& append) { append(bytes); }, Durability::SyncLater);
}

void HostPackageWriter::writeStreamed(const std::string& relativePath, const TextProducer& produce) {
    writeFileAtomically(
        prepare(relativePath),
        [&](const auto& append) {
            produce([&](std::string_view piece) {
                append(ByteView(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
            });
        },
        Durability::SyncLater);
}

void HostPackageWriter::writeRelative(const std::string& relativePath, const SourceEntry& entry) {
    if (!hasReadableContent(entry)) throw SourceReadError(kNoReadableFileBytes);
    const fs::path target = prepare(relativePath);
    // Hashed as it is copied, in the one pass over the source, and checked
    // before the copy takes its name.
    Sha256 sourceDigest;
    writeFileAtomically(
        target,
        [&](const auto& append) {
            streamEntryContent(entry, [&](ByteView chunk) {
                sourceDigest.update(chunk);
                append(chunk);
            });
        },
        Durability::SyncLater,
        [&](const fs::path&) {
            const std::string read = sourceDigest.finishHex();
            if (entry.scanned.sha256 && *entry.scanned.sha256 != read) {
                throw SourceReadError(copyMismatchText(kSourceChanged, read, *entry.scanned.sha256));
            }
        });
}

std::string HostPackageWriter::writtenSha256(const std::string& relativePath) {
    Sha256 digest;
    readFileStreamed(targetOf(relativePath), [&](ByteView chunk) { digest.update(chunk); });
    return digest.finishHex();
}

void HostPackageWriter::removeRelative(const std::string& relativePath) {
    const fs::path target = targetOf(relativePath);
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) throw FileSystemError(systemErrorText(errno));
}

void HostPackageWriter::makeDurable() {
    syncFileSystem(packagePath_);
}

}  // namespace halvorn::host

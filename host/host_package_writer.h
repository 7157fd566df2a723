#pragma once
// The package writer every export action uses in the application and the CLI:
// each relative path is sanitised segment by segment and placed below the
// package folder; folders are created on the way (a link found in their place
// is refused); files are written atomically and replaced when they exist.
// Files are not synced one by one: makeDurable syncs the package's file system
// once, which costs far less than a sync per file and promises the same.

#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "core/package/package_writer.h"

namespace halvorn::host {

class HostPackageWriter : public PackageWriter {
public:
    // packagePath must name an existing folder (the package_path of a package).
    explicit HostPackageWriter(std::string packagePath);

    void writeRelative(const std::string& relativePath, const std::string& text) override;
    void writeRelative(const std::string& relativePath, ByteView bytes) override;
    void writeStreamed(const std::string& relativePath, const TextProducer& produce) override;
    std::string writeRelative(const std::string& relativePath, const SourceEntry& entry) override;
    std::string writtenSha256(const std::string& relativePath) override;
    void removeRelative(const std::string& relativePath) override;
    void makeDurable() override;

    // Where relativePath lands; creates nothing.
    [[nodiscard]] std::filesystem::path targetOf(const std::string& relativePath) const;

private:
    std::filesystem::path prepare(const std::string& relativePath) const;

    std::string packagePath_;
    mutable std::mutex foldersMutex_;
    mutable std::set<std::filesystem::path> madeFolders_;
};

}  // namespace halvorn::host

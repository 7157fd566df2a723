#pragma once
// A package writer that keeps everything in memory: for tests of the actions,
// which check exactly which files were written, in which order, with which bytes.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/package/package_writer.h"

namespace halvorn {

class MemoryPackageWriter : public PackageWriter {
public:
    void writeRelative(const std::string& relativePath, const std::string& text) override;
    void writeRelative(const std::string& relativePath, ByteView bytes) override;
    void writeStreamed(const std::string& relativePath, const TextProducer& produce) override;
    std::string writeRelative(const std::string& relativePath, const SourceEntry& entry) override;
    std::string writtenSha256(const std::string& relativePath) override;
    void removeRelative(const std::string& relativePath) override;
    void makeDurable() override;

    // Writes to these relative paths fail with failureMessage.
    std::set<std::string> failingPaths;
    std::string failureMessage = "Simulated write failure.";

    // Once this many writes landed, every further write fails (a disk filling up).
    std::optional<std::size_t> writesBeforeFull;

    std::map<std::string, Bytes> files;
    std::vector<std::string> writeOrder;

    [[nodiscard]] std::string text(const std::string& relativePath) const;
    [[nodiscard]] bool has(const std::string& relativePath) const { return files.count(relativePath) > 0; }

private:
    void store(const std::string& relativePath, Bytes bytes);

    std::mutex mutex_;
};

}  // namespace halvorn

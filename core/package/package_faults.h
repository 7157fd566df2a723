#pragma once
// When a package cannot be finished: which files did not land, and the one
// error that says so. A package that lacks files must never read as complete,
// so the files that would claim completion are taken back and a short session
// log that names what is missing is left in their place when the disk allows.

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/common/errors.h"
#include "core/package/export_records.h"
#include "core/package/package_writer.h"

namespace halvorn {

// The four files every action ends with, in the order they are written.
const std::vector<std::string>& closingFilePaths();

struct UnwrittenFile {
    std::string path;    // package-relative
    std::string reason;  // the failure's text; empty for a file never attempted
};

// "PATH (REASON)", or "PATH" for a file never attempted.
std::string describeUnwritten(const UnwrittenFile& file);

// The action stopped and the package is incomplete. what() is one line:
// "Package incomplete: REASON Not written: A (why); B; …".
class PackageIncompleteError : public FileSystemError {
public:
    PackageIncompleteError(const std::string& reason, std::vector<UnwrittenFile> unwritten);
    [[nodiscard]] const std::string& reason() const { return reason_; }
    [[nodiscard]] const std::vector<UnwrittenFile>& unwritten() const { return unwritten_; }

    // Filled in by the route that knows where the package lies.
    std::string packagePath;

private:
    std::string reason_;
    std::vector<UnwrittenFile> unwritten_;
};

// Passes every call to the route's writer and keeps account: the paths written
// with the size and SHA-256 of what landed, and each failed write with its
// reason, in order.
class WriteLedger : public PackageWriter {
public:
    explicit WriteLedger(PackageWriter& inner) : inner_(inner) {}

    void writeRelative(const std::string& relativePath, const std::string& text) override;
    void writeRelative(const std::string& relativePath, ByteView bytes) override;
    void writeStreamed(const std::string& relativePath, const TextProducer& produce) override;
    std::string writeRelative(const std::string& relativePath, const SourceEntry& entry) override;
    std::string writtenSha256(const std::string& relativePath) override;
    void removeRelative(const std::string& relativePath) override;
    void makeDurable() override;
    [[nodiscard]] std::vector<WrittenFile> writtenFiles() const override;

    // Read once the writes are over: copies run on several threads, so two
    // failed copies may land here in either order.
    [[nodiscard]] const std::vector<UnwrittenFile>& failures() const { return failures_; }
    [[nodiscard]] bool wrote(const std::string& relativePath) const;

private:
    template <typename Write>
    auto record(const std::string& relativePath, Write&& write);
    void landed(const std::string& relativePath, std::uint64_t size, std::string sha256);

    PackageWriter& inner_;
    mutable std::mutex mutex_;
    std::set<std::string> written_;
    std::map<std::string, WrittenFile> landed_;  // by landed path
    std::vector<UnwrittenFile> failures_;
};

// After the action stopped on `reason`: takes back the closing files it wrote,
// leaves logs/session_log.txt as the log so far plus lines that say the
// package is incomplete and name every file not written (when the disk takes
// it), and throws PackageIncompleteError listing them.
[[noreturn]] void abandonPackage(ExportRequest& request, WriteLedger& ledger, const std::string& reason);

}  // namespace halvorn

/*
 * Keeps account of what a package run wrote and, when the run stops early, turns that account into
 * an error naming what is missing. The ledger stands between an action and the real writer: it
 * forwards each write, then notes it as written or failed under one mutex, because copies run on
 * several threads. Abandoning a package reads that account, takes back the closing files, writes a
 * last session log through the same ledger and ends by throwing.
 */
#include "core/package/package_faults.h"

#include <algorithm>
#include <exception>
#include <type_traits>

#include "core/common/sha256.h"
#include "core/package/package_plan.h"
#include "core/package/session_log.h"

namespace halvorn {

namespace {

// Shared by the closing list and the tests in abandonPackage, which treats the log apart from the
// other closing files.
constexpr const char* kSessionLogPath = "logs/session_log.txt";

std::string incompleteText(const std::string& reason, const std::vector<UnwrittenFile>& unwritten) {
    std::string text = "Package incomplete: " + reason;
    if (!text.empty() && text.back() != '.') text += '.';
    if (unwritten.empty()) return text;
    text += " Not written: ";
    for (std::size_t i = 0; i < unwritten.size(); ++i) {
        if (i > 0) text += "; ";
        text += describeUnwritten(unwritten[i]);
    }
    return text + ".";
}

bool listed(const std::vector<UnwrittenFile>& files, const std::string& path) {
    return std::any_of(files.begin(), files.end(), [&](const UnwrittenFile& f) { return f.path == path; });
}

}  // namespace

// The order matters beyond the writing: abandonPackage lists missing closing files in it.
const std::vector<std::string>& closingFilePaths() {
    static const std::vector<std::string> paths = {"reports/disk_report.txt", "reports/disk_report.json",
                                                   kSessionLogPath, "manifest.json"};
    return paths;
}

std::string describeUnwritten(const UnwrittenFile& file) {
    return file.reason.empty() ? file.path : file.path + " (" + file.reason + ")";
}

// The hash that was found comes first and the expected one second; swapped arguments would still
// read as a plausible sentence.
std::string copyMismatchText(const char* what, const std::string& found, const std::string& expected) {
    return std::string(what) + " (SHA-256 " + found + " instead of " + expected + ").";
}

// The base class is initialised before the members, so the message is built from `unwritten`
// before the vector is moved away.
PackageIncompleteError::PackageIncompleteError(const std::string& reason, std::vector<UnwrittenFile> unwritten)
    : FileSystemError(incompleteText(reason, unwritten)), reason_(reason), unwritten_(std::move(unwritten)) {}

// The write itself runs outside the lock, so threads can copy at the same time; the mutex covers
// only the bookkeeping. A path counts as written only once the write has returned.
template <typename Write>
auto WriteLedger::record(const std::string& relativePath, Write&& write) {
    try {
        // A void result cannot be kept in a variable, so the two kinds of write need separate
        // branches.
        if constexpr (std::is_void_v<decltype(write())>) {
            write();
            const std::lock_guard lock(mutex_);
            written_.insert(relativePath);
        } else {
            auto result = write();
            const std::lock_guard lock(mutex_);
            written_.insert(relativePath);
            return result;
        }
    } catch (const std::exception& error) {
        // The failure is noted and passed on unchanged, so the caller still has to deal with it.
        // Nothing takes an entry out again, even if a later write to the same path succeeds.
        const std::lock_guard lock(mutex_);
        failures_.push_back({relativePath, error.what()});
        throw;
    }
}

// Looks for the path exactly as the caller spelled it, not for the landed path.
bool WriteLedger::wrote(const std::string& relativePath) const {
    const std::lock_guard lock(mutex_);
    return written_.count(relativePath) > 0;
}

// Keyed by the landed path, so a second write to the same place replaces the size and hash and
// adds no second record.
void WriteLedger::landed(const std::string& relativePath, std::uint64_t size, std::string sha256) {
    std::string path = landedPackagePath(relativePath);
    const std::lock_guard lock(mutex_);
    landed_[path] = WrittenFile{path, size, std::move(sha256)};
}

// If the write throws, record() rethrows and landed() is not reached, so a failed write leaves no
// size or hash. The hash is taken from the text handed in, not read back.
void WriteLedger::writeRelative(const std::string& relativePath, const std::string& text) {
    record(relativePath, [&] { inner_.writeRelative(relativePath, text); });
    landed(relativePath, text.size(), sha256Hex(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

void WriteLedger::writeRelative(const std::string& relativePath, ByteView bytes) {
    record(relativePath, [&] { inner_.writeRelative(relativePath, bytes); });
    landed(relativePath, bytes.size(), sha256Hex(bytes));
}

void WriteLedger::writeStreamed(const std::string& relativePath, const TextProducer& produce) {
    // Hashed as it is produced: a report may be too large to read back cheaply.
    Sha256 digest;
    std::uint64_t size = 0;
    record(relativePath, [&] {
        inner_.writeStreamed(relativePath, [&](const auto& append) {
            // Each piece is hashed and counted on its way to the inner writer. Digest and size
            // start once, outside this call, so they match the file only if the inner writer runs
            // the producer once per write.
            produce([&](std::string_view piece) {
                digest.update(ByteView(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
                size += piece.size();
                append(piece);
            });
        });
    });
    landed(relativePath, size, digest.finishHex());
}

std::string WriteLedger::writeRelative(const std::string& relativePath, const SourceEntry& entry) {
    std::string sha256 = record(relativePath, [&] { return inner_.writeRelative(relativePath, entry); });
    // Bytes held in memory give their own length; otherwise the scanned size is used. A negative
    // one becomes 0, since -1 cast to unsigned would be an enormous number.
    const std::uint64_t size =
        entry.bytes ? entry.bytes->size() : static_cast<std::uint64_t>(std::max<std::int64_t>(entry.scanned.size, 0));
    landed(relativePath, size, sha256);
    return sha256;
}

// Returns a copy made under the lock, sorted by landed path because the map is.
std::vector<WrittenFile> WriteLedger::writtenFiles() const {
    const std::lock_guard lock(mutex_);
    std::vector<WrittenFile> files;
    files.reserve(landed_.size());
    for (const auto& [path, file] : landed_) files.push_back(file);
    return files;
}

std::string WriteLedger::writtenSha256(const std::string& relativePath) {
    return inner_.writtenSha256(relativePath);
}

// The inner writer goes first: if it throws, the account still says the file is there.
void WriteLedger::removeRelative(const std::string& relativePath) {
    inner_.removeRelative(relativePath);
    const std::string path = landedPackagePath(relativePath);
    const std::lock_guard lock(mutex_);
    written_.erase(relativePath);
    landed_.erase(path);
}

// A failure here belongs to no single path, so it is not added to the failures and reaches the
// caller only as an exception.
void WriteLedger::makeDurable() {
    inner_.makeDurable();
}

// Call it when the writing threads are done, as it reads the failures without a lock.
void abandonPackage(ExportRequest& request, WriteLedger& ledger, const std::string& reason) {
    const std::vector<std::string>& closing = closingFilePaths();
    const auto isClosing = [&](const std::string& path) {
        return std::find(closing.begin(), closing.end(), path) != closing.end();
    };
    std::vector<UnwrittenFile> unwritten;
    for (const UnwrittenFile& failure : ledger.failures()) {
        // A file that failed more than once is listed once, with its first reason. Closing files
        // are held back so that sorting cannot mix them in.
        if (!isClosing(failure.path) && !listed(unwritten, failure.path)) unwritten.push_back(failure);
    }
    // Copies and reports fail in whatever order their threads reach the disk;
    // the list does not: the files that failed in path order, the closing
    // files that failed, then the closing files never written, in their order.
    std::stable_sort(unwritten.begin(), unwritten.end(),
                     [](const UnwrittenFile& a, const UnwrittenFile& b) { return a.path < b.path; });
    for (const std::string& path : closing) {
        const auto& failures = ledger.failures();
        const auto failed =
            std::find_if(failures.begin(), failures.end(), [&](const UnwrittenFile& f) { return f.path == path; });
        // The log is passed over because its fate is known only after the new attempt below.
        if (path != kSessionLogPath && failed != failures.end()) unwritten.push_back(*failed);
    }
    // A report or manifest of a package that stopped describes one that did
    // not: it goes, even where it was written whole.
    for (const std::string& path : closing) {
        // This takes the old log away too, before the new one is written.
        if (ledger.wrote(path)) {
            try {
                ledger.removeRelative(path);
            } catch (const std::exception&) {
                // Left as it is; the error below still says the package is incomplete.
            }
        }
        // A closing file that was taken back or never tried gets an empty reason, so it is listed
        // by its bare path.
        if (path != kSessionLogPath && !listed(unwritten, path)) unwritten.push_back({path, ""});
    }

    std::vector<std::string> lines;
    lines.push_back(incompleteText("the " + request.action + " action stopped: " + reason, {}));
    for (const UnwrittenFile& file : unwritten) lines.push_back("Not written: " + describeUnwritten(file));
    bool logWritten = false;
    try {
        ledger.writeRelative(kSessionLogPath, packageSessionLogText(request.sessionLog, lines));
        // The log counts as written only when this succeeds as well.
        ledger.makeDurable();
        logWritten = true;
    } catch (const std::exception&) {
        // The disk refused even the short log: the error names it instead.
    }
    if (!logWritten) {
        const auto& failures = ledger.failures();
        // Searched from the back, so the newest failure of the log gives the reason. If the write
        // worked but making it durable failed, there may be no such entry, and the reason stays
        // empty.
        const auto failure = std::find_if(failures.rbegin(), failures.rend(),
                                          [](const UnwrittenFile& f) { return f.path == kSessionLogPath; });
        unwritten.push_back({kSessionLogPath, failure != failures.rend() ? failure->reason : std::string()});
    }
    throw PackageIncompleteError("the " + request.action + " action stopped: " + reason, std::move(unwritten));
}

}  // namespace halvorn

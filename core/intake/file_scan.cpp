/*
 * Gathers all facts about one file in a single pass over its bytes: header, hash, SysEx frames,
 * detection evidence and, for all-data names, the content itself up to a limit. FileScanner takes
 * the bytes either through repeated update calls or through one updateWhole, and finish then
 * builds the record and uses the state up. scanFileContent feeds it from memory; scanFileOnDisk
 * feeds it from a descriptor, passes the same bytes to an optional tap, and compares the file
 * before and after to report a change under the read.
 */
#include "core/intake/file_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/analysis/container_analysis.h"
#include "core/common/errors.h"
#include "core/common/hex.h"
#include "core/common/iso_time.h"
#include "core/intake/detection.h"
#include "core/intake/source_paths.h"

namespace halvorn {

namespace {

// The header must hold at least as many bytes as the hex preview and the signature take from it,
// since both are cut from this one buffer.
constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kHexPreviewBytes = 64;
constexpr std::size_t kSignatureHexBytes = 8;

bool isAllDataByName(std::string_view name) {
    const ExtensionRule* rule = matchExtensionRule(name);
    return rule != nullptr && rule->type == "all-data";
}

}  // namespace

std::string signatureText(ByteView firstBytes) {
    // Must come first: the F0 test below reads firstBytes[0] without a check.
    if (firstBytes.empty()) return "empty";
    if (startsWithAscii(firstBytes, 0, "MThd")) return "MThd";
    if (firstBytes[0] == 0xF0) return "SysEx F0";
    if (startsWithAscii(firstBytes, 0, "SY1 SYNALL")) return "SY1 SYNALL";
    if (startsWithAscii(firstBytes, 0, "SY1 ALL")) return "SY1 ALL";
    return formatHexBytes(firstBytes, kSignatureHexBytes);
}

// The name is read from facts_, because the parameter has already been moved from.
FileScanner::FileScanner(FileFacts facts)
    : facts_(std::move(facts)), mayNeedWhole_(isAllDataByName(facts_.name)), hash_(std::make_unique<Sha256>()) {}

// For a content that arrives in one piece. It keeps a view instead of a copy, so the caller's
// bytes must stay alive and unchanged until finish has run.
void FileScanner::updateWhole(ByteView content) {
    const bool mayNeedWhole = mayNeedWhole_;
    // Cleared so that update does not copy the content into whole_; the saved value decides below
    // whether to borrow it.
    mayNeedWhole_ = false;
    update(content);
    if (mayNeedWhole && !(header_.size() >= 4 && startsWithAscii(header_, 0, "MThd"))) {
        borrowed_ = content.first(std::min(content.size(), kMaxContainerBytes));
    }
}

void FileScanner::update(ByteView chunk) {
    // An empty chunk must not settle the SysEx question, and it has no last byte to take.
    if (chunk.empty()) return;
    // Decided once, on the first bytes of the file. An F0 at the start of a later chunk says
    // nothing about how the file begins.
    if (!sysexDecided_) {
        sysexDecided_ = true;
        if (mayHoldSysexFrames(facts_.name, chunk)) dumpFrames_ = std::make_unique<DumpFrameScanner>();
    }
    if (dumpFrames_) dumpFrames_->update(chunk);
    // The reported size is a hint only (the file may change while it is read),
    // but it spares the copies of a growing buffer in the usual case.
    if (mayNeedWhole_ && whole_.capacity() == 0 && facts_.size > 0) {
        whole_.reserve(std::min(static_cast<std::size_t>(facts_.size), kMaxContainerBytes));
    }
    // The header grows before the MThd test below, so a signature split over two chunks, "MT" and
    // then "hd", is still recognised.
    if (header_.size() < kHeaderBytes) {
        const std::size_t take = std::min(kHeaderBytes - header_.size(), chunk.size());
        header_.insert(header_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(take));
    }
    if (mayNeedWhole_) {
        // A name-only All Data file that turns out to be a Standard MIDI File gets
        // no container analysis, so it need not be held.
        if (header_.size() >= 4 && startsWithAscii(header_, 0, "MThd")) {
            mayNeedWhole_ = false;
            // The swap gives the memory back; clear would keep the capacity.
            Bytes().swap(whole_);
        } else if (whole_.size() < kMaxContainerBytes) {
            // Past the limit the bytes are no longer held, but hash and size_ still cover them,
            // which lets finish see that the held part was cut.
            const std::size_t take = std::min(kMaxContainerBytes - whole_.size(), chunk.size());
            whole_.insert(whole_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(take));
        }
    }
    hash_->update(chunk);
    if (!hasF7_) hasF7_ = std::memchr(chunk.data(), 0xF7, chunk.size()) != nullptr;
    lastByte_ = chunk.back();
    size_ += chunk.size();
}

// Call it once, after the last bytes: it closes the hash and gives up the frame scanner and the
// held content.
ScannedFile FileScanner::finish() {
    ContentEvidence evidence;
    evidence.size = size_;
    std::copy_n(header_.begin(), std::min<std::size_t>(4, header_.size()), evidence.firstBytes);
    evidence.hasF7 = hasF7_;
    evidence.lastByte = lastByte_;
    std::optional<VoiceDumpSummary> dump;
    if (dumpFrames_) {
        dumpFrames_->finish();
        dump = summarizeVoiceDump(dumpFrames_->frames());
        dumpFrames_.reset();
        evidence.yamahaBulkFrames = dump->yamahaBulkFrames;
        evidence.validVoiceFrames = dump->validVoiceFrames;
    } else if (!sysexDecided_ && mayHoldSysexFrames(facts_.name, {})) {
        dump.emplace();  // an empty .SYX file: no frame
    }

    ScannedFile file;
    // Id and size come from the listing, not from the bytes counted, so the id stays the same when
    // the file changes during the read.
    file.id = fileIdOf(facts_.name, facts_.size, facts_.modifiedMs);
    file.name = facts_.name;
    file.path = facts_.path.empty() ? facts_.name : facts_.path;
    file.extension = fileExtensionOf(facts_.name);
    file.size = facts_.size;
    if (facts_.modifiedMs != 0) file.modified = isoUtcFromMillis(facts_.modifiedMs);
    file.signature = signatureText(header_);
    file.detection = detectFileType(facts_.name, evidence);
    // Frames may have been counted for a file that turns out to be something else, such as a .SYX
    // name with an MThd header; that summary is dropped.
    if (file.detection.type == "sysex") file.voiceDump = std::move(dump);
    file.hexPreview = formatHexBytes(header_, kHexPreviewBytes);
    file.sha256 = hash_->finishHex();
    if (file.detection.type == "all-data") {
        const ByteView whole = borrowed_.empty() ? ByteView(whole_) : borrowed_;
        file.containerAnalysis = analyzeAllDataContainer(facts_.name, whole);
        // The analysis saw only the held part, so its file size is put back to the full count and
        // a warning tells of the cut.
        if (size_ > whole.size()) {
            ContainerAnalysis& analysis = file.containerAnalysis.edit();
            analysis.fileSize = static_cast<std::int64_t>(size_);
            analysis.warnings.emplace_back(kContainerCutWarning);
        }
    }
    Bytes().swap(whole_);
    borrowed_ = {};
    return file;
}

ScannedFile scanFileContent(const FileFacts& facts, ByteView content) {
    FileScanner scanner(facts);
    scanner.updateWhole(content);
    return scanner.finish();
}

void readAheadHint(const std::filesystem::path& file, std::int64_t size) {
    if (size <= 0) return;
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer. A failure is ignored,
    // since this is only a hint and the scan itself reports errors.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
#if defined(__linux__)
    ::posix_fadvise(fd, 0, static_cast<off_t>(size), POSIX_FADV_WILLNEED);
#elif defined(__APPLE__)
    radvisory advice{};
    advice.ra_offset = 0;
    // ra_count is an int, so the request is capped at 1 GiB to fit.
    advice.ra_count = static_cast<int>(std::min<std::int64_t>(size, 1 << 30));
    ::fcntl(fd, F_RDADVISE, &advice);
#endif
    ::close(fd);
}

namespace {

// Reads until `want` bytes or the end of the file; short only at the end.
std::size_t readFully(int fd, std::uint8_t* into, std::size_t want) {
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, into + got, want - got);
        // A signal may interrupt the read before any byte arrives; that is no error, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileSystemError(std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

bool sameMoment(const struct stat& a, const struct stat& b) {
#if defined(__APPLE__)
    // Nanoseconds count too, so a rewrite within the same second can still be noticed. Only the
    // member names differ between the platforms.
    return a.st_mtimespec.tv_sec == b.st_mtimespec.tv_sec && a.st_mtimespec.tv_nsec == b.st_mtimespec.tv_nsec;
#else
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
#endif
}

}  // namespace

ScannedFile scanFileOnDisk(const FileFacts& facts, const std::filesystem::path& file, ContentTap* tap,
                           std::size_t chunkSize) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileSystemError(std::strerror(errno));
    // Closes the descriptor on every way out, including the exceptions thrown below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat before {};
    if (::fstat(fd, &before) != 0) throw FileSystemError(std::strerror(errno));

    // Never read past the size the file had when it was listed: one byte more
    // only tells that it grew. A source that keeps growing is not followed.
    const bool bounded = facts.size >= 0;
    const auto listed = static_cast<std::uint64_t>(std::max<std::int64_t>(facts.size, 0));
    FileScanner scanner(facts);
    ReadBuffer buffer(facts.size, chunkSize);
    std::uint64_t total = 0;
    bool grew = false;
    for (bool first = true;; first = false) {
        std::size_t want = buffer.size();
        // Total never exceeds listed, so this cannot wrap. With 1000 bytes listed and a buffer of
        // 400, the reads ask for 400, 400 and 201; getting 200 in the third means the end, getting
        // 201 means the file grew, and the extra byte is dropped.
        if (bounded) want = static_cast<std::size_t>(std::min<std::uint64_t>(want, listed - total + 1));
        const std::size_t got = readFully(fd, buffer.data(), want);
        std::size_t keep = got;
        if (bounded && total + got > listed) {
            grew = true;
            keep = static_cast<std::size_t>(listed - total);
        }
        const ByteView chunk(buffer.data(), keep);
        // readFully is short only at the end of the file, so a short count is enough to stop.
        const bool last = got < want || grew;
        // Most files arrive in one read: scanned where they lie, not copied.
        if (first && last) {
            scanner.updateWhole(chunk);
        } else {
            scanner.update(chunk);
        }
        if (tap != nullptr && keep > 0) tap->update(chunk);
        total += keep;
        if (last) break;
    }

    // What was read is the file only if nothing moved under the read: the same
    // size and time after it as before, and the name still naming this file.
    std::string changed;
    struct stat after {};
    struct stat byName {};
    if (grew) {
        changed = "grew past the " + std::to_string(listed) + " bytes it had when listed";
    } else if (bounded && total < listed) {
        // The size comparison comes before the stat calls because it gives the more exact reason.
        // Inode and device catch a file replaced under the same name, which the open descriptor
        // alone would not show.
        changed = "shrank to " + std::to_string(total) + " of the " + std::to_string(listed) +
                  " bytes it had when listed";
    } else if (::fstat(fd, &after) != 0 || after.st_size != before.st_size || !sameMoment(after, before) ||
               ::stat(file.c_str(), &byName) != 0 || byName.st_ino != before.st_ino || byName.st_dev != before.st_dev) {
        changed = "modified during the read";
    }
    ScannedFile scanned = scanner.finish();
    if (!changed.empty()) {
        // The record is still returned: a file listed with 1000 bytes that ended at 600 gets size
        // 600 and declaredSize 1000, and its hash covers those 600.
        scanned.damage = std::string(kChangedWhileRead) + ": " + changed;
        scanned.declaredSize = facts.size;
        scanned.size = static_cast<std::int64_t>(total);
    }
    // Comes last so that the tap sees the damage too. It is not reached when a read throws.
    if (tap != nullptr) tap->finish(scanned);
    return scanned;
}

}  // namespace halvorn

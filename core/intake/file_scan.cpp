#include "core/intake/file_scan.h"

#include <fcntl.h>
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

constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kHexPreviewBytes = 64;
constexpr std::size_t kSignatureHexBytes = 8;

bool isAllDataByName(std::string_view name) {
    const ExtensionRule* rule = matchExtensionRule(name);
    return rule != nullptr && rule->type == "all-data";
}

}  // namespace

std::string signatureText(ByteView firstBytes) {
    if (firstBytes.empty()) return "empty";
    if (startsWithAscii(firstBytes, 0, "MThd")) return "MThd";
    if (firstBytes[0] == 0xF0) return "SysEx F0";
    if (startsWithAscii(firstBytes, 0, "SY1 SYNALL")) return "SY1 SYNALL";
    if (startsWithAscii(firstBytes, 0, "SY1 ALL")) return "SY1 ALL";
    return formatHexBytes(firstBytes, kSignatureHexBytes);
}

FileScanner::FileScanner(FileFacts facts)
    : facts_(std::move(facts)), mayNeedWhole_(isAllDataByName(facts_.name)), hash_(std::make_unique<Sha256>()) {}

void FileScanner::updateWhole(ByteView content) {
    const bool mayNeedWhole = mayNeedWhole_;
    mayNeedWhole_ = false;
    update(content);
    if (mayNeedWhole && !(header_.size() >= 4 && startsWithAscii(header_, 0, "MThd"))) {
        borrowed_ = content.first(std::min(content.size(), kMaxContainerBytes));
    }
}

void FileScanner::update(ByteView chunk) {
    if (chunk.empty()) return;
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
    if (header_.size() < kHeaderBytes) {
        const std::size_t take = std::min(kHeaderBytes - header_.size(), chunk.size());
        header_.insert(header_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(take));
    }
    if (mayNeedWhole_) {
        // A name-only All Data file that turns out to be a Standard MIDI File gets
        // no container analysis, so it need not be held.
        if (header_.size() >= 4 && startsWithAscii(header_, 0, "MThd")) {
            mayNeedWhole_ = false;
            Bytes().swap(whole_);
        } else if (whole_.size() < kMaxContainerBytes) {
            const std::size_t take = std::min(kMaxContainerBytes - whole_.size(), chunk.size());
            whole_.insert(whole_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(take));
        }
    }
    hash_->update(chunk);
    if (!hasF7_) hasF7_ = std::memchr(chunk.data(), 0xF7, chunk.size()) != nullptr;
    lastByte_ = chunk.back();
    size_ += chunk.size();
}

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
    file.id = fileIdOf(facts_.name, facts_.size, facts_.modifiedMs);
    file.name = facts_.name;
    file.path = facts_.path.empty() ? facts_.name : facts_.path;
    file.extension = fileExtensionOf(facts_.name);
    file.size = facts_.size;
    if (facts_.modifiedMs != 0) file.modified = isoUtcFromMillis(facts_.modifiedMs);
    file.signature = signatureText(header_);
    file.detection = detectFileType(facts_.name, evidence);
    if (file.detection.type == "sysex") file.voiceDump = std::move(dump);
    file.hexPreview = formatHexBytes(header_, kHexPreviewBytes);
    file.sha256 = hash_->finishHex();
    if (file.detection.type == "all-data") {
        const ByteView whole = borrowed_.empty() ? ByteView(whole_) : borrowed_;
        file.containerAnalysis = analyzeAllDataContainer(facts_.name, whole);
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
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
#if defined(__linux__)
    ::posix_fadvise(fd, 0, static_cast<off_t>(size), POSIX_FADV_WILLNEED);
#elif defined(__APPLE__)
    radvisory advice{};
    advice.ra_offset = 0;
    advice.ra_count = static_cast<int>(std::min<std::int64_t>(size, 1 << 30));
    ::fcntl(fd, F_RDADVISE, &advice);
#endif
    ::close(fd);
}

ScannedFile scanFileOnDisk(const FileFacts& facts, const std::filesystem::path& file, ContentTap* tap,
                           std::size_t chunkSize) {
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr) throw FileSystemError(std::strerror(errno));
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{stream};
    FileScanner scanner(facts);
    ReadBuffer buffer(facts.size, chunkSize);
    for (bool first = true;; first = false) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stream);
        if (got < buffer.size() && std::ferror(stream)) throw FileSystemError(std::strerror(errno));
        const ByteView chunk(buffer.data(), got);
        // Most files arrive in one read: scanned where they lie, not copied.
        const bool whole = first && got < buffer.size();
        if (whole) {
            scanner.updateWhole(chunk);
        } else {
            scanner.update(chunk);
        }
        if (tap != nullptr && got > 0) tap->update(chunk);
        if (got < buffer.size()) break;
    }
    ScannedFile scanned = scanner.finish();
    if (tap != nullptr) tap->finish(scanned);
    return scanned;
}

}  // namespace halvorn

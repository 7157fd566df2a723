#include "core/intake/source_intake.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/common/errors.h"
#include "core/common/parallel.h"
#include "core/intake/file_scan.h"
#include "core/intake/mock_disk.h"
#include "core/intake/source_paths.h"

namespace halvorn {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderNote = "Copied disk folder selected through the local file picker.";
constexpr const char* kImageNote =
    "Disk image filesystem parsing is not implemented yet; file is preserved as a raw source.";
constexpr const char* kMockNote = "Synthetic files for scanner testing; no proprietary Yamaha data included.";
constexpr const char* kLinkOutside = "Symbolic link leads outside the chosen folder; not followed.";
constexpr const char* kNotRegular = "Not a regular file; not read.";
constexpr const char* kLinkedFolder = "Linked folder not entered.";

bool isInside(const fs::path& root, const fs::path& candidate) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (c == candidate.end() || *r != *c) return false;
    }
    return true;
}

std::string joinRelative(const std::string& prefix, const std::string& name) {
    return prefix.empty() ? name : prefix + "/" + name;
}

std::string errorText(const std::error_code& ec) {
    return ec.message();
}

std::optional<HandedOverFile> handOver(const fs::path& file, const std::string& relative, const std::string& name,
                                       std::vector<UnreadableFile>& problems) {
    // Size and time from one stat (following a link, as reading the file will).
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        problems.push_back({relative, errorText(std::error_code(errno, std::generic_category()))});
        return std::nullopt;
    }
#if defined(__APPLE__)
    const struct timespec& time = info.st_mtimespec;
#else
    const struct timespec& time = info.st_mtim;
#endif
    // Whole milliseconds, rounded down as for any time before the epoch.
    const std::int64_t modified = static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
    return HandedOverFile{relative, name, static_cast<std::int64_t>(info.st_size), modified, file};
}

std::string pathOf(const HandedOverFile& file) {
    return file.relativePath.empty() ? file.name : file.relativePath;
}

// Sort keys of the default locale's collator; null when ICU cannot provide one
// (byte order is used then).
std::unique_ptr<icu::Collator> makeCollator() {
    UErrorCode status = U_ZERO_ERROR;
    // A C or POSIX environment states no language preference; its ICU collation
    // (en_US_POSIX) is byte order for ASCII, which is what the order is meant to
    // avoid, so the language-neutral root collation stands in for it.
    icu::Locale locale = icu::Locale::getDefault();
    const std::string_view variant = locale.getVariant();
    if (variant == "POSIX" || std::string_view(locale.getLanguage()).empty()) locale = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) return nullptr;
    return collator;
}

std::string sortKeyOf(const icu::Collator* collator, const std::string& text) {
    if (collator == nullptr) return {};
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    std::string key(64, '\0');
    for (;;) {
        const int32_t needed =
            collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
        if (needed <= 0) return {};
        if (static_cast<std::size_t>(needed) <= key.size()) {
            key.resize(static_cast<std::size_t>(needed));
            return key;
        }
        key.resize(static_cast<std::size_t>(needed));
    }
}

// Indices of `texts` in collation order, ties in byte order.
std::vector<std::size_t> collationOrder(const std::vector<std::string>& texts) {
    const auto collator = makeCollator();
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (const auto& text : texts) keys.push_back(sortKeyOf(collator.get(), text));
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (keys[a] != keys[b]) return keys[a] < keys[b];
        if (texts[a] != texts[b]) return texts[a] < texts[b];
        return a < b;
    });
    return order;
}

}  // namespace

SourceDescriptor describeFolderSource(const std::vector<HandedOverFile>& handedOver) {
    SourceDescriptor descriptor;
    descriptor.kind = "folder";
    std::string first;
    if (!handedOver.empty()) {
        const std::string& path = handedOver.front().relativePath;
        const std::size_t start = path.find_first_not_of("/\\");
        if (start != std::string::npos) first = path.substr(start, path.find_first_of("/\\", start) - start);
    }
    descriptor.label = first.empty() ? "Selected folder" : first;
    descriptor.fileCount = static_cast<std::int64_t>(handedOver.size());
    std::int64_t total = 0;
    for (const auto& file : handedOver) total += file.size;
    descriptor.byteSize = total;
    descriptor.note = kFolderNote;
    return descriptor;
}

SourceDescriptor describeImageSource(const HandedOverFile& image) {
    return SourceDescriptor{"image", image.name, 1, image.size, kImageNote};
}

SourceDescriptor describeMockSource() {
    return SourceDescriptor{"mock", "Mock SY disk folder", 6, std::nullopt, kMockNote};
}

std::vector<HandedOverFile> gatherFolderFiles(const fs::path& folder, std::vector<UnreadableFile>& problems,
                                              const std::function<void(const HandedOverFile&)>& found) {
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) throw FileSystemError(errorText(ec));
    if (!fs::is_directory(root, ec)) throw FileSystemError(ec ? errorText(ec) : "Not a folder.");
    // Opening the folder itself must work; deeper failures are only reported.
    fs::directory_iterator probe(root, ec);
    if (ec) throw FileSystemError(errorText(ec));

    std::vector<HandedOverFile> files;
    const auto add = [&](HandedOverFile file) {
        if (found) found(file);
        files.push_back(std::move(file));
    };
    std::vector<std::pair<fs::path, std::string>> pending{{root, root.filename().string()}};
    while (!pending.empty()) {
        auto [directory, relative] = std::move(pending.back());
        pending.pop_back();
        fs::directory_iterator it(directory, ec);
        if (ec) {
            problems.push_back({relative, errorText(ec)});
            continue;
        }
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            const fs::path& path = it->path();
            const std::string name = path.filename().string();
            const std::string childRelative = joinRelative(relative, name);
            // The entry's type as the folder listing gave it, where the file
            // system does: one call fewer per file than asking for it again.
            std::error_code statusError;
            const bool isLink = it->is_symlink(statusError);
            if (statusError) {
                problems.push_back({childRelative, errorText(statusError)});
                continue;
            }
            if (isLink) {
                // Links are followed only to files inside the chosen folder; a linked
                // folder is never entered, which rules out loops and duplicates, and
                // is said so, wherever it points.
                std::error_code linkError;
                if (fs::is_directory(fs::status(path, linkError))) {
                    problems.push_back({childRelative, kLinkedFolder});
                    continue;
                }
                const fs::path target = fs::canonical(path, linkError);
                if (linkError) {
                    problems.push_back({childRelative, errorText(linkError)});
                } else if (!isInside(root, target)) {
                    problems.push_back({childRelative, kLinkOutside});
                } else if (fs::is_regular_file(target, linkError)) {
                    if (auto file = handOver(path, childRelative, name, problems)) add(std::move(*file));
                }
                continue;
            }
            const bool isFolder = it->is_directory(statusError);
            const bool isFile = !statusError && !isFolder && it->is_regular_file(statusError);
            if (statusError) {
                problems.push_back({childRelative, errorText(statusError)});
            } else if (isFolder) {
                pending.emplace_back(path, childRelative);
            } else if (isFile) {
                if (auto file = handOver(path, childRelative, name, problems)) add(std::move(*file));
            } else {
                problems.push_back({childRelative, kNotRegular});
            }
        }
        if (ec) problems.push_back({relative, errorText(ec)});
    }
    return files;
}

void scanEachInParallel(std::size_t count, const ReadOptions& options,
                        const std::function<void(std::size_t)>& scanOne) {
    std::mutex progressMutex;
    std::size_t done = 0;
    forEachInParallel(count, options.workers, [&](std::size_t i) {
        scanOne(i);
        if (options.progress) {
            const std::lock_guard lock(progressMutex);
            options.progress(++done, count);
        }
    });
}

namespace {

// Junk and reserved output folders are dropped, and below the top level
// everything when the read is not recursive.
bool isKept(const HandedOverFile& file, const ReadOptions& options) {
    const std::string path = pathOf(file);
    return !isIgnoredSourcePath(path) && (options.recursive || isTopLevelPath(path));
}

// One file's record, or why it could not be read.
struct ScanOutcome {
    std::optional<ScannedFile> scanned;
    std::string failure;
};

void scanHandedOver(const HandedOverFile& file, const ReadOptions& options, ScanOutcome& outcome) {
    if (options.stopRequested && options.stopRequested()) {
        outcome.failure = kStoppedBeforeRead;
        return;
    }
    try {
        const std::string path = pathOf(file);
        const std::unique_ptr<ContentTap> tap = options.tap ? options.tap(file.file, path) : nullptr;
        outcome.scanned = scanFileOnDisk(FileFacts{file.name, path, file.size, file.modifiedMs}, file.file, tap.get());
    } catch (const std::exception& error) {
        outcome.failure = error.what();
    }
}

// The paths of the files to scan, and the order their records take.
struct PathOrder {
    std::vector<std::string> paths;
    std::vector<std::size_t> order;
};

template <typename FileAt>
PathOrder pathOrderOf(std::size_t count, const FileAt& fileAt) {
    PathOrder result;
    result.paths.reserve(count);
    for (std::size_t i = 0; i < count; ++i) result.paths.push_back(pathOf(fileAt(i)));
    result.order = collationOrder(result.paths);
    return result;
}

// The records in path order; the files that could not be read apart.
// `pathAt(i)` gives the absolute path of the file whose scan is outcomes[i],
// asked for once per file.
template <typename PathAt, typename Outcomes>
ReadSourceResult collectScanned(const PathOrder& paths, const PathAt& pathAt, Outcomes& outcomes) {
    const std::size_t count = paths.paths.size();
    ReadSourceResult result;
    result.files.reserve(count);
    result.entries.reserve(count);
    for (std::size_t i : paths.order) {
        ScanOutcome& outcome = outcomes[i];
        if (outcome.scanned) {
            SourceEntry& entry = result.entries.emplace_back();
            entry.scanned = *outcome.scanned;
            entry.file = pathAt(i);
            result.files.push_back(std::move(*outcome.scanned));
        } else {
            result.unreadable.push_back({paths.paths[i], std::move(outcome.failure)});
        }
    }
    return result;
}

// Scans the files of a folder while the walk is still finding them: on a large
// folder the walk alone is a noticeable wait. Progress is one report per file,
// as for readSourceFiles, but only once the walk is done and the number of
// files known: the files scanned before that are reported then.
ReadSourceResult walkAndScan(const fs::path& folder, const ReadOptions& options,
                             std::vector<HandedOverFile>& handedOver, std::vector<UnreadableFile>& problems) {
    std::mutex mutex;
    std::condition_variable more;
    // The files to scan, and their outcomes: deques, so what the workers hold
    // stays put as they grow.
    std::deque<HandedOverFile> kept;
    std::deque<ScanOutcome> outcomes;
    bool walked = false;
    std::size_t next = 0;
    std::size_t done = 0;
    std::size_t reported = 0;
    PathOrder order;
    const auto report = [&] {  // with the lock held
        if (!options.progress) return;
        while (reported < done) options.progress(++reported, kept.size());
    };
    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            more.wait(lock, [&] { return next < kept.size() || walked; });
            if (next == kept.size()) return;
            const HandedOverFile& file = kept[next];
            ScanOutcome& outcome = outcomes[next];
            ++next;
            lock.unlock();
            scanHandedOver(file, options, outcome);
            lock.lock();
            ++done;
            if (walked) report();
        }
    };
    {
        std::vector<std::jthread> pool;
        // Ends the workers' wait however the walk ends; declared after the
        // pool, so it runs before the pool joins them.
        struct WalkEnd {
            std::mutex& mutex;
            std::condition_variable& more;
            bool& walked;
            ~WalkEnd() {
                const std::lock_guard lock(mutex);
                walked = true;
                more.notify_all();
            }
        };
        for (unsigned w = 0; w < std::max(1u, options.workers); ++w) pool.emplace_back(work);
        const WalkEnd end{mutex, more, walked};
        // The walk finds files far faster than they are scanned, so each is
        // read ahead as it is found: a file whose bytes have left the system's
        // cache comes from the disk now, while the disk is quiet, and not
        // later, queued behind a back-up's writes and syncs with the scan
        // waiting on it. Big files are left to the system's own read-ahead as
        // the scan goes, and so is whatever lies past the budget.
        constexpr std::int64_t kReadAheadFile = 64 << 20;
        constexpr std::int64_t kReadAheadBudget = std::int64_t{1} << 30;
        std::int64_t readAhead = 0;
        handedOver = gatherFolderFiles(folder, problems, [&](const HandedOverFile& file) {
            if (!isKept(file, options)) return;
            if (file.size <= kReadAheadFile && readAhead + file.size <= kReadAheadBudget) {
                readAhead += file.size;
                readAheadHint(file.file, file.size);
            }
            const std::lock_guard lock(mutex);
            kept.push_back(file);
            outcomes.emplace_back();
            more.notify_one();
        });
        {
            const std::lock_guard lock(mutex);
            walked = true;
            report();
        }
        // Every path is known now, so the records' order is worked out while
        // the workers scan the last files, not after them. The deque no
        // longer grows: reading it beside them is safe.
        order = pathOrderOf(kept.size(), [&](std::size_t i) -> const HandedOverFile& { return kept[i]; });
        if (options.walked) options.walked(order.paths);
    }
    if (options.scanned) options.scanned();
    // The walk's list goes with this call: each path moves to its record.
    return collectScanned(order, [&](std::size_t i) { return std::move(kept[i].file); }, outcomes);
}

}  // namespace

ReadSourceResult readSourceFiles(const std::vector<HandedOverFile>& handedOver, const ReadOptions& options) {
    std::vector<const HandedOverFile*> kept;
    for (const auto& file : handedOver) {
        if (isKept(file, options)) kept.push_back(&file);
    }
    std::vector<ScanOutcome> outcomes(kept.size());
    scanEachInParallel(kept.size(), options, [&](std::size_t i) { scanHandedOver(*kept[i], options, outcomes[i]); });
    if (options.scanned) options.scanned();
    const auto fileAt = [&](std::size_t i) -> const HandedOverFile& { return *kept[i]; };
    return collectScanned(pathOrderOf(kept.size(), fileAt), [&](std::size_t i) { return kept[i]->file; }, outcomes);
}

ReadSourceResult readFolderSource(const fs::path& folder, const ReadOptions& options) {
    std::vector<UnreadableFile> problems;
    std::vector<HandedOverFile> handedOver;
    ReadSourceResult result = walkAndScan(folder, options, handedOver, problems);
    result.descriptor = describeFolderSource(handedOver);
    if (!problems.empty()) {
        result.unreadable.insert(result.unreadable.end(), problems.begin(), problems.end());
        std::vector<std::string> paths;
        for (const auto& p : result.unreadable) paths.push_back(p.path);
        std::vector<UnreadableFile> ordered;
        for (std::size_t i : collationOrder(paths)) ordered.push_back(result.unreadable[i]);
        result.unreadable = std::move(ordered);
    }
    return result;
}

ReadSourceResult readImageSource(const fs::path& image, const ReadOptions& options) {
    std::error_code ec;
    const fs::file_status status = fs::status(image, ec);
    if (ec) throw FileSystemError(errorText(ec));
    if (!fs::is_regular_file(status)) throw FileSystemError("Not a regular file.");
    const fs::path absolute = fs::absolute(image, ec);
    if (ec) throw FileSystemError(errorText(ec));
    std::vector<UnreadableFile> problems;
    const std::string name = absolute.filename().string();
    auto file = handOver(absolute, std::string(), name, problems);
    if (!file) throw FileSystemError(problems.front().reason);
    ReadSourceResult result = readSourceFiles({*file}, options);
    result.descriptor = describeImageSource(*file);
    return result;
}

ReadSourceResult readMockSource() {
    ReadSourceResult result;
    result.descriptor = describeMockSource();
    result.files = makeMockFiles();
    result.entries = makeMockEntries(result.files);
    return result;
}

std::vector<std::size_t> pathCollationOrder(const std::vector<std::string>& paths) {
    return collationOrder(paths);
}

void sortByPathCollation(std::vector<std::string>& paths) {
    std::vector<std::string> ordered;
    ordered.reserve(paths.size());
    for (std::size_t i : collationOrder(paths)) ordered.push_back(paths[i]);
    paths = std::move(ordered);
}

}  // namespace halvorn

/*
 * Walks a package folder, hashes each regular file in it and compares the result with the
 * package's manifest. The walk reports trouble in two ways: a folder or entry it cannot examine
 * goes into the problems list, while a file it cannot read stays in the result with a note in
 * place of its hash. The yes-or-no check needs both to come out well, so neither kind of failure
 * can pass as an intact package.
 */
#include "cli/package_check.h"

#include <fcntl.h>
#include <fts.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/common/sha256.h"
#include "host/file_services.h"
#include "host/package_folders.h"

namespace halvorn::cli {

namespace fs = std::filesystem;

std::vector<FoundPackageFile> packageFiles(const fs::path& root, std::vector<std::string>& problems,
                                           const std::function<void(std::size_t)>& progress, bool changeDirectory) {
    std::vector<FoundPackageFile> found;
    std::string rootText = root.string();
    // fts_open takes a null-terminated array of non-const strings, hence the modifiable copy of
    // the root.
    char* roots[] = {rootText.data(), nullptr};
    FTS* walk = ::fts_open(roots, FTS_PHYSICAL | (changeDirectory ? 0 : FTS_NOCHDIR), nullptr);
    if (walk == nullptr) {
        problems.push_back(rootText + ": " + host::systemErrorText(errno));
        return found;
    }
    // Length to cut off so that paths become relative to the root: "/a/p" gives 4 + 1 = 5, and
    // "/a/p/x/y" becomes "x/y". A root that already ends in a slash needs no extra character.
    const std::size_t prefix = rootText.size() + (rootText.ends_with('/') ? 0 : 1);
    while (FTSENT* entry = ::fts_read(walk)) {
        const std::string path = std::string(entry->fts_path, entry->fts_pathlen);
        switch (entry->fts_info) {
            // fts reports a folder before and after its contents; both visits are skipped, so an
            // empty folder leaves no trace in the result.
            case FTS_D:
            case FTS_DP:
                continue;
            case FTS_DNR:
            case FTS_ERR:
            case FTS_NS:
                problems.push_back(path + ": " + host::systemErrorText(entry->fts_errno));
                continue;
            default:
                break;
        }
        FoundPackageFile file;
        file.path = path.size() > prefix ? path.substr(prefix) : path;
        if (entry->fts_info != FTS_F) {
            file.sha256 = "(not a regular file)";
        } else {
            // fts_accpath is valid from wherever the walk currently stands, which fts_path need
            // not be once fts has changed folder. O_NOFOLLOW makes the open fail if the entry has
            // become a link since the walk saw it.
            const int fd = ::open(entry->fts_accpath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                file.sha256 = "(unreadable: " + host::systemErrorText(errno) + ")";
            } else {
                Sha256 digest;
                std::vector<std::uint8_t> buffer(256 << 10);
                for (;;) {
                    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
                    if (got < 0 && errno == EINTR) continue;
                    if (got < 0) {
                        file.sha256 = "(unreadable: " + host::systemErrorText(errno) + ")";
                        break;
                    }
                    if (got == 0) {
                        file.sha256 = digest.finishHex();
                        break;
                    }
                    digest.update(ByteView(buffer.data(), static_cast<std::size_t>(got)));
                    // The size counts the bytes that went into the hash, not what the folder entry
                    // claims.
                    file.size += static_cast<std::uint64_t>(got);
                }
                ::close(fd);
            }
        }
        found.push_back(std::move(file));
        if (progress) progress(found.size());
    }
    if (errno != 0 && found.empty()) problems.push_back(rootText + ": " + host::systemErrorText(errno));
    ::fts_close(walk);
    return found;
}

bool packageVerifies(const fs::path& root) {
    std::error_code error;
    if (!fs::is_directory(root, error)) return false;
    // symlink_status looks at the marker itself, so even a link that leads nowhere counts as a
    // marker.
    if (fs::exists(fs::symlink_status(root / host::kIncompleteMarkerName, error))) return false;
    std::ifstream manifestFile(root / kManifestName, std::ios::binary);
    if (!manifestFile) return false;
    std::stringstream manifestText;
    manifestText << manifestFile.rdbuf();
    std::string reason;
    const auto listed = readManifestListing(manifestText.str(), reason);
    if (!listed || listed->status == "incomplete") return false;
    std::vector<std::string> problems;
    const auto found = packageFiles(root, problems, {}, /*changeDirectory=*/false);
    return problems.empty() && comparePackage(*listed, found).empty();
}

}  // namespace halvorn::cli

/*
 * Reads a FAT12 or FAT16 volume from an image in memory and records what is wrong with it
 * alongside whatever could still be read. readFatVolume has the boot sector checked into a
 * geometry, then a VolumeReader decodes each FAT copy, walks the folder tree from the root
 * directory and turns cluster chains into byte ranges of the image; file contents are not copied.
 * The walks share tables indexed by cluster number and a budget of clusters. Order matters: the
 * FATs come first, then the tree, and damage texts and cluster counts last, because a late file
 * can still cross-link with an early one.
 */
#include "core/image/fat_volume.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <string_view>

#include "core/image/fat_layout.h"

namespace halvorn {

namespace {

constexpr std::uint8_t kAttrReadOnly = 0x01;
constexpr std::uint8_t kAttrHidden = 0x02;
constexpr std::uint8_t kAttrSystem = 0x04;
constexpr std::uint8_t kAttrVolumeLabel = 0x08;
constexpr std::uint8_t kAttrDirectory = 0x10;
constexpr std::uint8_t kAttrLongName = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrVolumeLabel;
constexpr std::uint8_t kDeletedMark = 0xE5;
// Bounds the recursion between readFolder and readSubfolder. The root has depth 0, so folders at
// depths 1 to 32 are read and one at depth 33 is only listed.
constexpr int kMaxFolderDepth = 32;
// At 13 UTF-16 units a part, 20 parts make room for 260 units.
constexpr std::size_t kMaxLongNameParts = 20;
// Owners are indices from 0 upwards, so -1 cannot clash with one.
constexpr std::int32_t kNoOwner = -1;

// DOS pads names and labels with spaces to a fixed width: "README  " becomes "README", and a field
// of spaces only becomes empty.
std::string trimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Names that would be empty or act as a step within a path; readFolder refuses them both as short
// and as long names.
bool isDotName(const std::string& name) {
    return name.empty() || name == "." || name == "..";
}

// Folds A to Z only. Bytes of other UTF-8 characters stay as they are, so names that differ in the
// case of an accented letter count as different.
std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// How a walk along a cluster chain ended.
struct ChainWalk {
    // In chain order. When the chain breaks, the clusters before the break stay here, so that part
    // of the file can still be read.
    std::vector<std::uint32_t> clusters;
    std::string reason;              // empty when the chain was whole
    bool touchesDifference = false;  // some entry on the way differs between FAT copies
};

class VolumeReader {
public:
    // Keeps references to the volume and to its geometry, so the geometry must be filled in
    // beforehand and the volume must stay in place until run() returns.
    VolumeReader(ByteView image, FatVolume& volume, int fatBits)
        : image_(image), volume_(volume), g_(volume.geometry), fatBits_(fatBits) {}

    void run() {
        readFats();
        // The tables are indexed by cluster number itself, and numbering starts at 2: with 100
        // clusters the valid numbers are 2 to 101, which takes 102 places.
        owner_.assign(std::size_t{g_.clusterCount} + 2, kNoOwner);
        stamp_.assign(std::size_t{g_.clusterCount} + 2, 0);
        parsedAsFolder_.assign(std::size_t{g_.clusterCount} + 2, false);
        // Without cross-links the files own at most every cluster once; the
        // margin lets a few cross-linked files be read whole while a forged
        // image cannot make the walks (and the extents they keep) grow without end.
        budget_ = 8 * (std::uint64_t{g_.clusterCount} + 2);

        const std::uint64_t rootBytes = std::uint64_t{g_.rootEntries} * kFatEntryBytes;
        // A truncated image may end inside the root directory or before it. The range is cut to
        // the bytes present, and with none left the folder is read as empty.
        const std::uint64_t rootEnd = std::min<std::uint64_t>(g_.rootOffset + rootBytes, image_.size());
        std::vector<ByteRange> root;
        if (rootEnd > g_.rootOffset) root.push_back({g_.rootOffset, rootEnd - g_.rootOffset});
        readFolder(root, "", 0);
        // Has to wait for the whole tree, since claim() may add a cross-link to a file that was
        // read long before.
        finishDamage();
        countClusters();
    }

private:
    bool inVolume(std::uint32_t cluster) const { return cluster >= 2 && cluster < g_.clusterCount + 2; }
    // Any value from this mark upwards ends a chain. The highest cluster number either FAT type
    // allows (4085 for FAT12, 65525 for FAT16) lies below both this mark and the bad mark.
    std::uint32_t endMark() const { return fatBits_ == 12 ? 0xFF8 : 0xFFF8; }
    std::uint32_t badMark() const { return fatBits_ == 12 ? 0xFF7 : 0xFFF7; }
    // Cluster 2 sits at dataOffset itself; with clusters of 1024 bytes, cluster 5 starts 3072
    // bytes further on. Call it only with cluster numbers of 2 or more, as the subtraction is
    // unsigned.
    std::uint64_t clusterOffset(std::uint32_t cluster) const {
        return g_.dataOffset + std::uint64_t{cluster - 2} * g_.clusterBytes;
    }

    // Decodes each FAT copy into plain 16-bit entries so that the walks need not care about the
    // FAT type. No bounds are tested here: the FAT copies must already be known to lie inside the
    // image.
    void readFats() {
        const std::size_t entries = std::size_t{g_.clusterCount} + 2;
        const std::uint64_t fatBytes = std::uint64_t{g_.sectorsPerFat} * g_.bytesPerSector;
        for (std::uint32_t copy = 0; copy < g_.fatCount; ++copy) {
            const std::uint64_t base = g_.fatOffset + copy * fatBytes;
            std::vector<std::uint16_t> fat(entries);
            for (std::size_t n = 0; n < entries; ++n) {
                if (fatBits_ == 12) {
                    // Two 12-bit entries share three bytes. For the bytes 03 40 00 at offset 3,
                    // entry 2 reads 4003h from there and keeps the low 12 bits, 003h; entry 3
                    // reads 0040h from offset 4 and shifts it down to 004h.
                    const std::uint64_t at = base + n + n / 2;
                    const std::uint16_t pair = le16(image_, static_cast<std::size_t>(at));
                    fat[n] = (n & 1) != 0 ? static_cast<std::uint16_t>(pair >> 4)
                                          : static_cast<std::uint16_t>(pair & 0x0FFF);
                } else {
                    fat[n] = le16(image_, static_cast<std::size_t>(base + 2 * n));
                }
            }
            fats_.push_back(std::move(fat));
        }
        differs_.assign(entries, false);
        std::size_t differing = 0;
        // Entries 0 and 1 stand for no cluster, so a difference there is not counted. An entry
        // counts once, however many copies deviate from the first.
        for (std::size_t n = 2; n < entries; ++n) {
            for (std::size_t copy = 1; copy < fats_.size(); ++copy) {
                if (fats_[copy][n] != fats_[0][n]) differs_[n] = true;
            }
            if (differs_[n]) ++differing;
        }
        if (differing > 0) {
            volume_.problems.push_back("FAT copies differ in " + std::to_string(differing) + " cluster entr" +
                                       (differing == 1 ? "y" : "ies"));
        }
        // The low byte of entry 0 repeats the media byte. A mismatch is reported but does not stop
        // the reading.
        if ((fats_[0][0] & 0xFF) != g_.mediaByte) {
            volume_.problems.push_back("the FAT's media byte " + hexByte(static_cast<std::uint8_t>(fats_[0][0])) +
                                       " differs from the boot sector's " + hexByte(g_.mediaByte));
        }
    }

    // Follows the chain from `first` in one FAT copy. `wanted` clusters are
    // needed (0: until the chain ends, for folders). Only the bytes inside the
    // image are taken.
    ChainWalk walk(std::uint32_t first, std::uint64_t wanted, const std::vector<std::uint16_t>& fat) {
        // For a file of 3 clusters whose chain is 5, 6, end, the walk returns clusters 5 and 6
        // with the reason "chain ends after 2 of 3 clusters". A chain longer than needed gives no
        // reason: the walk simply stops at the wanted count.
        ChainWalk result;
        const bool folder = wanted == 0;
        const std::string of = folder ? "" : " of " + std::to_string(wanted);
        auto after = [&] { return " after " + std::to_string(result.clusters.size()) + of + " clusters"; };
        // A fresh number for each walk makes all older stamps stale at once, so stamp_ need not be
        // cleared between walks.
        ++walkId_;
        std::uint32_t cluster = first;
        while (folder || result.clusters.size() < wanted) {
            // Must come first, because the tables and the FAT are indexed with this number below.
            // It also catches an entry of 1, which is no cluster.
            if (!inVolume(cluster)) {
                result.reason = "chain leaves the volume at cluster " + std::to_string(cluster) + after();
                break;
            }
            // A cluster already stamped in this walk means a loop. A folder's walk has no wanted
            // count, so without this test it would never end on such a chain.
            if (stamp_[cluster] == walkId_) {
                result.reason = "chain loops back to cluster " + std::to_string(cluster) + after();
                break;
            }
            // Keeps out clusters that start beyond a truncated image. extentsOf and readSubfolder
            // subtract the offset from the image size and rely on this to avoid wrapping around.
            if (clusterOffset(cluster) >= image_.size()) {
                result.reason = "chain runs past the end of the image at cluster " + std::to_string(cluster) + after();
                break;
            }
            stamp_[cluster] = walkId_;
            result.clusters.push_back(cluster);
            result.touchesDifference = result.touchesDifference || differs_[cluster];
            const std::uint32_t next = fat[cluster];
            // Checked before the bad mark and the free value, and after the cluster was taken, so
            // the last cluster of a chain belongs to the result. For a folder this is the normal
            // end.
            if (next >= endMark()) {
                if (!folder && result.clusters.size() < wanted) result.reason = "chain ends" + after();
                break;
            }
            if (next == badMark()) {
                result.reason = "chain reaches a bad-cluster mark" + after();
                break;
            }
            // A bad mark or a zero is reported even if it follows the last wanted cluster, as the
            // chain then lacks a proper end.
            if (next == 0) {
                result.reason = "chain ends in a free cluster" + after();
                break;
            }
            cluster = next;
        }
        return result;
    }

    // The walk in the first FAT copy, the one the instruments and DOS read,
    // when its chain is whole: copies that disagree elsewhere (a second FAT
    // zeroed, say) are the volume's problem, not this file's. Otherwise the
    // first copy whose chain is whole is taken, and the file says so.
    ChainWalk chooseWalk(std::uint32_t first, std::uint64_t wanted, std::vector<std::string>& reasons) {
        ChainWalk primary = walk(first, wanted, fats_[0]);
        // If no entry met on the way differs between copies, the other copies would break at the
        // same place, so a broken chain is returned at once with its reason.
        if (!primary.touchesDifference || primary.reason.empty()) {
            if (!primary.reason.empty()) reasons.push_back(primary.reason);
            return primary;
        }
        // Stays 0 when no other copy has a whole chain. The first copy's partial walk is then
        // kept, and its own reason follows the note about the differing copies.
        std::size_t chosen = 0;
        ChainWalk best = std::move(primary);
        for (std::size_t copy = 1; copy < fats_.size() && !best.reason.empty(); ++copy) {
            ChainWalk other = walk(first, wanted, fats_[copy]);
            if (other.reason.empty()) {
                best = std::move(other);
                chosen = copy;
            }
        }
        reasons.push_back("FAT copies differ on its chain; read from FAT copy " + std::to_string(chosen + 1));
        if (!best.reason.empty()) reasons.push_back(best.reason);
        return best;
    }

    // Claims the clusters for `owner` (an index into ownerPaths_) and notes a
    // cross-link with whoever claimed one of them first.
    void claim(const std::vector<std::uint32_t>& clusters, std::int32_t owner) {
        // Holds the owners already reported in this call. Two files sharing fifty clusters get one
        // note each, naming the first shared cluster, and not fifty.
        std::set<std::int32_t> noted;
        for (std::uint32_t cluster : clusters) {
            const std::int32_t previous = owner_[cluster];
            if (previous == kNoOwner) {
                // The first claimant keeps the cluster for good. A third file on the same cluster
                // is therefore noted against the first one, not against the second.
                owner_[cluster] = owner;
            } else if (previous != owner && noted.insert(previous).second) {
                const std::string at = " at cluster " + std::to_string(cluster);
                ownerReasons_[static_cast<std::size_t>(owner)].push_back("cross-linked with " + ownerPaths_[previous] +
                                                                         at);
                ownerReasons_[static_cast<std::size_t>(previous)].push_back(
                    "cross-linked with " + ownerPaths_[static_cast<std::size_t>(owner)] + at);
            }
        }
    }

    // Grows the three owner lists together so that one index fits them all. The growth may move
    // their elements, so a reference into ownerReasons_ must not be held across a call.
    std::int32_t newOwner(const std::string& path, std::int32_t fileIndex) {
        ownerPaths_.push_back(path);
        ownerReasons_.emplace_back();
        ownerFile_.push_back(fileIndex);
        return static_cast<std::int32_t>(ownerPaths_.size() - 1);
    }

    // Turns a chain into byte ranges, joining clusters that lie side by side. With clusters of
    // 1024 bytes, the chain 5, 6, 9 and a size of 2600 give one range of 2048 bytes and one of
    // 552.
    std::vector<ByteRange> extentsOf(const std::vector<std::uint32_t>& clusters, std::uint64_t size,
                                     std::vector<std::string>& reasons) {
        std::vector<ByteRange> extents;
        std::uint64_t left = size;
        for (std::size_t i = 0; i < clusters.size() && left > 0; ++i) {
            const std::uint64_t offset = clusterOffset(clusters[i]);
            const std::uint64_t want = std::min<std::uint64_t>(left, g_.clusterBytes);
            // Less than wanted only where the image ends inside this cluster; the bytes that are
            // there are still taken.
            const std::uint64_t have = std::min<std::uint64_t>(want, image_.size() - offset);
            if (!extents.empty() && extents.back().offset + extents.back().length == offset) {
                extents.back().length += have;
            } else {
                extents.push_back({offset, have});
            }
            left -= have;
            if (have < want) {
                reasons.push_back("the image ends inside cluster " + std::to_string(clusters[i]));
                break;
            }
        }
        return extents;
    }

    // Makes paths unique without regard to ASCII case, so that they stay distinct where case does
    // not count. A second "README.TXT" in a folder is listed as "README (2).TXT", a third as
    // "README (3).TXT".
    std::string uniquePath(const std::string& folder, const std::string& name) {
        auto join = [&](const std::string& n) { return folder.empty() ? n : folder + "/" + n; };
        std::string path = join(name);
        if (usedPaths_.insert(asciiLower(path)).second) return path;
        const std::size_t dot = name.rfind('.');
        // A dot in first place does not start an extension: a second ".profile" becomes ".profile
        // (2)", not " (2).profile".
        const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        const std::string ext = stem.size() == name.size() ? "" : name.substr(dot);
        for (int n = 2;; ++n) {
            std::string candidate = join(stem + " (" + std::to_string(n) + ")" + ext);
            if (usedPaths_.insert(asciiLower(candidate)).second) {
                volume_.problems.push_back("two entries are named " + path + "; the second is listed as " + candidate);
                return candidate;
            }
        }
    }

    // Adds a file to the volume whatever state its chain is in. Reasons for damage are collected
    // under its owner index and become the damage text in finishDamage.
    void readFile(const std::uint8_t* entry, const std::string& path, const std::string& name,
                  const std::string& shortName) {
        FatFile file;
        file.path = path;
        file.name = name;
        file.shortName = shortName;
        file.attributes = entry[11];
        file.declaredSize = le32(ByteView(entry, kFatEntryBytes), 28);
        file.firstCluster = le16(ByteView(entry, kFatEntryBytes), 26);
        file.modified =
            dosTimestamp(le16(ByteView(entry, kFatEntryBytes), 24), le16(ByteView(entry, kFatEntryBytes), 22));

        // The place the file will take once it is appended at the end of this method; no other
        // file may be added in between.
        const auto index = static_cast<std::int32_t>(volume_.files.size());
        const std::int32_t owner = newOwner(path, index);
        // Stays valid because nothing below adds an owner. claim() appends cross-links to this
        // same list.
        std::vector<std::string>& reasons = ownerReasons_[static_cast<std::size_t>(owner)];
        // An empty file needs no clusters, so its first cluster is not looked at and no damage is
        // noted.
        if (file.declaredSize > 0) {
            // Rounds up: 1300 bytes in clusters of 512 need 3. The sum is taken in 64 bits, as a
            // size close to 4 GB would overflow 32.
            const std::uint64_t wanted = (std::uint64_t{file.declaredSize} + g_.clusterBytes - 1) / g_.clusterBytes;
            if (file.firstCluster == 0) {
                reasons.push_back("no cluster chain for its " + std::to_string(file.declaredSize) + " bytes");
            } else if (budget_ < std::min<std::uint64_t>(wanted, g_.clusterCount)) {  // a chain holds a cluster once
                reasons.push_back("not read: too many cross-linked clusters on this disk");
            } else {
                ChainWalk chain = chooseWalk(file.firstCluster, wanted, reasons);
                // Cannot go below zero, since the test above compared the budget with the most
                // clusters this walk can return.
                budget_ -= chain.clusters.size();
                claim(chain.clusters, owner);
                file.extents = extentsOf(chain.clusters, file.declaredSize, reasons);
            }
        }
        // Falls short of declaredSize when the chain broke or the image ended early.
        for (const auto& extent : file.extents) file.readableSize += extent.length;
        volume_.files.push_back(std::move(file));
    }

    // Reads one folder's 32-byte entries and descends into subfolders as they come up, so files
    // are listed depth first. The long-name state lives outside the range loop because a name's
    // parts may continue in the next range.
    void readFolder(const std::vector<ByteRange>& ranges, const std::string& folder, int depth) {
        std::vector<char16_t> longName;
        std::size_t expectedPart = 0;  // the ordinal the next long-name part must have; 0: none pending
        std::uint8_t longChecksum = 0;
        bool longValid = false;

        for (const ByteRange& range : ranges) {
            for (std::uint64_t at = range.offset; range.offset + range.length - at >= kFatEntryBytes;
                 at += kFatEntryBytes) {
                const std::uint8_t* entry = image_.data() + at;
                // Ends the whole folder, including any ranges still to come: what follows this
                // entry was never in use.
                if (entry[0] == 0x00) return;  // end of the folder
                const std::uint8_t attributes = entry[11];
                if (entry[0] == kDeletedMark) {
                    longValid = false;
                    continue;
                }
                // Has to be tested before the volume label, since a long-name part has the label
                // bit set too.
                if ((attributes & 0x3F) == kAttrLongName) {
                    const std::uint8_t sequence = entry[0];
                    const std::size_t ordinal = sequence & 0x1F;
                    // The parts of a long name are stored last one first, ahead of the short
                    // entry. A name of 20 characters comes as 42h (part 2, marked as the start),
                    // then 01h, then the short entry. The mark starts a new name and drops any
                    // unfinished one.
                    if ((sequence & 0x40) != 0) {
                        longValid = ordinal >= 1 && ordinal <= kMaxLongNameParts;
                        longName.assign(ordinal * 13, 0xFFFF);
                        longChecksum = entry[13];
                        expectedPart = ordinal;
                    } else if (!longValid || ordinal != expectedPart || entry[13] != longChecksum) {
                        longValid = false;
                    }
                    if (longValid && ordinal == expectedPart) {
                        static constexpr std::array<std::size_t, 13> kCharOffsets = {1,  3,  5,  7,  9,  14, 16,
                                                                                     18, 20, 22, 24, 28, 30};
                        for (std::size_t k = 0; k < kCharOffsets.size(); ++k) {
                            longName[(ordinal - 1) * 13 + k] =
                                static_cast<char16_t>(entry[kCharOffsets[k]] | (entry[kCharOffsets[k] + 1] << 8));
                        }
                        --expectedPart;
                    }
                    continue;
                }
                // Usable only if every part down to the first has arrived. The flag is cleared
                // right after, so a long name serves just the entry that directly follows it.
                const bool longUsable = longValid && expectedPart == 0;
                longValid = false;
                if ((attributes & kAttrVolumeLabel) != 0) {
                    // Only the first non-empty label in the root counts; labels in subfolders are
                    // passed over. The test needs volume_.label to be empty when the reading
                    // starts, which readFatVolume sees to.
                    if (folder.empty() && !volume_.label) {
                        std::string label = trimRight(fromCp437(entry, 11, false));
                        if (!label.empty()) volume_.label = label;
                    }
                    continue;
                }
                // Skips "." and "..", which point back to the folder itself and to its parent.
                if (entry[0] == '.' && (entry[1] == ' ' || (entry[1] == '.' && entry[2] == ' '))) continue;

                std::uint8_t raw[11];
                std::copy_n(entry, 11, raw);
                // E5h in first place marks a deleted entry, so a live name beginning with that
                // character is stored with 05h instead. This must follow the deletion test above.
                if (raw[0] == 0x05) raw[0] = kDeletedMark;  // a name that really begins with E5
                const std::string base = trimRight(fromCp437(raw, 8, (entry[12] & 0x08) != 0));
                const std::string ext = trimRight(fromCp437(raw + 8, 3, (entry[12] & 0x10) != 0));
                std::string shortName = ext.empty() ? base : base + "." + ext;
                if (isDotName(shortName)) shortName = "_";

                std::string name = shortName;
                if (longUsable) {
                    // The checksum ties the long name to its short entry: rotate the sum right by
                    // one bit, then add the next byte. "AB" gives 41h, then 80h + 20h + 42h = E2h.
                    // It runs over the stored bytes, not over raw, where 05h has been replaced. On
                    // a mismatch the short name is used.
                    std::uint8_t sum = 0;
                    for (std::uint8_t b : std::span(entry, 11))
                        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + b);
                    if (sum == longChecksum) {
                        std::vector<char16_t> units;
                        for (char16_t unit : longName) {
                            if (unit == 0) break;
                            units.push_back(unit);
                        }
                        // Trailing 0xFFFF pads a part; a name itself never holds it.
                        while (!units.empty() && units.back() == 0xFFFF) units.pop_back();
                        std::string decoded = fromUtf16(units);
                        if (!isDotName(decoded)) name = std::move(decoded);
                    }
                }

                const std::string path = uniquePath(folder, name);
                if ((attributes & kAttrDirectory) != 0) {
                    readSubfolder(le16(ByteView(entry, kFatEntryBytes), 26), path, depth + 1);
                } else {
                    readFile(entry, path, name, shortName);
                }
            }
        }
    }

    // Lists the folder first and then decides whether it can be read, so a folder that is refused
    // still appears, with a problem that says why.
    void readSubfolder(std::uint32_t first, const std::string& path, int depth) {
        volume_.folders.push_back(path);
        const std::int32_t owner = newOwner(path, -1);
        auto problem = [&](const std::string& what) { volume_.problems.push_back("folder " + path + ": " + what); };
        if (depth > kMaxFolderDepth) {
            problem("not read: folders nest deeper than " + std::to_string(kMaxFolderDepth) + " levels");
            return;
        }
        if (!inVolume(first)) {
            problem("its first cluster " + std::to_string(first) + " lies outside the volume");
            return;
        }
        // Catches a folder entry that leads back to an ancestor or to a folder reached by another
        // path; following it would list the same files again.
        if (parsedAsFolder_[first]) {
            problem("it repeats a folder listed before; not listed twice");
            return;
        }
        if (budget_ == 0) {
            problem("not read: too many cross-linked clusters on this disk");
            return;
        }
        std::vector<std::string> reasons;
        ChainWalk chain = chooseWalk(first, 0, reasons);
        // A folder's length is not known before the walk, so it may exceed what is left of the
        // budget; the subtraction then stops at zero.
        budget_ -= std::min<std::uint64_t>(budget_, chain.clusters.size());
        // Each cluster is read as folder entries once at most, so cross-linked
        // folders cannot list files twice or lead the walk in circles.
        std::vector<std::uint32_t> clusters;
        for (std::uint32_t cluster : chain.clusters) {
            if (parsedAsFolder_[cluster]) {
                reasons.push_back("its chain runs into another folder at cluster " + std::to_string(cluster));
                break;
            }
            // Set before the descent below, so that a subfolder pointing back here finds its
            // cluster already taken.
            parsedAsFolder_[cluster] = true;
            clusters.push_back(cluster);
        }
        // Claims only the clusters kept above. Folders that share clusters are thus reported by
        // the loop before, while a file sharing one with a folder is reported by claim().
        claim(clusters, owner);
        for (const auto& reason : reasons) problem(reason);
        std::vector<ByteRange> ranges;
        for (std::uint32_t cluster : clusters) {
            const std::uint64_t offset = clusterOffset(cluster);
            const std::uint64_t length = std::min<std::uint64_t>(g_.clusterBytes, image_.size() - offset);
            if (!ranges.empty() && ranges.back().offset + ranges.back().length == offset) {
                ranges.back().length += length;
            } else {
                ranges.push_back({offset, length});
            }
        }
        readFolder(ranges, path, depth);
    }

    // Joins each file's reasons into one text, such as "damaged: chain ends after 2 of 3 clusters;
    // cross-linked with A.TXT at cluster 7". Files without reasons keep an empty damage.
    void finishDamage() {
        for (std::size_t owner = 0; owner < ownerPaths_.size(); ++owner) {
            const auto& reasons = ownerReasons_[owner];
            if (reasons.empty()) continue;
            if (ownerFile_[owner] < 0) {
                // Folder problems from the walk were noted already; cross-links come late.
                for (const auto& reason : reasons)
                    volume_.problems.push_back("folder " + ownerPaths_[owner] + ": " + reason);
                continue;
            }
            std::string text = "damaged: ";
            for (std::size_t i = 0; i < reasons.size(); ++i) text += (i == 0 ? "" : "; ") + reasons[i];
            volume_.files[static_cast<std::size_t>(ownerFile_[owner])].damage = std::move(text);
        }
    }

    // Counts by the first FAT copy alone, even where a file was read from another one. An entry
    // that is neither free nor bad counts as lost if nobody claimed its cluster, which includes
    // the rest of a chain that goes on past its file's declared size.
    void countClusters() {
        for (std::uint32_t cluster = 2; cluster < g_.clusterCount + 2; ++cluster) {
            const std::uint32_t value = fats_[0][cluster];
            if (value == 0) {
                ++volume_.freeClusters;
            } else if (value == badMark()) {
                ++volume_.badClusters;
            } else if (owner_[cluster] == kNoOwner) {
                ++volume_.lostClusters;
            }
        }
        volume_.freeBytes = std::uint64_t{volume_.freeClusters} * g_.clusterBytes;
        if (volume_.lostClusters > 0) {
            volume_.problems.push_back(
                std::to_string(volume_.lostClusters) +
                (volume_.lostClusters == 1 ? " allocated cluster belongs" : " allocated clusters belong") +
                " to no file or folder");
        }
    }

    ByteView image_;
    FatVolume& volume_;
    const FatGeometry& g_;
    int fatBits_;
    std::vector<std::vector<std::uint16_t>> fats_;
    std::vector<bool> differs_;
    std::vector<std::int32_t> owner_;
    // Number of the last walk that visited each cluster; walkId_ starts at 0 and is raised before
    // use, so 0 means not visited.
    std::vector<std::uint32_t> stamp_;
    std::uint32_t walkId_ = 0;
    std::vector<bool> parsedAsFolder_;
    // Clusters the walks may still hand out over the whole volume; a volume of 100 clusters starts
    // with 816. Once it runs short, files and folders are listed but not read.
    std::uint64_t budget_ = 0;
    std::vector<std::string> ownerPaths_;
    std::vector<std::vector<std::string>> ownerReasons_;
    std::vector<std::int32_t> ownerFile_;  // index into volume_.files, -1 for a folder
    // Paths in lower case, for files and folders alike, so a file and a folder of the same name
    // are also told apart.
    std::set<std::string> usedPaths_;
};

}  // namespace

FatReadResult readFatVolume(ByteView image) {
    FatReadResult result;
    FatVolume volume;
    int fatBits = 12;
    if (auto reason = parseFatGeometry(image, volume.geometry, fatBits)) {
        result.reason = std::move(*reason);
        // Without a usable geometry only the reason is filled in.
        return result;
    }
    volume.fatType = fatBits == 12 ? "FAT12" : "FAT16";
    volume.oemName = trimRight(fromCp437(image.data() + 3, 8, false));
    // The extended boot record (signature 29h) names the volume and its serial.
    if (image[38] == 0x29) {
        volume.serialNumber = le32(image, 39);
        std::string label = trimRight(fromCp437(image.data() + 43, 11, false));
        // "NO NAME" is what formatting writes when no label was given, so it counts as none.
        if (!label.empty() && label != "NO NAME") volume.label = std::move(label);
    }
    const std::uint64_t volumeBytes = std::uint64_t{volume.geometry.totalSectors} * volume.geometry.bytesPerSector;
    // A short image is still read as far as it goes; files that reach past its end get their own
    // damage text.
    if (image.size() < volumeBytes) {
        volume.problems.push_back("the image holds " + std::to_string(image.size()) + " of the volume's " +
                                  std::to_string(volumeBytes) + " bytes");
    }
    // A label in the root directory is the one DOS shows; it replaces the boot sector's.
    std::optional<std::string> bootLabel = std::move(volume.label);
    // Moving from an optional leaves it engaged with an emptied string. Without the reset the
    // reader would take the label as already found and ignore the one in the root directory.
    volume.label.reset();
    VolumeReader(image, volume, fatBits).run();
    if (!volume.label) volume.label = std::move(bootLabel);
    result.volume = std::move(volume);
    return result;
}

// Counts files only; troubles with folders stand in the volume's problems.
std::size_t damagedFileCount(const FatVolume& volume) {
    return static_cast<std::size_t>(
        std::count_if(volume.files.begin(), volume.files.end(), [](const FatFile& f) { return f.damage.has_value(); }));
}

// Sortable text with leading zeros, such as "1994-03-07 14:05:30".
std::string formatDosTimestamp(const DosTimestamp& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return text;
}

// Splits the number into its high and low halves: 1A2B3C4Dh becomes "1A2B-3C4D".
std::string formatVolumeSerial(std::uint32_t serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X-%04X", serial >> 16, serial & 0xFFFF);
    return text;
}

// Optional values (label, serial number, a file's time and damage) are left out when absent, so a
// reader of the JSON must test for the key.
Json toJson(const FatVolume& volume) {
    const FatGeometry& g = volume.geometry;
    Json j;
    j["fatType"] = volume.fatType;
    j["oemName"] = volume.oemName;
    if (volume.label) j["label"] = *volume.label;
    if (volume.serialNumber) j["serialNumber"] = formatVolumeSerial(*volume.serialNumber);
    Json geometry;
    geometry["bytesPerSector"] = g.bytesPerSector;
    geometry["sectorsPerCluster"] = g.sectorsPerCluster;
    geometry["reservedSectors"] = g.reservedSectors;
    geometry["fatCount"] = g.fatCount;
    geometry["sectorsPerFat"] = g.sectorsPerFat;
    geometry["rootEntries"] = g.rootEntries;
    geometry["totalSectors"] = g.totalSectors;
    geometry["sectorsPerTrack"] = g.sectorsPerTrack;
    geometry["heads"] = g.heads;
    geometry["mediaByte"] = hexByte(g.mediaByte);
    geometry["clusterBytes"] = g.clusterBytes;
    geometry["clusterCount"] = g.clusterCount;
    j["geometry"] = geometry;
    j["freeClusters"] = volume.freeClusters;
    j["freeBytes"] = volume.freeBytes;
    j["badClusters"] = volume.badClusters;
    j["lostClusters"] = volume.lostClusters;
    j["folders"] = volume.folders;
    // Created as an array up front, so a volume without files still gives an empty list.
    Json files = Json::array();
    for (const auto& file : volume.files) {
        Json f;
        f["path"] = file.path;
        f["shortName"] = file.shortName;
        // The size the directory entry claims; comparing it with readableSize shows how many bytes
        // could not be located.
        f["size"] = file.declaredSize;
        f["readableSize"] = file.readableSize;
        if (file.modified) f["modified"] = formatDosTimestamp(*file.modified);
        if (file.damage) f["damage"] = *file.damage;
        files.push_back(std::move(f));
    }
    j["files"] = std::move(files);
    j["problems"] = volume.problems;
    return j;
}

}  // namespace halvorn

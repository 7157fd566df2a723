#include "core/analysis/container_analysis.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "core/common/hex.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define HALVORN_VECTOR_PAIR_FILTER 1
#else
#define HALVORN_VECTOR_PAIR_FILTER 0
#endif

namespace halvorn {

namespace {

constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kMaxPrintableStrings = 300;
constexpr std::size_t kMaxSoundBlocks = 32;
constexpr std::int64_t kMinMarkerBlock = 16;
constexpr std::int64_t kMaxMarkerBlock = 65536;
constexpr std::int64_t kMarkerBlockGap = 16;

constexpr const char* kStatusEmbeddedMidi = "embedded MIDI exported if package/export workflow is used";
constexpr const char* kStatusSysex = "Yamaha SysEx candidate extracted";
constexpr const char* kStatusSequence = "sequence suspected, parser incomplete";
constexpr const char* kStatusSound = "sound/performance/system data suspected";
constexpr const char* kNothingFound =
    "No embedded MIDI, SysEx, or known Yamaha sequence markers were found; container still preserved for future "
    "reverse engineering.";
constexpr const char* kPatternWarning =
    "Pattern/chained drum sequence may exist in Yamaha sequencer data; full SMF export requires event decoding and "
    "possible pattern linearization.";

enum class Family { None, Sequence, Sound };

constexpr std::uint16_t kSysexKey = 0xF043;  // the byte pair F0 43
constexpr std::size_t kSysexSpec = static_cast<std::size_t>(-1);

struct MarkerSpec {
    std::string text;
    Family family = Family::None;
    std::string blockType;
    double confidence = 0.0;
    // The two texts as the records hold them.
    SharedText sharedText;
    SharedText sharedBlockType;
};

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return contains(text, p); });
}

std::string blockTypeOf(std::string_view m) {
    if (containsAny(m, {"KSEQ", "SEQALL", "COM-KSEQ", "SY1_SEQ"})) return "embedded-kseq";
    if (contains(m, "NSEQ")) return "embedded-nseq";
    if (contains(m, "ESEQ")) return "embedded-eseq";
    if (containsAny(m, {"PATTERN", "DRUM"})) return "possible-pattern";
    if (containsAny(m, {"VOICE", "VCED", "VMEM", "ACED"})) return "voice-data";
    if (contains(m, "MULTI")) return "multi-data";
    if (containsAny(m, {"PERFORM", "PCED", "PMEM"})) return "performance-data";
    if (containsAny(m, {"SYSTEM", "SETUP"})) return "system-setup";
    if (containsAny(m, {"SONG", "SEQ"})) return "possible-sequence";
    return "unknown";
}

MarkerSpec specOf(std::string text) {
    MarkerSpec spec;
    spec.text = std::move(text);
    const std::string_view m = spec.text;
    if (containsAny(m, {"KSEQ", "NSEQ", "ESEQ", "SEQALL", "SY1_SEQ", "COM-KSEQ", "SONG", "PATTERN"})) {
        spec.family = Family::Sequence;
        spec.confidence = containsAny(m, {"KSEQ", "SEQALL"}) ? 0.75 : 0.55;
    } else if (containsAny(m, {"VOICE", "VCED", "VMEM", "ACED", "MULTI", "PERFORM", "PCED", "PMEM", "SYSTEM", "SETUP",
                               "DRUM"})) {
        spec.family = Family::Sound;
        spec.confidence = m.size() == 4 ? 0.55 : 0.45;
    }
    spec.blockType = blockTypeOf(m);
    spec.sharedText = spec.text;
    spec.sharedBlockType = spec.blockType;
    return spec;
}

// A set of byte values as two 16-entry tables indexed by a byte's low four
// bits: bit h of low[n] says whether the byte (h << 4 | n) is in the set for
// h < 8, of high[n] for h - 8. Sixteen bytes at a time, a table lookup apiece
// (pshufb) tells membership exactly.
struct ByteSetTables {
    alignas(16) std::array<std::uint8_t, 16> low{};
    alignas(16) std::array<std::uint8_t, 16> high{};
    void add(std::uint8_t byte) {
        const unsigned h = byte >> 4;
        (h < 8 ? low : high)[byte & 0x0F] |= static_cast<std::uint8_t>(1u << (h & 7));
    }
};

// The marker list and a filter over byte pairs, so the search is one pass over
// the bytes whatever the number of markers. The pass looks at the pairs at even
// offsets only; every marker occurrence shows in one of them:
//   - at an even start, as the marker's first two bytes;
//   - at an odd start, as its second and third bytes (every text marker has at
//     least three), or, for the two-byte F0 43, as a pair ending in F0.
// A pair that passes the filter sends the three offsets around it to the exact
// check, which is all the filter has to guarantee.
struct MarkerIndex {
    std::vector<MarkerSpec> specs;
    std::array<std::uint64_t, 1024> windows{};  // bit k: pair (k >> 8, k & 0xFF) may belong to a marker
    // Per leading byte pair, 1 + the position in `buckets`; 0 when no marker starts so.
    std::array<std::uint8_t, 65536> bucketOf{};
    // Marker indices per leading pair, sorted by text so the markers found at one
    // offset come out in their required order.
    std::vector<std::vector<std::size_t>> buckets;

    MarkerIndex() {
        for (const char* text :
             {"MThd",     "MTrk",     "SY80 ALL", "SY80_SEQALL", "SY1 SEQALL", "SY1_SEQALL", "SY1_SEQ", "COM-KSEQ",
              "LM__KSEQ", "LM__NSEQ", "LM__SS",   "LM 8101",     "KSEQ",       "NSEQ",       "ESEQ",    "SONG",
              "SEQ",      "TMP",      "TEMPO",    "VOICE",       "VCED",       "VMEM",       "ACED",    "MULTI",
              "PERFORM",  "PCED",     "PMEM",     "SYSTEM",      "SETUP",      "DRUM",       "PATTERN"}) {
            specs.push_back(specOf(text));
        }
        for (std::size_t i = 0; i < specs.size(); ++i) {
            const auto* t = reinterpret_cast<const unsigned char*>(specs[i].text.data());
            const auto key = static_cast<std::uint16_t>((t[0] << 8) | t[1]);
            setWindow(key);
            setWindow(static_cast<std::uint16_t>((t[1] << 8) | t[2]));
            if (bucketOf[key] == 0) {
                buckets.emplace_back();
                bucketOf[key] = static_cast<std::uint8_t>(buckets.size());
            }
            buckets[bucketOf[key] - 1].push_back(i);
        }
        setWindow(kSysexKey);
        for (unsigned first = 0; first < 256; ++first) setWindow(static_cast<std::uint16_t>((first << 8) | 0xF0));
        for (auto& bucket : buckets) {
            std::sort(bucket.begin(), bucket.end(),
                      [&](std::size_t a, std::size_t b) { return specs[a].text < specs[b].text; });
        }
        setByteSets();
    }

    // The byte sets of the vector filter (forEachPairHitVector): a pair passes
    // it only when its first byte is in `firstBytes` and its second in
    // `secondBytes`, or when its second byte is F0.
    ByteSetTables firstBytes;
    ByteSetTables secondBytes;

    void setWindow(std::uint16_t key) { windows[key >> 6] |= std::uint64_t{1} << (key & 63); }
    void setByteSets() {
        for (std::uint32_t key = 0; key < 65536; ++key) {
            if (mayHold(key) == 0 || (key & 0xFF) == 0xF0) continue;
            firstBytes.add(static_cast<std::uint8_t>(key >> 8));
            secondBytes.add(static_cast<std::uint8_t>(key & 0xFF));
        }
    }
    // Non-zero when the pair may belong to a marker; a number, not a bool, so
    // several probes combine without branches.
    std::uint64_t mayHold(std::uint32_t key) const { return (windows[key >> 6] >> (key & 63)) & 1; }
};

const MarkerIndex& markerIndex() {
    static const MarkerIndex index;
    return index;
}

std::uint32_t pairAt(const std::uint8_t* data, std::size_t i) {
    return (static_cast<std::uint32_t>(data[i]) << 8) | data[i + 1];
}

// Calls onHit(i), in ascending order, for every even i from `from` on whose
// pair (data[i], data[i + 1]) passes the index's filter.
template <typename OnHit>
void forEachPairHitPortable(const MarkerIndex& index, const std::uint8_t* data, std::size_t size, std::size_t from,
                            OnHit&& onHit) {
    std::size_t i = from;
    // Four independent probes per step keep the loop from waiting on each one.
    for (; size >= 8 && i <= size - 8; i += 8) {
        const std::uint64_t any = index.mayHold(pairAt(data, i)) | index.mayHold(pairAt(data, i + 2)) |
                                  index.mayHold(pairAt(data, i + 4)) | index.mayHold(pairAt(data, i + 6));
        if (__builtin_expect(any == 0, 1)) continue;
        for (std::size_t w = i; w < i + 8; w += 2) {
            if (index.mayHold(pairAt(data, w)) != 0) onHit(w);
        }
    }
    for (; i + 1 < size; i += 2) {
        if (index.mayHold(pairAt(data, i)) != 0) onHit(i);
    }
}

#if HALVORN_VECTOR_PAIR_FILTER
// 0xFF in each byte of `v` that is in the set, 0 elsewhere.
[[gnu::target("avx2")]] inline __m256i inByteSet(__m256i v, __m256i low, __m256i high) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    // Bit h & 7 of the high nibble h, in the table for its half; none in the other.
    const __m256i lowHalf = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32,
                                             64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i highHalf = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0,
                                              0, 0, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i lo = _mm256_and_si256(v, nibble);
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    const __m256i bits =
        _mm256_or_si256(_mm256_and_si256(_mm256_shuffle_epi8(low, lo), _mm256_shuffle_epi8(lowHalf, hi)),
                        _mm256_and_si256(_mm256_shuffle_epi8(high, lo), _mm256_shuffle_epi8(highHalf, hi)));
    return _mm256_xor_si256(_mm256_cmpeq_epi8(bits, _mm256_setzero_si256()), _mm256_set1_epi8(-1));
}

[[gnu::target("avx2")]] inline __m256i tableOf(const std::array<std::uint8_t, 16>& table) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// forEachPairHitPortable, 32 bytes a step: the byte sets rule out nearly every
// pair at once, and the pairs left get the same exact probe.
template <typename OnHit>
[[gnu::target("avx2")]] void forEachPairHitVector(const MarkerIndex& index, const std::uint8_t* data, std::size_t size,
                                                  OnHit&& onHit) {
    const __m256i firstLow = tableOf(index.firstBytes.low);
    const __m256i firstHigh = tableOf(index.firstBytes.high);
    const __m256i secondLow = tableOf(index.secondBytes.low);
    const __m256i secondHigh = tableOf(index.secondBytes.high);
    const __m256i f0 = _mm256_set1_epi8(static_cast<char>(0xF0));
    std::size_t i = 0;
    // Byte i + 32 is the second byte of the step's last pair.
    for (; size >= 33 && i <= size - 33; i += 32) {
        const __m256i firsts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i seconds = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 1));
        const __m256i pass =
            _mm256_or_si256(_mm256_and_si256(inByteSet(firsts, firstLow, firstHigh),
                                             inByteSet(seconds, secondLow, secondHigh)),
                            _mm256_cmpeq_epi8(seconds, f0));
        // Pairs start at even offsets only.
        auto lanes = static_cast<std::uint32_t>(_mm256_movemask_epi8(pass)) & 0x55555555u;
        while (lanes != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(lanes));
            lanes &= lanes - 1;
            if (index.mayHold(pairAt(data, at)) != 0) onHit(at);
        }
    }
    forEachPairHitPortable(index, data, size, i, onHit);
}

bool hasVectorPairFilter() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#else
bool hasVectorPairFilter() {
    return false;
}
#endif

template <typename OnHit>
void forEachPairHit(const MarkerIndex& index, const std::uint8_t* data, std::size_t size, bool vector,
                    OnHit&& onHit) {
#if HALVORN_VECTOR_PAIR_FILTER
    if (vector) {
        forEachPairHitVector(index, data, size, onHit);
        return;
    }
#endif
    (void)vector;
    forEachPairHitPortable(index, data, size, 0, onHit);
}

struct FoundMarker {
    std::int64_t offset;
    std::size_t spec;  // index into the marker list, or kSysexSpec
};

std::uint32_t readBe32(ByteView b, std::size_t at) {
    return (static_cast<std::uint32_t>(b[at]) << 24) | (static_cast<std::uint32_t>(b[at + 1]) << 16) |
           (static_cast<std::uint32_t>(b[at + 2]) << 8) | static_cast<std::uint32_t>(b[at + 3]);
}

std::uint16_t readBe16(ByteView b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// Length of the complete Standard MIDI File starting at `at`, or 0 when the
// header or any declared track is missing or runs past the end.
std::size_t embeddedMidiLength(ByteView b, std::size_t at) {
    const std::size_t size = b.size();
    if (size - at < 14) return 0;
    if (readBe32(b, at + 4) != 6) return 0;
    const unsigned tracks = readBe16(b, at + 10);
    if (tracks == 0) return 0;
    std::size_t pos = at + 14;
    for (unsigned t = 0; t < tracks; ++t) {
        if (size - pos < 8) return 0;
        if (std::memcmp(b.data() + pos, "MTrk", 4) != 0) return 0;
        const std::uint64_t length = readBe32(b, pos + 4);
        if (length > size - pos - 8) return 0;
        pos += 8 + static_cast<std::size_t>(length);
    }
    return pos - at;
}

std::string containerTypeOf(std::string_view name) {
    auto suffix = [&](char letter) {
        const std::size_t n = name.size();
        if (n < 4 || name[n - 4] != '.') return false;
        const char l = name[n - 3];
        return (l == letter || l == letter + ('a' - 'A')) && name[n - 2] >= '0' && name[n - 2] <= '9' &&
               name[n - 1] >= '0' && name[n - 1] <= '9';
    };
    if (suffix('T')) return "all-data-t";
    if (suffix('J')) return "synth-all-j";
    if (suffix('K')) return "sequencer-all-k";
    if (suffix('M')) return "one-song-m";
    return "unknown";
}

bool isPrintable(std::uint8_t b) {
    return b >= 32 && b <= 126;
}

// The first kMaxPrintableStrings distinct runs of four or more printable
// characters, in file order. Runs are found and told apart without taking any
// memory, and the list is then taken at its final size: a disk holds hundreds
// of containers, and memory taken and given back for each costs more than the
// search itself.
TextList printableStrings(ByteView b) {
    struct Run {
        std::size_t start;
        std::size_t length;
    };
    std::array<Run, kMaxPrintableStrings> runs;
    std::size_t count = 0;
    std::size_t chars = 0;
    // Open addressing over the runs kept so far: 1 + a run's index, 0 for free.
    // Under half full at most, so a probe soon ends.
    constexpr std::size_t kSlots = 1024;
    static_assert(kSlots >= 2 * kMaxPrintableStrings && (kSlots & (kSlots - 1)) == 0);
    std::array<std::uint16_t, kSlots> slots{};
    const char* text = reinterpret_cast<const char*>(b.data());
    auto isNew = [&](std::string_view run) {
        for (std::size_t slot = std::hash<std::string_view>()(run) & (kSlots - 1);;
             slot = (slot + 1) & (kSlots - 1)) {
            if (slots[slot] == 0) {
                slots[slot] = static_cast<std::uint16_t>(count + 1);
                return true;
            }
            const Run& kept = runs[slots[slot] - 1];
            if (std::string_view(text + kept.start, kept.length) == run) return false;
        }
    };
    std::size_t i = 0;
    const std::size_t n = b.size();
    while (i < n && count < kMaxPrintableStrings) {
        while (i < n && !isPrintable(b[i])) ++i;
        const std::size_t start = i;
        while (i < n && isPrintable(b[i])) ++i;
        if (i - start >= 4 && isNew(std::string_view(text + start, i - start))) {
            runs[count++] = {start, i - start};
            chars += i - start;
        }
    }
    TextList list;
    list.reserve(count, chars);
    for (std::size_t r = 0; r < count; ++r) list.push_back(std::string_view(text + runs[r].start, runs[r].length));
    return list;
}

std::string headerAscii(ByteView header) {
    std::string text;
    text.reserve(header.size());
    for (std::uint8_t c : header) text.push_back(isPrintable(c) ? static_cast<char>(c) : '.');
    return text;
}

}  // namespace

namespace detail {

std::vector<std::size_t> markerPairHits(ByteView bytes, bool vector) {
    std::vector<std::size_t> hits;
    forEachPairHit(markerIndex(), bytes.data(), bytes.size(), vector && hasVectorPairFilter(),
                   [&](std::size_t at) { hits.push_back(at); });
    return hits;
}

}  // namespace detail

ContainerAnalysis analyzeAllDataContainer(std::string_view sourceFileName, ByteView bytes) {
    const MarkerIndex& index = markerIndex();
    const std::size_t size = bytes.size();
    const auto fileLength = static_cast<std::int64_t>(size);

    ContainerAnalysis analysis;
    analysis.sourceFileName = std::string(sourceFileName);
    analysis.containerType = containerTypeOf(sourceFileName);
    analysis.fileSize = fileLength;
    const ByteView header = bytes.first(std::min(size, kHeaderBytes));
    analysis.headerHex = formatHexBytes(header, kHeaderBytes);
    analysis.headerAscii = headerAscii(header);
    analysis.printableStrings = printableStrings(bytes);

    // 1. Markers, in offset order; at one offset the bucket order gives text order.
    std::vector<FoundMarker> found;
    const std::uint8_t* data = bytes.data();
    auto checkAt = [&](std::size_t at) {
        const auto key = static_cast<std::uint16_t>((data[at] << 8) | data[at + 1]);
        if (key == kSysexKey) {
            found.push_back({static_cast<std::int64_t>(at), kSysexSpec});
            return;
        }
        const std::uint8_t bucket = index.bucketOf[key];
        if (bucket == 0) return;
        for (std::size_t s : index.buckets[bucket - 1]) {
            const std::string& text = index.specs[s].text;
            if (size - at >= text.size() && std::memcmp(data + at, text.data(), text.size()) == 0) {
                found.push_back({static_cast<std::int64_t>(at), s});
            }
        }
    };
    // Offsets below `checked` have had their exact check; each is checked once,
    // in ascending order, so the list comes out sorted without a sort.
    std::size_t checked = 0;
    auto onWindowHit = [&](std::size_t i) {
        const std::size_t last = std::min(i + 1, size - 2);
        for (std::size_t at = std::max(checked, i == 0 ? 0 : i - 1); at <= last; ++at) checkAt(at);
        checked = last + 1;
    };
    forEachPairHit(index, data, size, hasVectorPairFilter(), onWindowHit);
    static const SharedText sysexMarker("F0 43");
    static const SharedText binary("binary");
    static const SharedText ascii("ascii");
    analysis.markers.reserve(found.size());
    for (const auto& m : found) {
        if (m.spec == kSysexSpec) {
            analysis.markers.push_back({sysexMarker, m.offset, binary});
        } else {
            analysis.markers.push_back({index.specs[m.spec].sharedText, m.offset, ascii});
        }
    }

    // 2. Embedded Standard MIDI Files.
    std::vector<std::pair<std::int64_t, std::size_t>> midiFiles;
    // 3. Yamaha SysEx frames: complete ones and starts without any later F7.
    std::vector<std::pair<std::int64_t, std::int64_t>> frames;
    std::vector<std::int64_t> truncated;
    std::size_t resumeAt = 0;
    // The first F7 at or after a position; positions only grow, so one cached
    // answer keeps the whole walk linear even with many unterminated starts.
    std::size_t f7From = 0;
    std::size_t f7At = 0;
    bool f7Known = false;
    auto firstF7From = [&](std::size_t from) -> std::size_t {
        if (f7Known && from >= f7From && (f7At == size || f7At >= from)) return f7At;
        const void* hit = from < size ? std::memchr(data + from, 0xF7, size - from) : nullptr;
        f7From = from;
        f7At = hit == nullptr ? size : static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
        f7Known = true;
        return f7At;
    };
    bool anySequence = false;
    for (const auto& m : found) {
        const auto at = static_cast<std::size_t>(m.offset);
        if (m.spec == kSysexSpec) {
            if (at < resumeAt) continue;
            const std::size_t f7 = firstF7From(at + 2);
            if (f7 == size) {
                truncated.push_back(m.offset);
                continue;
            }
            const std::size_t length = f7 - at + 1;
            if (length >= 4) frames.push_back({m.offset, static_cast<std::int64_t>(length)});
            resumeAt = f7 + 1;
            continue;
        }
        const MarkerSpec& spec = index.specs[m.spec];
        if (spec.family == Family::Sequence) anySequence = true;
        if (spec.text == "MThd") {
            if (const std::size_t length = embeddedMidiLength(bytes, at); length > 0) {
                midiFiles.push_back({m.offset, length});
            }
        }
    }

    // 4-6. Blocks.
    auto preview = [&](std::int64_t offset, std::int64_t length) {
        const auto from = static_cast<std::size_t>(offset);
        const std::size_t available = from < size ? size - from : 0;
        const std::size_t count = std::min<std::size_t>({static_cast<std::size_t>(length), 64, available});
        return HexPreview(bytes.subspan(std::min(from, size), count));
    };
    auto makeBlock = [&](const SharedText& type, std::int64_t offset, std::int64_t length, double confidence,
                         const SharedText& marker, const SharedText& status) {
        return ContainerBlock{type, offset, length, confidence, marker, preview(offset, length), status};
    };
    static const SharedText midiType("embedded-standard-midi");
    static const SharedText sysexType("yamaha-sysex");
    static const SharedText midiMarker("MThd");
    static const SharedText embeddedMidiStatus(kStatusEmbeddedMidi);
    static const SharedText sysexStatus(kStatusSysex);
    static const SharedText sequenceStatus(kStatusSequence);
    static const SharedText soundStatus(kStatusSound);
    auto markerBlockLength = [&](std::int64_t offset) {
        auto next = std::upper_bound(found.begin(), found.end(), offset + kMarkerBlockGap,
                                     [](std::int64_t value, const FoundMarker& m) { return value < m.offset; });
        const std::int64_t end = next == found.end() ? fileLength : next->offset;
        return std::clamp<std::int64_t>(end - offset, kMinMarkerBlock, kMaxMarkerBlock);
    };

    // Built in place, at its final size: a disk's blocks run to hundreds of
    // thousands, and every regrowth is fresh memory to copy into.
    std::vector<ContainerBlock>& blocks = analysis.blocks;
    std::size_t sequenceBlocks = 0;
    for (const auto& m : found) {
        if (m.spec != kSysexSpec && index.specs[m.spec].family == Family::Sequence) ++sequenceBlocks;
    }
    blocks.reserve(midiFiles.size() + frames.size() + sequenceBlocks + kMaxSoundBlocks);
    for (const auto& [offset, length] : midiFiles) {
        blocks.push_back(
            makeBlock(midiType, offset, static_cast<std::int64_t>(length), 0.95, midiMarker, embeddedMidiStatus));
    }
    for (const auto& [offset, length] : frames) {
        blocks.push_back(makeBlock(sysexType, offset, length, 0.85, sysexMarker, sysexStatus));
    }
    for (const auto& m : found) {
        if (m.spec == kSysexSpec || index.specs[m.spec].family != Family::Sequence) continue;
        const MarkerSpec& spec = index.specs[m.spec];
        blocks.push_back(makeBlock(spec.sharedBlockType, m.offset, markerBlockLength(m.offset), spec.confidence,
                                   spec.sharedText, sequenceStatus));
    }
    std::size_t soundBlocks = 0;
    for (const auto& m : found) {
        if (soundBlocks == kMaxSoundBlocks) break;
        if (m.spec == kSysexSpec || index.specs[m.spec].family != Family::Sound) continue;
        const MarkerSpec& spec = index.specs[m.spec];
        blocks.push_back(makeBlock(spec.sharedBlockType, m.offset, markerBlockLength(m.offset), spec.confidence,
                                   spec.sharedText, soundStatus));
        ++soundBlocks;
    }

    // 7. One block per type, offset and marker.
    struct KeyHash {
        std::size_t operator()(const std::tuple<std::string_view, std::int64_t, std::string_view>& k) const {
            const std::size_t h =
                std::hash<std::string_view>()(std::get<0>(k)) * 31 + std::hash<std::int64_t>()(std::get<1>(k));
            return h * 31 + std::hash<std::string_view>()(std::get<2>(k));
        }
    };
    std::unordered_set<std::tuple<std::string_view, std::int64_t, std::string_view>, KeyHash> keys;
    keys.reserve(blocks.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (!keys.emplace(blocks[i].type.str(), blocks[i].offset, blocks[i].marker.str()).second) continue;
        if (kept != i) blocks[kept] = std::move(blocks[i]);
        ++kept;
    }
    blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(kept), blocks.end());

    // 8. Warnings.
    for (std::int64_t offset : truncated) {
        analysis.warnings.push_back("Truncated Yamaha SysEx candidate at offset " + std::to_string(offset) + ".");
    }
    if (analysis.blocks.empty()) analysis.warnings.emplace_back(kNothingFound);
    if (!truncated.empty()) {
        analysis.warnings.push_back(std::to_string(truncated.size()) +
                                    " possible Yamaha SysEx starts had no matching F7 terminator.");
    }
    if (anySequence) analysis.warnings.emplace_back(kPatternWarning);

    // 9. Status.
    if (!midiFiles.empty()) {
        analysis.conversionStatus = "embedded MIDI found";
    } else if (anySequence) {
        analysis.conversionStatus = kStatusSequence;
    } else {
        analysis.conversionStatus = "no song/sequence data found";
    }
    return analysis;
}

}  // namespace halvorn

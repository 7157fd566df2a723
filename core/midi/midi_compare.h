#pragma once
// A note-by-note comparison of two MIDI files of one song: a reference (the
// instrument's own playback recorded to MIDI, or an old export) and a
// candidate (what Halvorn wrote). Notes are matched by channel, key and start
// time within a tolerance, after both files are brought to the reference's
// resolution; a consistent channel renumbering is detected and named; tempo
// maps and meters are compared too.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/midi/smf_reader.h"

namespace halvorn {

struct MidiComparison {
    std::int64_t referenceNotes = 0;
    std::int64_t candidateNotes = 0;
    std::int64_t agreeing = 0;
    std::int64_t missing = 0;  // in the reference, not in the candidate
    std::int64_t extra = 0;    // in the candidate, not in the reference
    bool tempoMapEqual = true;
    bool metersEqual = true;
    int referenceResolution = 0;
    int candidateResolution = 0;
    // Candidate channel -> reference channel (0-based), when the candidate's
    // notes sit on other channels than the reference's; empty when they agree.
    std::map<int, int> channelMap;
    std::vector<std::string> differences;  // the first ones, in time order
    [[nodiscard]] bool agrees() const {
        return missing == 0 && extra == 0 && tempoMapEqual && metersEqual && channelMap.empty();
    }
};

inline constexpr std::size_t kMaxListedDifferences = 10;

// `tolerance` is in the reference's ticks.
MidiComparison compareMidi(const SmfContent& reference, const SmfContent& candidate, std::int64_t tolerance);

// "notes: 2554/2560 agree, 6 missing, 0 extra; tempo map equal"
std::string comparisonSummary(const MidiComparison& comparison);

// The summary, then lines on meters, resolution and channels, then the first
// differences; lines joined by line feeds, with a final one.
std::string comparisonReport(const MidiComparison& comparison);

}  // namespace halvorn

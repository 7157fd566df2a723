#include "core/midi/midi_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>

namespace halvorn {

namespace {

struct Timed {
    std::int64_t tick;
    std::string text;
};

std::int64_t scaled(std::int64_t tick, int from, int to) {
    if (from == to || from <= 0) return tick;
    return (tick * to * 2 + from) / (2 * static_cast<std::int64_t>(from));
}

struct Note {
    int channel;
    int key;
    std::int64_t tick;
};

std::vector<Note> notesAt(const SmfContent& file, int resolution) {
    std::vector<Note> notes;
    notes.reserve(file.notes.size());
    for (const SmfNote& n : file.notes)
        notes.push_back({n.channel, n.key, scaled(n.tick, file.ticksPerQuarter, resolution)});
    return notes;
}

// Starts of each channel's notes by key, sorted.
using Lanes = std::map<std::pair<int, int>, std::vector<std::int64_t>>;

Lanes lanesOf(const std::vector<Note>& notes, const std::map<int, int>& renumber = {}) {
    Lanes lanes;
    for (const Note& n : notes) {
        const auto mapped = renumber.find(n.channel);
        lanes[{mapped == renumber.end() ? n.channel : mapped->second, n.key}].push_back(n.tick);
    }
    for (auto& [lane, ticks] : lanes) std::sort(ticks.begin(), ticks.end());
    return lanes;
}

// Greedy in time order: each reference start takes the first candidate start
// within the tolerance that is still free.
template <typename OnMissing, typename OnExtra>
std::int64_t matchLane(const std::vector<std::int64_t>& reference, const std::vector<std::int64_t>& candidate,
                       std::int64_t tolerance, OnMissing missing, OnExtra extra) {
    std::size_t i = 0;
    std::size_t j = 0;
    std::int64_t matched = 0;
    while (i < reference.size() && j < candidate.size()) {
        if (std::llabs(reference[i] - candidate[j]) <= tolerance) {
            ++matched;
            ++i;
            ++j;
        } else if (reference[i] < candidate[j]) {
            missing(reference[i++]);
        } else {
            extra(candidate[j++]);
        }
    }
    for (; i < reference.size(); ++i) missing(reference[i]);
    for (; j < candidate.size(); ++j) extra(candidate[j]);
    return matched;
}

std::int64_t countMatches(const Lanes& reference, const Lanes& candidate, std::int64_t tolerance) {
    std::int64_t matched = 0;
    for (const auto& [lane, ticks] : reference) {
        const auto other = candidate.find(lane);
        if (other != candidate.end())
            matched += matchLane(
                ticks, other->second, tolerance, [](auto) {}, [](auto) {});
    }
    return matched;
}

// Which reference channel each candidate channel's notes belong to: the
// pairing that matches most notes, taken only when it matches more than the
// channels as written.
std::map<int, int> channelRenumbering(const std::vector<Note>& reference, const std::vector<Note>& candidate,
                                      std::int64_t tolerance) {
    std::set<int> refChannels;
    std::set<int> candChannels;
    for (const Note& n : reference) refChannels.insert(n.channel);
    for (const Note& n : candidate) candChannels.insert(n.channel);
    std::vector<std::tuple<std::int64_t, int, int>> scores;  // matches, candidate channel, reference channel
    std::map<int, std::vector<Note>> refBy;
    std::map<int, std::vector<Note>> candBy;
    for (const Note& n : reference) refBy[n.channel].push_back({0, n.key, n.tick});
    for (const Note& n : candidate) candBy[n.channel].push_back({0, n.key, n.tick});
    for (const int c : candChannels) {
        const Lanes cand = lanesOf(candBy[c]);
        for (const int r : refChannels) {
            const std::int64_t matches = countMatches(lanesOf(refBy[r]), cand, tolerance);
            if (matches > 0) scores.emplace_back(matches, c, r);
        }
    }
    std::sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) {
        if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) > std::get<0>(b);
        // On a tie the channel as written wins.
        return (std::get<1>(a) == std::get<2>(a)) > (std::get<1>(b) == std::get<2>(b));
    });
    std::map<int, int> map;
    std::set<int> taken;
    for (const auto& [matches, c, r] : scores) {
        if (map.count(c) != 0 || taken.count(r) != 0) continue;
        map[c] = r;
        taken.insert(r);
    }
    const Lanes refLanes = lanesOf(reference);
    if (countMatches(refLanes, lanesOf(candidate, map), tolerance) <=
        countMatches(refLanes, lanesOf(candidate), tolerance)) {
        return {};
    }
    std::erase_if(map, [](const auto& entry) { return entry.first == entry.second; });
    return map;
}

// The tempo map as it sounds: MIDI's 120 BPM until the first change, and no
// change that repeats the tempo already in force.
std::vector<std::pair<std::int64_t, std::int64_t>> tempoMap(const SmfContent& file, int resolution) {
    std::vector<std::pair<std::int64_t, std::int64_t>> map{{0, 500'000}};
    for (const SmfTempo& t : file.tempos) {
        const std::int64_t tick = scaled(t.tick, file.ticksPerQuarter, resolution);
        if (tick == 0 && map.size() == 1) {
            map[0].second = t.microsPerQuarter;
        } else if (t.microsPerQuarter != map.back().second) {
            map.emplace_back(tick, t.microsPerQuarter);
        }
    }
    return map;
}

std::vector<std::tuple<std::int64_t, int, int>> meterMap(const SmfContent& file, int resolution) {
    std::vector<std::tuple<std::int64_t, int, int>> map{{0, 4, 4}};
    for (const SmfMeter& m : file.meters) {
        const std::int64_t tick = scaled(m.tick, file.ticksPerQuarter, resolution);
        if (tick == 0 && map.size() == 1) {
            map[0] = {0, m.numerator, m.denominator};
        } else if (std::make_pair(m.numerator, m.denominator) !=
                   std::make_pair(std::get<1>(map.back()), std::get<2>(map.back()))) {
            map.emplace_back(tick, m.numerator, m.denominator);
        }
    }
    return map;
}

std::string bpmText(std::int64_t micros) {
    const double bpm = 60'000'000.0 / static_cast<double>(std::max<std::int64_t>(micros, 1));
    std::string text = std::to_string(std::lround(bpm * 100) / 100.0);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text + " BPM";
}

}  // namespace

MidiComparison compareMidi(const SmfContent& reference, const SmfContent& candidate, std::int64_t tolerance) {
    MidiComparison out;
    const int resolution = reference.ticksPerQuarter;
    out.referenceResolution = reference.ticksPerQuarter;
    out.candidateResolution = candidate.ticksPerQuarter;
    const std::vector<Note> refNotes = notesAt(reference, resolution);
    const std::vector<Note> candNotes = notesAt(candidate, resolution);
    out.referenceNotes = static_cast<std::int64_t>(refNotes.size());
    out.candidateNotes = static_cast<std::int64_t>(candNotes.size());
    out.channelMap = channelRenumbering(refNotes, candNotes, tolerance);

    std::vector<Timed> differences;
    const Lanes refLanes = lanesOf(refNotes);
    Lanes candLanes = lanesOf(candNotes, out.channelMap);
    std::set<std::pair<int, int>> lanes;
    for (const auto& [lane, ticks] : refLanes) lanes.insert(lane);
    for (const auto& [lane, ticks] : candLanes) lanes.insert(lane);
    static const std::vector<std::int64_t> kNone;
    for (const auto& lane : lanes) {
        const auto r = refLanes.find(lane);
        const auto c = candLanes.find(lane);
        const std::string where = "channel " + std::to_string(lane.first + 1) + " key " + std::to_string(lane.second);
        out.agreeing += matchLane(
            r == refLanes.end() ? kNone : r->second, c == candLanes.end() ? kNone : c->second, tolerance,
            [&](std::int64_t tick) {
                ++out.missing;
                differences.push_back({tick, "missing: " + where + " at tick " + std::to_string(tick)});
            },
            [&](std::int64_t tick) {
                ++out.extra;
                differences.push_back({tick, "extra: " + where + " at tick " + std::to_string(tick)});
            });
    }

    const auto refTempo = tempoMap(reference, resolution);
    const auto candTempo = tempoMap(candidate, resolution);
    for (std::size_t i = 0; i < std::max(refTempo.size(), candTempo.size()); ++i) {
        if (i >= refTempo.size() || i >= candTempo.size()) {
            const bool inReference = i < refTempo.size();
            const auto& [tick, micros] = inReference ? refTempo[i] : candTempo[i];
            differences.push_back({tick, std::string("tempo: ") +
                                             (inReference ? "only the reference" : "only the candidate") +
                                             " changes to " + bpmText(micros) + " at tick " + std::to_string(tick)});
            out.tempoMapEqual = false;
            continue;
        }
        const bool sameTime = std::llabs(refTempo[i].first - candTempo[i].first) <= tolerance;
        if (!sameTime || std::llabs(refTempo[i].second - candTempo[i].second) > 1) {
            out.tempoMapEqual = false;
            differences.push_back({refTempo[i].first, "tempo: reference " + bpmText(refTempo[i].second) + " at tick " +
                                                          std::to_string(refTempo[i].first) + ", candidate " +
                                                          bpmText(candTempo[i].second) + " at tick " +
                                                          std::to_string(candTempo[i].first)});
        }
    }
    const auto refMeters = meterMap(reference, resolution);
    const auto candMeters = meterMap(candidate, resolution);
    auto meterText = [](const std::tuple<std::int64_t, int, int>& m) {
        return std::to_string(std::get<1>(m)) + "/" + std::to_string(std::get<2>(m)) + " at tick " +
               std::to_string(std::get<0>(m));
    };
    for (std::size_t i = 0; i < std::max(refMeters.size(), candMeters.size()); ++i) {
        const bool both = i < refMeters.size() && i < candMeters.size();
        if (both && std::llabs(std::get<0>(refMeters[i]) - std::get<0>(candMeters[i])) <= tolerance &&
            std::get<1>(refMeters[i]) == std::get<1>(candMeters[i]) &&
            std::get<2>(refMeters[i]) == std::get<2>(candMeters[i])) {
            continue;
        }
        out.metersEqual = false;
        const std::string ref = i < refMeters.size() ? meterText(refMeters[i]) : "none";
        const std::string cand = i < candMeters.size() ? meterText(candMeters[i]) : "none";
        differences.push_back({i < refMeters.size() ? std::get<0>(refMeters[i]) : std::get<0>(candMeters[i]),
                               "meter: reference " + ref + ", candidate " + cand});
    }
    std::stable_sort(differences.begin(), differences.end(),
                     [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
    for (std::size_t i = 0; i < differences.size() && i < kMaxListedDifferences; ++i)
        out.differences.push_back(differences[i].text);
    return out;
}

std::string comparisonSummary(const MidiComparison& c) {
    return "notes: " + std::to_string(c.agreeing) + "/" + std::to_string(c.referenceNotes) + " agree, " +
           std::to_string(c.missing) + " missing, " + std::to_string(c.extra) + " extra; tempo map " +
           (c.tempoMapEqual ? "equal" : "differs");
}

std::string comparisonReport(const MidiComparison& c) {
    std::string text = comparisonSummary(c) + "\n";
    text += std::string("meters: ") + (c.metersEqual ? "equal" : "differ") + "\n";
    if (c.referenceResolution != c.candidateResolution) {
        text += "resolution: reference " + std::to_string(c.referenceResolution) + " ticks per quarter, candidate " +
                std::to_string(c.candidateResolution) + "; candidate times scaled to the reference's\n";
    }
    if (!c.channelMap.empty()) {
        std::string pairs;
        for (const auto& [from, to] : c.channelMap) {
            pairs += (pairs.empty() ? "" : ", ") + std::string("candidate ") + std::to_string(from + 1) +
                     " = reference " + std::to_string(to + 1);
        }
        text += "channels: " + pairs + " (notes matched after renumbering)\n";
    }
    if (!c.differences.empty()) {
        text += "first differences:\n";
        for (const auto& d : c.differences) text += "  " + d + "\n";
    }
    return text;
}

}  // namespace halvorn

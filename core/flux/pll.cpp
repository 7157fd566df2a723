#include "core/flux/pll.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace halvorn {

namespace {

// How far the clock's period follows the error of one transition, and how
// much of the phase error it keeps: slow enough to ride over jitter, quick
// enough for a drive whose speed wanders by a few percent.
constexpr double kPeriodGain = 0.05;
constexpr double kPhaseKept = 0.35;
constexpr double kPeriodRange = 0.12;
// A run of zero cells longer than this is no MFM (at most 3 in a row); the
// clock stops chasing it, which keeps an unformatted stretch from dragging it off.
constexpr long kLongestRun = 16;
// A stretch without transitions gives at most this many cells: it holds no
// data, and a garbage interval of four billion ticks must not become gigabytes.
constexpr double kMostCellsPerInterval = 256;

// kPeriodGain / count, with 16 fraction bits: how far one transition moves the period.
constexpr std::array<std::int64_t, kLongestRun + 1> kPeriodStep = [] {
    std::array<std::int64_t, kLongestRun + 1> table{};
    for (std::size_t i = 1; i < table.size(); ++i) {
        table[i] = static_cast<std::int64_t>(kPeriodGain / static_cast<double>(i) * 65536.0);
    }
    return table;
}();

}  // namespace

double estimateCellNanoseconds(const FluxTrack& track) {
    if (track.intervals.empty() || track.tickNanoseconds <= 0) return 0;
    constexpr std::array<double, 3> kCandidates = {2000.0, 1000.0 * 5 / 3, 1000.0};
    const std::size_t sample = std::min<std::size_t>(track.intervals.size(), 4000);
    double best = kCandidates[0];
    std::size_t bestHits = 0;
    for (double cell : kCandidates) {
        std::size_t hits = 0;
        for (std::size_t i = 0; i < sample; ++i) {
            const double cells = track.intervals[i] * track.tickNanoseconds / cell;
            const double nearest = std::round(cells);
            if (nearest >= 2 && nearest <= 4 && std::abs(cells - nearest) < 0.25) ++hits;
        }
        if (hits > bestHits) {
            bestHits = hits;
            best = cell;
        }
    }
    // The drive's own speed: the mean width of the intervals that fit the chosen rate.
    double sum = 0;
    std::size_t cellsCounted = 0;
    for (std::size_t i = 0; i < sample; ++i) {
        const double ns = track.intervals[i] * track.tickNanoseconds;
        const double nearest = std::round(ns / best);
        if (nearest >= 2 && nearest <= 4 && std::abs(ns / best - nearest) < 0.25) {
            sum += ns;
            cellsCounted += static_cast<std::size_t>(nearest);
        }
    }
    return cellsCounted > 0 ? sum / static_cast<double>(cellsCounted) : best;
}

CellTrack fluxToCells(const FluxTrack& track, double cellNanoseconds) {
    CellTrack cells;
    cells.cylinder = track.cylinder;
    cells.head = track.head;
    cells.cellNanoseconds = cellNanoseconds;
    if (!(cellNanoseconds > 0) || !(track.tickNanoseconds > 0)) return cells;
    // Fixed point, 16 fraction bits: the clock's loop is one long chain of
    // dependent steps per transition, and integer steps are the short ones.
    const double nominalTicks = cellNanoseconds / track.tickNanoseconds;
    if (!(nominalTicks >= 1.0 / 256) || nominalTicks > 1e6) return cells;
    constexpr int kShift = 16;
    const auto nominal = static_cast<std::int64_t>(nominalTicks * (1 << kShift));
    const auto lowest = static_cast<std::int64_t>(static_cast<double>(nominal) * (1 - kPeriodRange));
    const auto highest = static_cast<std::int64_t>(static_cast<double>(nominal) * (1 + kPeriodRange));
    const auto phaseKept = static_cast<std::int64_t>(kPhaseKept * (1 << kShift));
    const auto most = static_cast<std::int64_t>(kMostCellsPerInterval);
    std::int64_t period = nominal;
    std::int64_t phase = 0;  // since the middle of the last cell that held a transition
    std::size_t nextStart = 0;
    // Cells gather in a word, first cell highest, and leave it a byte at a
    // time into room made ahead: at most 256 cells (33 bytes) per transition.
    std::uint64_t word = 0;
    int pending = 0;
    std::size_t used = 0;
    cells.bits.resize(static_cast<std::size_t>(static_cast<double>(track.intervals.size()) * 3.5 / 8) + 64);
    const auto flush = [&] {
        while (pending >= 8) {
            pending -= 8;
            cells.bits[used++] = static_cast<std::uint8_t>(word >> pending);
        }
    };
    for (std::size_t i = 0; i < track.intervals.size(); ++i) {
        while (nextStart < track.revolutionStarts.size() && track.revolutionStarts[nextStart] <= i) {
            cells.revolutionStarts.push_back(cells.cellCount);
            ++nextStart;
        }
        phase += static_cast<std::int64_t>(track.intervals[i]) << kShift;
        // The nearest whole number of cells. MFM gives 2 to 4: those are
        // counted without a branch, anything longer by stepping on.
        const std::int64_t half = period >> 1;
        std::int64_t count = 1 + (phase >= period + half) + (phase >= 2 * period + half) + (phase >= 3 * period + half);
        if (phase >= 4 * period + half) {
            count = 4;
            for (std::int64_t edge = 4 * period + half; phase >= edge && count < most; edge += period) ++count;
        }
        if (cells.bits.size() - used < 40) cells.bits.resize(cells.bits.size() * 3 / 2 + 64);
        if (count <= 32) {
            word = (word << count) | 1;
            pending += static_cast<int>(count);
        } else {
            for (std::int64_t zeros = count - 1; zeros > 0;) {
                const int step = static_cast<int>(std::min<std::int64_t>(zeros, 32));
                word <<= step;
                pending += step;
                zeros -= step;
                flush();
            }
            word = (word << 1) | 1;
            ++pending;
        }
        flush();
        cells.cellCount += static_cast<std::size_t>(count);
        const std::int64_t error = phase - count * period;
        if (count <= kLongestRun) {
            period = std::clamp(period + ((error * kPeriodStep[static_cast<std::size_t>(count)]) >> kShift), lowest,
                                highest);
            phase = (error * phaseKept) >> kShift;
        } else {
            phase = 0;
        }
    }
    while (nextStart < track.revolutionStarts.size()) {
        cells.revolutionStarts.push_back(cells.cellCount);
        ++nextStart;
    }
    if (pending > 0) cells.bits[used++] = static_cast<std::uint8_t>(word << (8 - pending));
    cells.bits.resize(used);
    return cells;
}

}  // namespace halvorn

#include "core/flux/pll.h"

#include <algorithm>
#include <array>
#include <cmath>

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

}  // namespace

double estimateCellNanoseconds(const FluxTrack& track) {
    if (track.intervals.empty() || track.tickNanoseconds <= 0) return 0;
    constexpr std::array<double, 3> kCandidates = {2000.0, 1000.0 * 5 / 3, 1000.0};
    const std::size_t sample = std::min<std::size_t>(track.intervals.size(), 20000);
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
    if (cellNanoseconds <= 0 || track.tickNanoseconds <= 0) return cells;
    const double nominal = cellNanoseconds / track.tickNanoseconds;  // in ticks
    double period = nominal;
    double phase = 0;  // ticks since the middle of the last cell that held a transition
    std::size_t nextStart = 0;
    cells.bits.reserve(static_cast<std::size_t>(static_cast<double>(track.intervals.size()) * 3.2 / 8) + 16);
    std::uint8_t current = 0;
    int filled = 0;
    const auto push = [&](bool one) {
        current = static_cast<std::uint8_t>((current << 1) | (one ? 1 : 0));
        if (++filled == 8) {
            cells.bits.push_back(current);
            current = 0;
            filled = 0;
        }
        ++cells.cellCount;
    };
    for (std::size_t i = 0; i < track.intervals.size(); ++i) {
        while (nextStart < track.revolutionStarts.size() && track.revolutionStarts[nextStart] <= i) {
            cells.revolutionStarts.push_back(cells.cellCount);
            ++nextStart;
        }
        phase += track.intervals[i];
        const long count = std::lround(std::clamp(phase / period, 1.0, kMostCellsPerInterval));
        for (long z = 1; z < count; ++z) push(false);
        push(true);
        const double error = phase - static_cast<double>(count) * period;
        if (count <= kLongestRun) {
            period += kPeriodGain * error / static_cast<double>(count);
            period = std::clamp(period, nominal * (1 - kPeriodRange), nominal * (1 + kPeriodRange));
            phase = error * kPhaseKept;
        } else {
            phase = 0;
        }
    }
    while (nextStart < track.revolutionStarts.size()) {
        cells.revolutionStarts.push_back(cells.cellCount);
        ++nextStart;
    }
    if (filled > 0) cells.bits.push_back(static_cast<std::uint8_t>(current << (8 - filled)));
    return cells;
}

}  // namespace halvorn

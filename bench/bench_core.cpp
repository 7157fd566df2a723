// Throughput of the per-file work of a source load: container analysis, type
// detection and hashing.

#include <benchmark/benchmark.h>

#include "bench/corpus_data.h"
#include "core/analysis/container_analysis.h"
#include "core/common/sha256.h"
#include "core/intake/detection.h"
#include "core/intake/file_scan.h"
#include "core/package/report_format.h"
#include "core/package/report_model.h"

namespace {

using halvorn::Bytes;
using halvorn::bench::ContentMaker;

// Built on the first call and then shared, so the 67,108,864 bytes are generated once per process.
// The fixed seed keeps the input the same from run to run.
const Bytes& allData64MiB() {
    static const Bytes data = ContentMaker(77).allData(64u << 20);
    return data;
}

// Unlike the All Data content, these bytes keep their top bit, so F0 turns up by chance about once
// in 256 bytes, roughly 262,144 times here.
const Bytes& noise64MiB() {
    static const Bytes data = [] {
        Bytes out;
        ContentMaker(78).noise(out, 64u << 20);
        return out;
    }();
    return data;
}

void BM_AnalyzeAllDataContainer(benchmark::State& state) {
    const Bytes& data = allData64MiB();
    // Declared outside the loop so the count from the last iteration can be reported as a counter
    // next to the throughput.
    std::size_t blocks = 0;
    for (auto _ : state) {
        auto analysis = halvorn::analyzeAllDataContainer("BENCH.T01", data);
        blocks = analysis.blocks.size();
        benchmark::DoNotOptimize(analysis);
    }
    // The total covers all iterations: 10 passes over 64 MiB count as 671,088,640 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["blocks"] = static_cast<double>(blocks);
}
BENCHMARK(BM_AnalyzeAllDataContainer)->Unit(benchmark::kMillisecond);

void BM_AnalyzeNoise(benchmark::State& state) {
    const Bytes& data = noise64MiB();
    for (auto _ : state) benchmark::DoNotOptimize(halvorn::analyzeAllDataContainer("NOISE.T01", data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_AnalyzeNoise)->Unit(benchmark::kMillisecond);

// Detection reads the whole content only when it starts with F0 (looking for an
// F7); a large SysEx bank with its F7 at the end is the expensive case.
void BM_DetectFileType(benchmark::State& state) {
    // The size must be at least 2 so that the F0 and F7 occupy different bytes. The 0x11 filler
    // holds no earlier F7 that could end the search early.
    const auto size = static_cast<std::size_t>(state.range(0));
    Bytes sysex(size, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    const Bytes smf = halvorn::bytesOf("MThd\x00\x00\x00\x06");
    for (auto _ : state) {
        benchmark::DoNotOptimize(halvorn::detectFileType("BANK.SYX", sysex));
        benchmark::DoNotOptimize(halvorn::detectFileType("SONG.MID", smf));
        benchmark::DoNotOptimize(halvorn::detectFileType("SONG.k07", smf));
    }
    // Only the SysEx bank is counted; the two short SMF calls add to the measured time but not to
    // the bytes, which matters most at the smallest size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
// The sizes are 4 KiB, 1 MiB and 64 MiB, so a cost that grows with the bank's length shows up
// between them.
BENCHMARK(BM_DetectFileType)->Arg(4096)->Arg(1 << 20)->Arg(64 << 20);

void BM_Sha256Hex(benchmark::State& state) {
    const Bytes& data = noise64MiB();
    for (auto _ : state) benchmark::DoNotOptimize(halvorn::sha256Hex(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Sha256Hex)->Unit(benchmark::kMillisecond);

// The JSON report of a disk whose All Data files are dense with blocks: the
// longest piece of work in closing a back-up package.
const halvorn::DiskReport& denseReport() {
    // The scan and the report are made once, on first use, and both writers then format the same
    // object.
    static const halvorn::DiskReport report = [] {
        const Bytes& data = allData64MiB();
        std::vector<halvorn::ScannedFile> files;
        constexpr std::size_t kSlice = 1 << 20;
        // Cuts the 64 MiB into 64 files of 1 MiB, SONG0.T01 to SONG63.T01; the condition would
        // leave out a shorter tail. The cuts ignore content, so only the first slice begins with
        // the container header and a frame may be split between two files.
        for (std::size_t at = 0; at + kSlice <= data.size(); at += kSlice) {
            const std::string name = "SONG" + std::to_string(at / kSlice) + ".T01";
            files.push_back(halvorn::scanFileContent({name, "Disk/" + name, static_cast<std::int64_t>(kSlice), 0},
                                                     halvorn::ByteView(data).subspan(at, kSlice)));
        }
        return halvorn::mainWindowReport(std::nullopt, std::move(files), std::nullopt);
    }();
    return report;
}

template <void (*Write)(const halvorn::DiskReport&, const std::function<void(std::string_view)>&)>
void BM_Report(benchmark::State& state) {
    // Fetched before the timed loop, so building the report is not part of the measurement.
    const halvorn::DiskReport& report = denseReport();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Reset on each pass so that it ends as the length of one report, which is then multiplied
        // by the iterations. The pieces are only measured, never stored, which keeps the cost of
        // collecting the output out of the result.
        bytes = 0;
        Write(report, [&](std::string_view piece) { bytes += piece.size(); });
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Report<halvorn::writeReportJson>)->Name("BM_ReportJson")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report<halvorn::writeReportText>)->Name("BM_ReportText")->Unit(benchmark::kMillisecond);

}  // namespace

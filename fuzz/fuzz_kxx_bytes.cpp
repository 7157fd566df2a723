// Fuzzes the Kxx decode of the MIDI export on arbitrary files (fuzz_kxx_export
// covers the other end: one pattern repeated over a whole disk). The export
// keeps only the best attempt's events as it goes; what it chooses and writes
// must be exactly what the plain plan and choice over every attempt give, and
// its MIDI file must read back with every decoded note.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/midi/kxx_analysis.h"
#include "core/midi/kxx_decoder.h"
#include "core/midi/kxx_export.h"
#include "core/midi/smf_writer.h"
#include "fuzz/fuzz_smf_strict.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    const halvorn::ByteView bytes(data, size);
    const halvorn::KxxDecodeResult result = halvorn::decodeKxxForExport(bytes, "FUZZ.K01");
    const std::string& status = result.status;
    if (status != "success" && status != "low_confidence" && status != "failed") __builtin_trap();
    if ((status == "success") != result.midiBytes.has_value()) __builtin_trap();
    if (result.debugText.empty() || !result.debugJson.is_object() || result.debugJson.at("status") != status)
        __builtin_trap();

    std::vector<halvorn::CandidateChunk> chunks = halvorn::findKxxCandidateChunks(bytes);
    if (chunks.size() > halvorn::kDecodedCandidateChunks) chunks.resize(halvorn::kDecodedCandidateChunks);
    const auto attempts = halvorn::runDecodeAttempts("FUZZ.K01", chunks);
    const auto choice = halvorn::chooseAttempt(attempts);
    if (size < 16 || !choice) {
        if (status != "failed" || result.decision || result.notesDecoded) __builtin_trap();
        return 0;
    }
    const halvorn::DecodeAttempt& chosen = choice->attempt;
    if (result.decision != choice->decision || result.chunkId != chosen.chunkId || result.parserMode != chosen.mode ||
        result.notesDecoded != chosen.notesDecoded || result.unknownEvents != chosen.unknownEventCount ||
        result.confidence != chosen.confidence)
        __builtin_trap();
    if (choice->decision != "exported") {
        if (status != (choice->decision == "skipped_low_score" ? "low_confidence" : "failed")) __builtin_trap();
        return 0;
    }
    halvorn::AttemptMidi midi;
    try {
        midi = halvorn::buildAttemptMidi(chosen);
    } catch (const std::invalid_argument&) {
        // Times the writer cannot represent: the export stops this file with "failed".
        if (status != "failed" || result.midiBytes) __builtin_trap();
        return 0;
    }
    if (!halvorn::checkStandardMidiFile(midi.bytes).valid) {
        if (status != "failed" || !result.failureReason) __builtin_trap();
        return 0;
    }
    if (status != "success" || *result.midiBytes != midi.bytes || result.midiFormat != midi.format) __builtin_trap();
    const auto read = halvorn::fuzz::readStrictMidi(*result.midiBytes);
    if (!read || read->notes.size() != static_cast<std::size_t>(2 * chosen.notesDecoded)) __builtin_trap();
    return 0;
}

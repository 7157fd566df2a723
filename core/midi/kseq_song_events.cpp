/*
 * Walks a block's track data from its first byte to the end-of-sequence mark and files what it
 * finds in the sink of the open track or pattern. walkTrackData handles the structural bytes
 * itself, gets the size of other events from eventLength, and passes an event to applyEvent only
 * once it is known to fit in the file. Time moves only on delta events, so notes with no delta
 * between them start together. Odd bytes are recorded and passed over, while absurd totals or a
 * missing end mark stop the block through fail, which does not return.
 */
#include "core/midi/kseq_song_block.h"

#include <algorithm>

namespace halvorn::kseq_block {

// The length includes the event byte itself. 0 means unknown; the structural bytes F0, F1, F2, F5
// and F8 also give 0, so walkTrackData must deal with them before it asks.
std::size_t BlockDecoder::eventLength(std::uint8_t b) {
    if (b >= 0x80 && b <= 0x9F) return 1;
    if (b >= 0xA0 && b <= 0xBF) return 2;
    if (b >= 0xC0 && b <= 0xCF) return 3;
    if (b >= 0xD0 && b <= 0xDF) return 4;
    switch (b) {
        case 0xF3:
        case 0xFA:
        case 0xFB:
        case 0xFE:
            return 3;
        case 0xFC:
        case 0xFD:
            return 2;
        default:
            return 0;
    }
}

// Does not check the offset: the caller must know that the whole event lies inside the file. A
// byte such as 0x85 is used as 5 and also listed as unplaced, so that list can hold bytes that did
// shape the song.
int BlockDecoder::data(std::size_t offset) {
    const std::uint8_t b = file_[offset];
    if (b & 0x80) unplaced(offset, b, "Data byte with bit 7 set; its low 7 bits were used.");
    return b & 0x7F;
}

// A delta event adds at most 31 * 128 + 127 = 4095 ticks, so the sum is checked long before it
// could overflow. Landing exactly on the limit is allowed.
void BlockDecoder::advance(EventSink& sink, std::int64_t ticks, std::size_t offset) {
    sink.tick += ticks;
    if (sink.tick > kMaxSongTicks) {
        fail("A track runs past " + std::to_string(kMaxSongTicks) + " ticks (999 measures of 32/2) at offset " +
             hexOffset(offset) + ": the tick total is absurd.");
    }
    sink.lastTick = std::max(sink.lastTick, sink.tick);
}

// One count for the whole block, tracks and patterns together, taken before patterns are unfolded.
void BlockDecoder::countEvent() {
    if (++linearEvents_ > kMaxSongEvents)
        fail("The song holds more than " + std::to_string(kMaxSongEvents) + " events.");
}

void BlockDecoder::applyEvent(EventSink& sink, std::size_t pos) {
    const std::uint8_t b = file_[pos];
    if (b >= 0x80 && b <= 0x9F) {
        advance(sink, b & 0x1F, pos);
    } else if (b >= 0xA0 && b <= 0xBF) {
        // The first byte holds the upper five bits: A1 05 is 1 * 128 + 5 = 133 ticks.
        advance(sink, (b & 0x1F) * 128 + data(pos + 1), pos);
    } else if (b >= 0xC0 && b <= 0xDF) {
        // Note durations count in 1/24 quarter notes, four of our ticks.
        const bool shortNote = b < 0xD0;
        // C6 lasts 6 units, or 24 ticks; D1 20 lasts 128 + 32 = 160 units, or 640 ticks. C0 gives
        // a note of no length, which is kept.
        const std::int64_t units = shortNote ? (b & 0x0F) : (b & 0x0F) * 128 + data(pos + 1);
        const std::size_t keyAt = shortNote ? pos + 1 : pos + 2;
        const int key = data(keyAt);
        const int velocity = data(keyAt + 1);
        const std::int64_t duration = units * 4;
        if (sink.tick > kMaxSongTicks - duration) {
            fail("A note at offset " + hexOffset(pos) + " ends past " + std::to_string(kMaxSongTicks) +
                 " ticks: the tick total is absurd.");
        }
        countEvent();
        sink.notes.push_back({sink.tick, duration, key, velocity});
        // A note may ring on past the last delta, so its end counts towards the length without
        // moving the current tick.
        sink.lastTick = std::max(sink.lastTick, sink.tick + duration);
    } else if (b == 0xF3) {
        // Upper seven bits first, the reverse of pitch bend: F3 07 68 is 7 * 128 + 104 = 1000. A
        // statement of its own fixes the order in which bad data bytes are reported.
        const int msb = data(pos + 1);
        sink.tempos.push_back({sink.tick, (msb << 7) | data(pos + 2), pos});
    } else {
        // Takes whatever eventLength knows and no branch above claimed. The switch treats anything
        // but FA to FD as pitch bend, so a new event needs a case here as well as a length.
        countEvent();
        KseqChannelEvent event;
        event.tick = sink.tick;
        switch (b) {
            case 0xFA:
                event.kind = "polyPressure";
                event.data1 = data(pos + 1);
                event.data2 = data(pos + 2);
                break;
            case 0xFB:
                event.kind = "control";
                event.data1 = data(pos + 1);
                event.data2 = data(pos + 2);
                break;
            case 0xFC:
                event.kind = "program";
                event.data1 = data(pos + 1);
                break;
            case 0xFD:
                event.kind = "channelPressure";
                event.data1 = data(pos + 1);
                break;
            default: {  // FE: least significant seven bits first
                const int lsb = data(pos + 1);
                event.kind = "pitchBend";
                // FE 00 40 gives 64 * 128 + 0 = 8192, the centre.
                event.data1 = (data(pos + 2) << 7) | lsb;
            }
        }
        sink.events.push_back(event);
    }
}

void BlockDecoder::walkTrackData() {
    const std::size_t end = file_.size();
    std::size_t pos = block_ + kTrackDataAt;
    EventSink* current = nullptr;
    PatternSegment* segment = nullptr;
    bool ended = false;
    while (pos < end) {
        const std::uint8_t b = file_[pos];
        const std::size_t remaining = end - pos;
        // Tested only where an event begins, since data bytes are jumped over with their event; an
        // F1 among them does not end the song.
        if (b == 0xF1) {
            ended = true;
            consumedEnd_ = pos + 1;
            break;
        }
        if (b == 0xF0) {
            if (remaining < 2) break;
            const std::uint8_t number = file_[pos + 1];
            // Both pointers are cleared before the push_back below, which may move the segments
            // and leave old pointers dangling.
            segment = nullptr;
            current = nullptr;
            if (number == kPatternMarker) {
                if (!firstPattern_) firstPattern_ = pos;
                // Offsets count from the first pattern start in the block, so the first segment
                // starts at 0.
                segments_.push_back({pos - *firstPattern_, std::nullopt, pos, {}, false});
                segment = &segments_.back();
                current = &segment->sink;
            } else if (number < kLinearTracks) {
                current = &linear_[number];
                if (current->started) {
                    warn("Track " + std::to_string(number + 1) + " starts a second time at offset " + hexOffset(pos) +
                         "; its time starts again from the beginning of the song.");
                }
                current->started = true;
                // What the track already holds stays, so after a second start its notes need not
                // be in tick order.
                current->tick = 0;
            } else {
                unplaced(pos, b,
                         "Track start with number " + std::to_string(number + 1) +
                             " outside 1-15; its events are not placed.");
            }
            pos += 2;
            continue;
        }
        if (b == 0xF2) {
            // Only patterns record their end; one without an F2 keeps it empty. Events after the
            // mark belong to no track until the next F0.
            if (segment != nullptr) segment->end = pos - *firstPattern_;
            segment = nullptr;
            current = nullptr;
            pos += 1;
            continue;
        }
        if (b == 0xF8) {  // no operation
            pos += 1;
            continue;
        }
        if (b == 0xF5) {
            if (current != nullptr) {
                current->measureMarks.push_back(current->tick);
            } else {
                unplaced(pos, b, "Measure mark outside any track.");
            }
            pos += 1;
            continue;
        }
        const std::size_t length = eventLength(b);
        if (length == 0) {
            // Moves on by a single byte, so the data bytes of an unknown event are each listed
            // too, until a known byte turns up.
            unplaced(pos, b, "Unknown event byte.");
            pos += 1;
            continue;
        }
        // An event cut off by the end of the file leaves the loop without the end mark, and so
        // fails below as truncated.
        if (remaining < length) break;
        if (current == nullptr) {
            unplaced(pos, b, "Event outside any track (" + std::to_string(length) + " byte(s)).");
        } else {
            applyEvent(*current, pos);
        }
        pos += length;
    }
    if (!ended) {
        fail("The track data ends at offset " + hexOffset(end) +
             " without the end-of-sequence mark (F1): the block is truncated.");
    }
}

}  // namespace halvorn::kseq_block

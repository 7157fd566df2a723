#pragma once
// What the song view beside the browser shows for a selected file that holds
// a song: the song decoder's first song (its name, size and track list) and
// its piano roll, the same picture the MIDI export writes. Both windows use it.

#include <QVariantMap>
#include <optional>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/intake/records.h"
#include "ui/text/text_table.h"

namespace halvorn {

struct SongTrackView {
    std::string name;     // "Track 3", "Pattern track"
    std::string channel;  // "CH 10"
    std::string notes;    // "24"
};

struct SongView {
    std::string heading;  // "Song: NAME — 4 track(s), 212 note(s), 8 measure(s), 112 BPM"
    std::string reason;   // why the song block was not converted; empty when it was
    std::vector<SongTrackView> tracks;
    std::string pianoRoll;  // an SVG data URL; empty when nothing was converted
};

// Files whose songs EXPORT MIDI converts: one-song files, Kxx sequence files
// and All Data files.
bool mayHoldSong(const ScannedFile& file);

// The view of the file's first song that converts, else of the first song block
// that does not (with its reason); nothing when the file holds no song block.
std::optional<SongView> songViewFor(const ScannedFile& file, ByteView bytes, const TranslateUi& translate);

// {shown, heading, reason, tracks: [{name, channel, notes}], pianoRoll}: what SongPanel takes.
QVariantMap toVariant(const std::optional<SongView>& view);

}  // namespace halvorn

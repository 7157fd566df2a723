/*
 * Turns a file's bytes into the record the song panel draws, and that record into a map of plain
 * values. songViewFor asks mayHoldSong first, so other files are never decoded, then drops song
 * blocks too short for a header and describes the first one that decoded. If none did, the first
 * remaining block gives its name and reason instead. toVariant takes the result as it comes, an
 * empty one included.
 */
#include "ui/panels/song_view.h"

#include <QByteArray>
#include <QVariantList>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/midi/kseq_song.h"
#include "core/midi/kseq_song_midi.h"
#include "core/midi/song_piano_roll.h"

namespace halvorn {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Looks at the last four characters only: "SONG.K07" and "song.k07" pass, "SONG.K7" does not. The
// length test keeps the indexes in range, and the casts are needed because isdigit is undefined
// for negative char values.
bool isKxxName(const std::string& name) {
    const std::size_t n = name.size();
    return n >= 4 && name[n - 4] == '.' && (name[n - 3] == 'K' || name[n - 3] == 'k') &&
           std::isdigit(static_cast<unsigned char>(name[n - 2])) &&
           std::isdigit(static_cast<unsigned char>(name[n - 1]));
}

// Rounds to whole tenths first, so the text is built from integers: 112.46 becomes 1125 and reads
// "112.5", while 120.0 becomes 1200 and reads "120" with no ".0".
std::string tempoText(double bpm) {
    const long tenths = std::lround(bpm * 10);
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "");
}

}  // namespace

bool mayHoldSong(const ScannedFile& file) {
    const std::string& type = file.detection.type;
    return type == "kseq-candidate" || type == "all-data" || (type == "sequence" && isKxxName(file.name));
}

std::optional<SongView> songViewFor(const ScannedFile& file, ByteView bytes, const TranslateUi& translate) {
    if (!mayHoldSong(file)) return std::nullopt;
    std::vector<KseqSong> songs = decodeKseqSongs(bytes);
    // A container's directory names its parts by marker text: a bare "COM-KSEQ"
    // there is no song, as the export also decides.
    std::erase_if(songs, [&](const KseqSong& song) {
        return bytes.size() - static_cast<std::size_t>(song.blockOffset) < kSongHeaderSize;
    });
    if (songs.empty()) return std::nullopt;
    const auto decoded =
        std::find_if(songs.begin(), songs.end(), [](const KseqSong& song) { return song.status == "decoded"; });
    SongView view;
    // No block decoded: tracks and pianoRoll stay empty, and a non-empty list after the filter
    // makes front() valid.
    if (decoded == songs.end()) {
        view.heading = translate("panel.song") + ": " +
                       (songs.front().name.empty() ? translate("song.noName") : songs.front().name);
        view.reason = translate("song.notConverted", {{"reason", songs.front().reason.value_or("")}});
        return view;
    }
    const KseqSong& song = *decoded;
    view.heading = translate("panel.song") + ": " + (song.name.empty() ? translate("song.noName") : song.name) +
                   " \u2014 " +
                   translate("song.summary", {{"tracks", song.tracks.size()},
                                              {"notes", songNoteCount(song)},
                                              {"measures", song.measures},
                                              {"tempo", tempoText(song.tempo)}});
    // Channels are counted from 0 in the song and from 1 on screen, so channel 9 shows as "CH 10".
    for (const KseqSongTrack& track : song.tracks) {
        view.tracks.push_back(
            {track.pattern ? translate("song.patternTrack") : translate("song.track", {{"number", track.number}}),
             "CH " + std::to_string(track.channel + 1), std::to_string(track.notes.size())});
    }
    // Base64 spares the SVG's quotes, spaces and "#" signs from being escaped inside the URL.
    const std::string svg = renderPianoRollSvg(song);
    const QByteArray base64 = QByteArray::fromStdString(svg).toBase64();
    view.pianoRoll = "data:image/svg+xml;base64," + base64.toStdString();
    return view;
}

QVariantMap toVariant(const std::optional<SongView>& view) {
    QVariantMap map;
    map.insert(QStringLiteral("shown"), view.has_value());
    // Without a view the map holds "shown" alone, so a reader must test it before the other keys.
    if (!view) return map;
    map.insert(QStringLiteral("heading"), qs(view->heading));
    map.insert(QStringLiteral("reason"), qs(view->reason));
    QVariantList tracks;
    for (const SongTrackView& track : view->tracks) {
        tracks.push_back(QVariantMap{{QStringLiteral("name"), qs(track.name)},
                                     {QStringLiteral("channel"), qs(track.channel)},
                                     {QStringLiteral("notes"), qs(track.notes)}});
    }
    map.insert(QStringLiteral("tracks"), tracks);
    map.insert(QStringLiteral("pianoRoll"), qs(view->pianoRoll));
    return map;
}

}  // namespace halvorn

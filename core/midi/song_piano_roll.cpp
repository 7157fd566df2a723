/*
 * Draws a song as SVG text in two stages: it first works out the horizontal scale and stacks one
 * lane per exported track, then writes the elements. Picture height and bar lines depend on where
 * the last lane ends, so layout must finish before any output. SVG paints later elements over
 * earlier ones, hence the order background, captions, lanes, bar and beat lines, notes. Bars,
 * beats and notes share one pixels-per-tick scale, which keeps them aligned.
 */
#include "core/midi/song_piano_roll.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "core/common/xml_text.h"
#include "core/midi/kseq_song_midi.h"

namespace halvorn {

namespace {

constexpr double kLeft = 150.0;  // room for the lane labels
constexpr double kTop = 56.0;    // title, then the measure numbers
constexpr double kRight = 16.0;
constexpr double kBottom = 16.0;
constexpr double kKeyHeight = 4.0;
constexpr double kLaneGap = 10.0;
constexpr double kMaxWidth = 6000.0;
constexpr double kQuarterWidth = 24.0;


// Two decimals with trailing zeros cut: 24.00 becomes 24 and 0.50 becomes 0.5. The cut stops at
// the decimal point, so 100.00 keeps the zeros of 100.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

// Soft notes blue, hard notes red, through violet.
std::string velocityColour(int velocity) {
    // Clamped so that both channels stay within two hex digits: velocity 0 gives #283CDC, 127
    // gives #F03C28.
    const double v = std::clamp(velocity, 0, 127) / 127.0;
    const int red = static_cast<int>(40 + v * 200);
    const int blue = static_cast<int>(220 - v * 180);
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", red, 60, blue);
    return text;
}

// The track is borrowed, not owned, and is read again when labels and notes are drawn. The default
// keys 60 to 72 give a track without notes a lane of 13 rows, 52 pixels high.
struct Lane {
    const KseqSongTrack* track = nullptr;
    int low = 60;
    int high = 72;
    double top = 0;
    double height = 0;
};

}  // namespace

std::string renderPianoRollSvg(const KseqSong& song) {
    // At least one quarter note, so an empty song does not divide by zero below.
    const std::int64_t length = std::max<std::int64_t>(song.lengthTicks, kSongTicksPerQuarter);
    const double quarters = static_cast<double>(length) / kSongTicksPerQuarter;
    // Full width holds up to 6000 / 24 = 250 quarters; a song of 1000 quarters shrinks to 6 pixels
    // each.
    const double quarterWidth = std::min(kQuarterWidth, kMaxWidth / quarters);
    const double scale = quarterWidth / kSongTicksPerQuarter;  // pixels per tick
    const double plotWidth = quarters * quarterWidth;

    std::vector<Lane> lanes;
    double y = kTop;
    for (const KseqSongTrack* track : exportedTracks(song)) {
        Lane lane;
        lane.track = track;
        if (!track->notes.empty()) {
            const auto [low, high] = std::minmax_element(track->notes.begin(), track->notes.end(),
                                                         [](const auto& a, const auto& b) { return a.note < b.note; });
            lane.low = low->note;
            // Twelve rows of 4 pixels make 48, enough for the two label lines at 14 and 28 pixels
            // below the lane's top.
            lane.high = std::max(high->note, low->note + 11);  // at least an octave
        }
        lane.top = y;
        lane.height = (lane.high - lane.low + 1) * kKeyHeight;
        y += lane.height + kLaneGap;
        lanes.push_back(lane);
    }
    const double width = kLeft + plotWidth + kRight;
    const double height = std::max(y, kTop + 20) + kBottom;

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number(width) << "\" height=\"" << number(height)
        << "\" viewBox=\"0 0 " << number(width) << " " << number(height) << "\" font-family=\"sans-serif\">\n";
    svg << "<rect width=\"" << number(width) << "\" height=\"" << number(height) << "\" fill=\"#FAFAF7\"/>\n";
    std::string title = song.name.empty() ? "KSEQ song" : song.name;
    // The name is song data, so it is escaped; a raw < or & would break the XML.
    svg << "<text x=\"12\" y=\"22\" font-size=\"15\" font-weight=\"bold\" fill=\"#222\">" << escapeXml(title)
        << "</text>\n";
    svg << "<text x=\"" << number(kLeft) << "\" y=\"22\" font-size=\"12\" fill=\"#555\">" << number(song.tempo)
        << " BPM, " << song.measures << " measure(s), " << songNoteCount(song) << " note(s)";
    const std::int64_t drawnLimit = static_cast<std::int64_t>(kPianoRollMaxNotes);
    if (songNoteCount(song) > drawnLimit) svg << ", " << drawnLimit << " drawn";
    svg << "</text>\n";

    // Lanes and their labels.
    for (const Lane& lane : lanes) {
        svg << "<rect x=\"" << number(kLeft) << "\" y=\"" << number(lane.top) << "\" width=\"" << number(plotWidth)
            << "\" height=\"" << number(lane.height) << "\" fill=\"#FFFFFF\" stroke=\"#BBB\" stroke-width=\"0.5\"/>\n";
        svg << "<text x=\"8\" y=\"" << number(lane.top + 14) << "\" font-size=\"12\" fill=\"#222\">"
            << escapeXml(songTrackName(*lane.track)) << "</text>\n";
        svg << "<text x=\"8\" y=\"" << number(lane.top + 28) << "\" font-size=\"10\" fill=\"#666\">ch "
            << lane.track->channel + 1 << ", " << lane.track->notes.size() << " note(s)</text>\n";
    }

    // Bar lines with their numbers, beat lines between them.
    const double plotBottom = std::max(y - kLaneGap, kTop);
    std::size_t signature = 0;
    std::int64_t tick = 0;
    // Spaces the measure numbers about 60 pixels apart or more, reckoned in 4/4: at 24 pixels per
    // quarter each measure is numbered, at 6 it is 60 / 24 = 2.5, cut to 2, plus 1, so every
    // third.
    const int labelEvery = std::max(1, static_cast<int>(60.0 / (quarterWidth * 4)) + 1);
    for (int measure = 1; measure <= song.measures; ++measure) {
        // The index only moves forward, which relies on timeSignatures being ordered by measure.
        // The first entry holds from measure 1 on, and an empty list means 4/4.
        while (signature + 1 < song.timeSignatures.size() && song.timeSignatures[signature + 1].measure <= measure)
            ++signature;
        int numerator = 4;
        int denominator = 4;
        if (signature < song.timeSignatures.size()) {
            numerator = song.timeSignatures[signature].numerator;
            denominator = song.timeSignatures[signature].denominator;
        }
        const double x = kLeft + static_cast<double>(tick) * scale;
        svg << "<line x1=\"" << number(x) << "\" y1=\"" << number(kTop - 4) << "\" x2=\"" << number(x) << "\" y2=\""
            << number(plotBottom) << "\" stroke=\"#888\" stroke-width=\"1\"/>\n";
        if ((measure - 1) % labelEvery == 0) {
            svg << "<text x=\"" << number(x + 2) << "\" y=\"" << number(kTop - 8)
                << "\" font-size=\"10\" fill=\"#444\">" << measure;
            if (signature < song.timeSignatures.size() && song.timeSignatures[signature].measure == measure)
                svg << " (" << numerator << "/" << denominator << ")";
            svg << "</text>\n";
        }
        // A beat is one denominator unit: in 6/8 it is half a quarter, and the measure advances
        // tick by 6 halves, or 3 quarters.
        const std::int64_t beat = 4 * kSongTicksPerQuarter / denominator;
        // Beat lines closer than 4 pixels would run together, so they are left out; bar lines are
        // still drawn.
        if (static_cast<double>(beat) * scale >= 4) {
            for (int b = 1; b < numerator; ++b) {
                const double bx = x + static_cast<double>(b * beat) * scale;
                svg << "<line x1=\"" << number(bx) << "\" y1=\"" << number(kTop) << "\" x2=\"" << number(bx)
                    << "\" y2=\"" << number(plotBottom) << "\" stroke=\"#DDD\" stroke-width=\"0.5\"/>\n";
            }
        }
        tick += numerator * beat;
    }

    // Notes.
    std::size_t drawn = 0;
    for (const Lane& lane : lanes) {
        for (const auto& note : lane.track->notes) {
            // The count runs across all lanes, so upper lanes use up the limit first. The break
            // leaves only the current lane; each later one stops at its first note.
            if (drawn++ >= kPianoRollMaxNotes) break;
            const double x = kLeft + static_cast<double>(note.tick) * scale;
            // At least one pixel wide, so very short notes stay visible in a narrowed song.
            const double w = std::max(1.0, static_cast<double>(note.duration) * scale);
            // Higher keys lie nearer the top: with high 71, key 71 sits on the lane's upper edge
            // and key 60 is 44 pixels below.
            const double ny = lane.top + (lane.high - note.note) * kKeyHeight;
            svg << "<rect x=\"" << number(x) << "\" y=\"" << number(ny) << "\" width=\"" << number(w) << "\" height=\""
                << number(kKeyHeight) << "\" fill=\"" << velocityColour(note.velocity) << "\"><title>key " << note.note
                << ", velocity " << note.velocity << ", tick " << note.tick << "</title></rect>\n";
        }
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace halvorn

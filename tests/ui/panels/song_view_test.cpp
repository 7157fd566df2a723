// The song view of a selected file, from its bytes, and the panel that shows it.
#include "ui/panels/song_view.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "tests/core/midi/song_encoder.h"

namespace halvorn {
namespace {

using testing::EncLayout;
using testing::EncSong;
using testing::EncTrack;

// Fills only the id, name, path and detection type, and leaves the other fields at their defaults,
// so a result in these tests can rest on nothing but those four and the bytes. The id equals the
// name.
ScannedFile fileOf(const std::string& name, const std::string& type) {
    ScannedFile file;
    file.id = name;
    file.name = name;
    file.path = "DISK/" + name;
    file.detection.type = type;
    return file;
}

// Source of the numbers expected below. The two tracks hold 2 and 1 notes and the chained pattern
// adds a third row with 1, which gives 3 tracks and 4 notes at 96 BPM. A change to a note, the
// chain or the tempo has to be carried into the expected headings.
EncSong twoTracks() {
    EncSong song;
    song.name = "DUET";
    song.tempo = 96;
    song.tracks = {EncTrack{1, 0, {{0, 96, 60, 100}, {96, 96, 62, 100}}, {}, {}},
                   EncTrack{5, 9, {{0, 8, 36, 120}}, {}, {}}};
    song.patterns = {testing::EncPattern{1, 4, 4, 1, {{0, 8, 42, 90}}, {}}};
    song.chain = {testing::EncChainItem{1, 1, {}}};
    return song;
}

// One song goes through three file layouts and two languages, and the heading has to come out the
// same for each layout; only the language may change it.
TEST(SongView, ShowsTheFirstConvertedSongOfEverySongFile) {
    struct Case {
        const char* name;
        ScannedFile file;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"one-song file", fileOf("DUET.M01", "kseq-candidate"), encodeSongFile(twoTracks())},
        {"sequencer file", fileOf("DUET.K01", "sequence"), encodeSongFile(twoTracks(), EncLayout::Sequencer)},
        {"All Data file", fileOf("DUET.T01", "all-data"), encodeSongFile(twoTracks(), EncLayout::AllData)},
    };
    for (const auto& language : {"en", "ru"}) {
        for (const Case& c : cases) {
            // Both loops share the same expectations, so the trace is what tells which layout and
            // language failed.
            SCOPED_TRACE(std::string(c.name) + " " + language);
            const auto view = songViewFor(c.file, c.bytes, TranslateUi(language));
            ASSERT_TRUE(view);
            EXPECT_EQ(view->heading, std::string(language) == "en"
                                         ? "Song: DUET \u2014 3 track(s), 4 note(s), 1 measure(s), 96 BPM"
                                         : "Песня: DUET \u2014 дорожек 3, нот 4, тактов 1, 96 BPM");
            EXPECT_EQ(view->reason, "");
            ASSERT_EQ(view->tracks.size(), 3U);
            EXPECT_EQ(view->tracks[0].name, std::string(language) == "en" ? "Track 1" : "Дорожка 1");
            // The second track is encoded with channel 9, counted from zero, and is shown counted
            // from one.
            EXPECT_EQ(view->tracks[1].channel, "CH 10");
            EXPECT_EQ(view->tracks[2].notes, "1");
            const std::string prefix = "data:image/svg+xml;base64,";
            // Searching backwards from position 0 can match only at the very start, so this is a
            // starts-with check. It is an assertion because the next step cuts the prefix off by
            // its length.
            ASSERT_EQ(view->pianoRoll.rfind(prefix, 0), 0U);
            const QByteArray svg =
                QByteArray::fromBase64(QByteArray::fromStdString(view->pianoRoll.substr(prefix.size())));
            EXPECT_TRUE(svg.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\""));
        }
    }
}

TEST(SongView, NothingForFilesWithoutASongAndTheReasonForABlockThatFails) {
    // The block is still found and its name read, so a view comes back: the heading keeps the name
    // but loses the counts, the reason is filled and the piano roll stays empty.
    Bytes cut = encodeSongFile(twoTracks());
    cut.pop_back();  // no end-of-sequence mark
    const auto failed = songViewFor(fileOf("CUT.M01", "kseq-candidate"), cut, TranslateUi("en"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->heading, "Song: DUET");
    EXPECT_NE(failed->reason.find("Song block not converted: The track data ends"), std::string::npos);
    EXPECT_TRUE(failed->pianoRoll.empty());

    // Each row fails in its own way. The first and last carry a good song under a type that is not
    // accepted, the other two have an accepted type without a song block in the bytes. Type and
    // content must both fit before there is a view.
    const std::vector<std::pair<ScannedFile, Bytes>> none = {
        {fileOf("SONG.MID", "midi"), encodeSongFile(twoTracks())},                       // not a song file
        {fileOf("MOCK.T01", "all-data"), bytesOf("SY80 ALL  SY80_SEQALLCOM-KSEQKSEQ")},  // a directory's marker
        {fileOf("EMPTY.M01", "kseq-candidate"), Bytes(4096, 0)},
        {fileOf("NOTES.K01", "unknown"), encodeSongFile(twoTracks())},
    };
    for (const auto& [file, bytes] : none) EXPECT_FALSE(songViewFor(file, bytes, TranslateUi("en"))) << file.name;
    // The container browser passes this conversion's result straight on as its song, so an absent
    // view has to read as not shown.
    EXPECT_EQ(toVariant(std::nullopt).value(QStringLiteral("shown")).toBool(), false);
}

TEST(SongView, ThePanelListsTheTracksBesideThePianoRoll) {
    const auto view = songViewFor(fileOf("DUET.M01", "kseq-candidate"), encodeSongFile(twoTracks()), TranslateUi("en"));
    ASSERT_TRUE(view);
    QQuickView window;
    // Set before the component is created, because the binding to songData is resolved in this
    // context during creation.
    window.rootContext()->setContextProperty(QStringLiteral("songData"), toVariant(view));
    QQmlComponent component(window.engine());
    component.setData(
        "import QtQuick\nimport \"qrc:/Halvorn/panels\"\n"
        "SongPanel { width: 578; height: 142; song: songData }",
        QUrl(QStringLiteral("qrc:/PanelsTest/song.qml")));
    // The cast gives null when creation failed, and the assertion then prints the QML errors.
    auto* panel = qobject_cast<QQuickItem*>(component.create(window.rootContext()));
    ASSERT_TRUE(panel) << component.errorString().toStdString();
    // This sets the visual parent only. The object still belongs to the caller of create, hence
    // the delete at the end, while the window and its engine are alive.
    panel->setParentItem(window.contentItem());
    window.resize(578, 142);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(panel->property("title").toString().toStdString(), view->heading);
    // Found by objectName, so renaming it in the QML breaks this lookup.
    auto* tracks = panel->findChild<QQuickItem*>(QStringLiteral("songTracks"));
    ASSERT_TRUE(tracks);
    EXPECT_EQ(tracks->property("count").toInt(), 3);
    auto* roll = panel->findChild<QQuickItem*>(QStringLiteral("pianoRoll"));
    ASSERT_TRUE(roll);
    // The image may finish loading after creation, so the check runs the event loop until the
    // status changes or the wait times out.
    EXPECT_TRUE(QTest::qWaitFor([roll] { return roll->property("status").toInt() == 1; }));  // Image.Ready
    EXPECT_GT(roll->width(), 0);
    EXPECT_LE(roll->x() + 0, panel->width());
    delete panel;
}

}  // namespace
}  // namespace halvorn

/*
 * Builds catalogue input by hand, as disks holding packages whose records are JSON, and checks
 * what buildCatalogue makes of it: duplicates, files, songs, voice banks and per-disk counts. Two
 * helpers supply ordinary back-up packages and completed disks, while the song and voice test
 * writes its export packages out in full. The CSV writers run on the same catalogues, so their
 * expected text depends on the order of disks and files in the input. The page filler is tested
 * alone with a tiny template.
 */
#include "core/catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <map>

#include "core/catalogue/catalogue_page.h"

namespace halvorn {
namespace {

// A back-up package's records for files given as path -> sha256.
CataloguePackage backupOf(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
    CataloguePackage package;
    package.action = "backup";
    package.path = path;
    // Explicit arrays keep both "files" values arrays even when no files are given.
    Json manifestFiles = Json::array();
    Json reportFiles = Json::array();
    for (const auto& [file, sha] : files) {
        // The packagePath is relative to the package; the catalogue is expected to put the
        // package's own path before it.
        manifestFiles.push_back({{"path", file},
                                 {"name", file},
                                 {"size", 3},
                                 {"type", "Unknown"},
                                 {"sha256", sha},
                                 {"status", "Original file preserved"},
                                 {"packagePath", "original_files/" + file}});
        // Confidence appears only in the report, nested under "detection", so a catalogue file's
        // confidence has to come from here and not from the manifest.
        reportFiles.push_back({{"path", file},
                               {"name", file},
                               {"size", 3},
                               {"sha256", sha},
                               {"detection", {{"label", "Unknown"}, {"confidence", "unknown"}}}});
    }
    package.manifest = {{"files", manifestFiles}, {"status", "complete"}};
    package.report = {{"files", reportFiles}};
    return package;
}

CatalogueSource diskWith(const std::string& name, std::vector<CataloguePackage> packages) {
    CatalogueSource source;
    source.name = name;
    source.source = "box/" + name + ".img";
    source.sha256 = "sha-" + name;
    source.status = "complete";
    source.packages = std::move(packages);
    return source;
}

// Same bytes twice on one disk is no duplicate across disks; on two disks it
// is, with every location, the one disk's two copies among them.
TEST(Catalogue, DuplicatesAreFilesOnSeveralDisksWithAllTheirLocations) {
    // s1 is on A twice and on B once, so it forms a group of three. s3 is also held twice, but
    // only on B, and s2 is there once, so neither forms a group.
    const Catalogue catalogue = buildCatalogue({
        diskWith("A", {backupOf("Halvorn_Backups/A_t", {{"X.SYX", "s1"}, {"Y.SYX", "s1"}, {"ONLY.TXT", "s2"}})}),
        diskWith("B", {backupOf("Halvorn_Backups/B_t", {{"Z.SYX", "s1"}, {"SAME.TXT", "s3"}, {"TWICE.TXT", "s3"}})}),
    });
    // ASSERT ends the test here on a wrong count, before the indexing below could run past the
    // end.
    ASSERT_EQ(catalogue.duplicates.size(), 1u);
    const auto& group = catalogue.duplicates[0];
    EXPECT_EQ(group.sha256, "s1");
    ASSERT_EQ(group.locations.size(), 3u);
    EXPECT_EQ(group.locations[0].disk + ":" + group.locations[0].path, "A:X.SYX");
    EXPECT_EQ(group.locations[1].disk + ":" + group.locations[1].path, "A:Y.SYX");
    EXPECT_EQ(group.locations[2].disk + ":" + group.locations[2].path, "B:Z.SYX");
    // The first 3 is the size backupOf gives each record, the second the number of locations.
    EXPECT_EQ(duplicatesCsv(catalogue), "sha256,size,copies,locations\ns1,3,3,A:X.SYX; A:Y.SYX; B:Z.SYX\n");

    ASSERT_EQ(catalogue.files.size(), 6u);
    EXPECT_EQ(catalogue.files[0].packagePath, "Halvorn_Backups/A_t/original_files/X.SYX");
    EXPECT_EQ(catalogue.files[0].confidence, "unknown");
    // Files are counted per record, not per distinct hash: B's two s3 copies both count.
    EXPECT_EQ(catalogue.disks[1].files, 3);
}

// A comma, a quote or a line break forces quoting, and inner quotes are doubled; spaces and an
// empty field stay bare.
TEST(Catalogue, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain name.M01", "plain name.M01"}, {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},     {"", ""},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(csvField(text), field) << text;
}

// Songs come from the MIDI export when the disk has one, else from the
// one-song files' names; voice names from a voice list the SysEx package
// carries, tied to their bank.
TEST(Catalogue, SongsAndVoicesComeFromThePackagesThatHoldThem) {
    CataloguePackage midi;
    midi.action = "midi";
    midi.path = "Halvorn_Backups/A_MIDI_t";
    midi.report = Json::parse(R"({"files": [], "backup": {"midiDecode": {"songDecodes": [
        {"source": "A.img/DUET.M01", "status": "decoded", "name": "DUET", "midi": "midi/DUET.mid",
         "debug": "debug/DUET.song.json", "pianoRoll": "debug/DUET.pianoroll.svg"}]}}})");
    CataloguePackage sysex;
    sysex.action = "voice-sysex";
    sysex.path = "Halvorn_Backups/A_SysEx_t";
    sysex.report = Json::parse(R"({"files": [], "backup": {"sysexExport": {"files": [
        {"source": "A.img/BANK.J01", "sysex": "sysex/BANK.syx", "manifest": "debug/BANK.manifest.json"}]}}})");
    // The voice list is named only here; the report entry mentions just the bank and its manifest.
    sysex.files = {"debug/BANK.manifest.json", "sysex/BANK.syx", "sysex/voices.csv"};
    // The bank column holds the bare file name of the exported sysex path, which ties rows to
    // their bank. The first voice name contains a comma inside quotes, so splitting rows on commas
    // alone would break it.
    const std::map<std::string, std::string> texts = {
        {"debug/BANK.manifest.json", R"({"frameCount": 2})"},
        {"sysex/voices.csv", "bank,slot,name\nBANK.syx,1,\"Brass, Soft\"\nBANK.syx,2,Strings\n"},
    };
    // The lambda holds texts by reference, and so do its copies, so texts must outlive the
    // buildCatalogue call. An unlisted path gives nullopt.
    sysex.readText = [&](const std::string& path) -> std::optional<std::string> {
        const auto it = texts.find(path);
        return it == texts.end() ? std::nullopt : std::optional(it->second);
    };
    CataloguePackage backup = backupOf("Halvorn_Backups/B_t", {{"B.img/SOLO.M02", "s9"}});
    // backupOf uses the full path as the name too; the report's name is cut to the bare file name
    // here, while the manifest keeps the path.
    backup.report["files"][0]["name"] = "SOLO.M02";

    const Catalogue catalogue = buildCatalogue({diskWith("A", {midi, sysex}), diskWith("B", {backup})});
    ASSERT_EQ(catalogue.songs.size(), 2u);
    EXPECT_EQ(catalogue.songs[0].name, "DUET");
    EXPECT_EQ(catalogue.songs[0].pianoRoll, "Halvorn_Backups/A_MIDI_t/debug/DUET.pianoroll.svg");
    EXPECT_EQ(catalogue.songs[1].disk, "B");
    // B has only a back-up, so its song is known from SOLO.M02 alone.
    EXPECT_EQ(catalogue.songs[1].status, "not exported");
    ASSERT_EQ(catalogue.voiceBanks.size(), 1u);
    EXPECT_EQ(catalogue.voiceBanks[0].voices, 2);
    EXPECT_EQ(catalogue.voiceBanks[0].names, (std::vector<std::string>{"Brass, Soft", "Strings"}));
    EXPECT_EQ(catalogue.disks[0].songs, 1);
    EXPECT_EQ(catalogue.disks[0].voices, 2);
    // Names are joined with "; " into one field, which is quoted as a whole because of the comma
    // in the first name.
    EXPECT_EQ(voicesCsv(catalogue),
              "disk,bank,sysex,voices,names\nA,A.img/BANK.J01,Halvorn_Backups/A_SysEx_t/sysex/BANK.syx,2,"
              "\"Brass, Soft; Strings\"\n");
}

// A name from a disk cannot end the page's script or add markup.
TEST(CataloguePage, TheRecordsGoWhereTheTemplateAsksAndCannotBreakOutOfTheScript) {
    const std::string page =
        fillCataloguePage(std::string("<script>const c = ") + std::string(kCatalogueDataMarker) + ";</script>",
                          Json{{"name", "</script><img src=x onerror=alert(1)>&"}});
    EXPECT_EQ(page,
              "<script>const c = {\"name\":\"\\u003c/script\\u003e\\u003cimg src=x onerror=alert(1)\\u003e"
              "\\u0026\"};</script>");
    // Without a marker the template comes back unchanged and the data is dropped.
    EXPECT_EQ(fillCataloguePage("no marker", Json::object()), "no marker");
}

}  // namespace
}  // namespace halvorn

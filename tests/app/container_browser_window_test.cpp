/*
 * Runs a main window and a detached container browser offscreen in one application and checks that
 * the second follows the first. The main window stores its state as JSON text under one settings
 * key, and the browser reads that text and builds its rows, counts and status lines from it. Both
 * steps happen on workers, so a test that changes the main window calls followMain before it looks
 * at the browser. Tests that write broken text to the key themselves wait for the next
 * snapshotApplied signal instead. One test needs no window and checks how a new model reuses the
 * previous one.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/halvorn_application.h"
#include "core/common/json.h"
#include "core/intake/mock_disk.h"
#include "host/host_dialogs.h"
#include "tests/app/app_fakes.h"
#include "tests/core/midi/song_encoder.h"
#include "ui/container_browser/browser_window_model.h"
#include "ui/container_browser/container_browser_controller.h"
#include "ui/main_window/main_window_controller.h"
#include "ui/settings/settings_channel.h"

namespace halvorn {
namespace {

using test::CountingSound;
using test::findItem;
using test::NoProgramsLauncher;
using test::SilentClipboard;

// Label under which the window service finds the browser window; a null result from the lookup
// means that it is not open.
const QString kBrowser = QStringLiteral("container-browser");
// The key the main window's snapshot lies under. followMain reads it, and the broken-field test
// overwrites it.
const QString kSnapshotKey = QStringLiteral("halvorn.containerBrowserSnapshot");

// Both windows of one running application, offscreen, sharing one store.
class ContainerBrowserWindowTest : public ::testing::Test {
protected:
    // Starts the application on an in-memory store with its outside effects replaced. A fatal
    // assertion here keeps the test body from running, so the tests can use main without checking
    // it.
    void SetUp() override {
        auto backend = std::make_unique<MemorySettingsBackend>();
        // Taken before the backend is moved into the application, which owns it from then on. The
        // raw pointer lets a test read what was really stored, past either window.
        store = backend.get();
        app = std::make_unique<HalvornApplication>(std::move(backend));
        AppHostServices services;
        services.dialogs = &dialogs;
        services.launcher = &launcher;
        services.clipboard = &clipboard;
        services.sound = &sound;
        // Every variable reads as unset, so nothing from the machine's own environment, such as
        // HOME, reaches the tests this way.
        services.environment = [](const char*) -> std::optional<std::string> { return std::nullopt; };
        app->setHostServices(std::move(services));
        const std::optional<QString> failure = app->start();
        ASSERT_FALSE(failure.has_value()) << failure.value_or(QString()).toStdString();
        main = app->controller();
        ASSERT_NE(main, nullptr);
    }

    // Detaches the browser from the main window and waits until it shows the main window's state.
    void openBrowser() {
        // Detaching creates the window, so the lookup comes after it. The three steps that follow
        // depend on each other: window, then the controller held in its root object's property,
        // then the spy on that controller.
        main->detachBrowser();
        window = app->windows().findWindow(kBrowser);
        ASSERT_NE(window, nullptr);
        // The property holds a plain QObject pointer; the cast gives null if the object is of
        // another type, which the assertion below catches.
        browser =
            qobject_cast<ContainerBrowserController*>(window->rootObject()->property("controller").value<QObject*>());
        ASSERT_NE(browser, nullptr);
        // The spy counts from here on and misses any snapshot applied earlier, so its count has
        // meaning only against a count taken before a change.
        applied = std::make_unique<QSignalSpy>(browser, &ContainerBrowserController::snapshotApplied);
        followMain();
    }
    // The main window writes its snapshot on a worker and the browser reads it
    // on another: waits until the main window is done and the browser shows the
    // snapshot last stored.
    void followMain() {
        // The main window has to be idle first, since until then the stored text can still be the
        // one from before the change. After that the savedAt stamps are compared: a stored
        // "savedAt" of "x" matches once the browser shows "Updated: x". With nothing stored yet
        // the answer is no, and the wait goes on.
        const auto caughtUp = [this] {
            if (main->busy() || main->snapshotWriting()) return false;
            const std::optional<std::string> stored = store->read(kSnapshotKey.toStdString());
            if (!stored) return false;
            const Json snapshot = Json::parse(*stored);
            return browser->updatedText().toStdString() == "Updated: " + snapshot.value("savedAt", std::string());
        };
        ASSERT_TRUE(QTest::qWaitFor(caughtUp, 10000)) << "the browser did not catch up with the main window";
        // Lets events still queued after the match run, so that the items are up to date when the
        // test reads them.
        QCoreApplication::processEvents();
    }
    // The window reads on a worker; its answer arrives through the event loop.
    void waitForNextRead(int before) {
        while (applied->count() <= before) ASSERT_TRUE(applied->wait(10000)) << "no snapshot read arrived";
        QCoreApplication::processEvents();
    }
    // Gives null when no item has that name. Rows are made and removed as the tree changes, so
    // look an item up again after a change instead of keeping the pointer.
    [[nodiscard]] QQuickItem* item(const QString& name) const { return findItem(window->rootObject(), name); }
    // A missing item gives a text such as "<missing sourceLine>", so a comparison fails with a
    // readable message instead of following a null pointer.
    [[nodiscard]] QString text(const char* name) const {
        QQuickItem* found = item(QString::fromLatin1(name));
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    // Sends a mouse event to the window at the item's centre and does not call the item's handler.
    // An item that is covered, disabled or outside the window therefore does not react, just as
    // for a user.
    void click(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        // The item's own coordinates have to be mapped to the scene, because the click is given in
        // window coordinates.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }
    // Counts the rows the model offers now, so it changes when a container is opened.
    [[nodiscard]] int rowCount() const { return browser->rows()->rowCount(); }
    [[nodiscard]] QString rowId(int row) const { return browser->rows()->rowAt(row).value("id").toString(); }
    // Row of the first node with children, or -1 if there is none; callers check for that before
    // they use it as an index.
    [[nodiscard]] int firstContainerRow() const {
        for (int row = 0; row < rowCount(); ++row) {
            if (browser->rows()->rowAt(row).value("hasChildren").toBool()) return row;
        }
        return -1;
    }

    // Not owned: it points into the application and is valid as long as app lives.
    MemorySettingsBackend* store = nullptr;
    // The application keeps pointers to these four fakes. They are declared before app, so they
    // are destroyed after it.
    host::FakeHostDialogs dialogs;
    NoProgramsLauncher launcher;
    SilentClipboard clipboard;
    CountingSound sound;
    std::unique_ptr<HalvornApplication> app;
    MainWindowController* main = nullptr;
    QQuickView* window = nullptr;
    ContainerBrowserController* browser = nullptr;
    std::unique_ptr<QSignalSpy> applied;
};

// A change outside the files (the selection, the source's label) takes the
// files, tree and counts over from the model before; any other change reads
// them again, and a text that breaks gives the defaults.
TEST(BrowserWindowModel, TakesTheFilesOverOnlyWhenTheyAreUnchanged) {
    ContainerBrowserSnapshot snapshot;
    snapshot.source = SourceDescriptor{"mock", "MOCK DISK", 9, 123456, "synthetic"};
    snapshot.files = makeMockFiles();
    // The files are turned into text on their own and then passed to snapshotText, so a snapshot
    // can be written again without producing the file text anew.
    const std::string files = snapshotFilesText(snapshot.files);
    const auto first = buildBrowserWindowModel(snapshotText(snapshot, files), "en");
    ASSERT_FALSE(first->tree->empty());

    // sameFiles says whether the new model should share the earlier model's tree instead of
    // building its own.
    struct Case {
        const char* what;
        std::function<void(ContainerBrowserSnapshot&)> change;
        bool sameFiles;
    };
    // The two label cases aim at finding the files inside the text. A longer label moves them to a
    // later position, and a label containing "files":[ must not be taken for their start. The last
    // two cases change the files themselves, once in number and once in a name with the number
    // unchanged.
    const Case cases[] = {
        {"selection", [](ContainerBrowserSnapshot& s) { s.selectedId = "file:2"; }, true},
        {"nothing", [](ContainerBrowserSnapshot&) {}, true},
        {"a longer label before the files", [](ContainerBrowserSnapshot& s) { s.source->label = "A DISK RENAMED"; },
         true},
        {"a label that reads like the files", [](ContainerBrowserSnapshot& s) { s.source->label = R"(","files":[)"; },
         true},
        {"one file fewer", [](ContainerBrowserSnapshot& s) { s.files.pop_back(); }, false},
        {"a file renamed", [](ContainerBrowserSnapshot& s) { s.files.front().name = "OTHER.T01"; }, false},
    };
    for (const Case& c : cases) {
        ContainerBrowserSnapshot changed = snapshot;
        c.change(changed);
        const std::string text = snapshotText(changed, snapshotFilesText(changed.files));
        // The same text is read twice, with and without the earlier model, so the second result
        // shows what the shortcut has to match.
        const auto next = buildBrowserWindowModel(text, "en", first);
        const auto fresh = buildBrowserWindowModel(text, "en");
        // Compares the tree pointers, not their contents: equal means taken over, different means
        // built again.
        EXPECT_EQ(next->tree == first->tree, c.sameFiles) << c.what;
        // Either way the model is the one a fresh read gives.
        EXPECT_EQ(dumpJsonCompact(toJson(next->snapshot)), dumpJsonCompact(toJson(fresh->snapshot))) << c.what;
        EXPECT_EQ(next->tree->size(), fresh->tree->size()) << c.what;
        EXPECT_EQ(next->summary.filesFound, fresh->summary.filesFound) << c.what;
        // And the model after it still knows where its files lie.
        EXPECT_EQ(buildBrowserWindowModel(text, "en", next)->tree, next->tree) << c.what;
    }
    // The text stops inside the files list. The earlier model is passed along on purpose: its tree
    // and source must not show through when the new text cannot be read.
    const auto broken = buildBrowserWindowModel(std::string(R"({"source":null,"files":[)"), "en", first);
    EXPECT_TRUE(broken->tree->empty());
    EXPECT_FALSE(broken->snapshot.source);
}

TEST_F(ContainerBrowserWindowTest, OpensEmptyThenFollowsTheMainWindowAndKeepsItsOwnChoices) {
    openBrowser();
    EXPECT_EQ(window->title(), QString::fromUtf8("Halvorn \u2014 Container Browser"));
    EXPECT_EQ(text("sourceLine"), "No source loaded");
    EXPECT_EQ(text("toolbarChip:containers"), "Containers 0");
    EXPECT_EQ(text("toolbarChip:midi"), "MIDI pending");
    EXPECT_FALSE(item("toolbarChip:midi")->property("lit").toBool());
    // A chip that counts files says so on hover (the category list counts items).
    EXPECT_TRUE(item("toolbarChip:sequences")->property("toolTip").toString().startsWith("Files that hold sequences"));
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(item("browserEmpty")->isVisible());
    EXPECT_TRUE(item("selectionEmpty")->isVisible());
    EXPECT_EQ(text("statusPackage"), "Package: not created");
    // There is no package to save yet, while a report can be saved even without a source.
    EXPECT_FALSE(item("savePackageKey")->isEnabled());
    EXPECT_TRUE(item("saveReportKey")->isEnabled());

    // First change: a source loaded in the main window.
    main->loadMockDisk();
    followMain();
    const int files = main->fileCount();
    EXPECT_EQ(text("sourceLine").toStdString(),
              main->sourceLabel().toStdString() + " / " + std::to_string(files) + " files");
    ASSERT_GT(rowCount(), 0);
    // The drawn list and the model behind it have to agree on the number of rows.
    EXPECT_EQ(item("windowBrowser")->property("rowCount").toInt(), rowCount());
    const int container = firstContainerRow();
    ASSERT_GE(container, 0);
    const QString containerId = rowId(container);

    // The window opens a container and selects it with one real click.
    click(QStringLiteral("row:") + containerId);
    EXPECT_EQ(browser->selectedId(), containerId);
    EXPECT_EQ(browser->expandedIds(), QStringList{containerId});
    // Taken after the click, so it includes the rows the opened container added; the later
    // comparison would notice if the container closed again.
    const int expandedRows = rowCount();

    // Second change: the main window selects another node. The window keeps
    // its own selection and expansion; the main window's choice does not move it.
    QString other;
    // Picks a row that is neither the browser's selection nor the main window's. Selecting it is
    // then a real change in the main window, and one the browser could wrongly follow.
    for (int row = 0; row < rowCount() && other.isEmpty(); ++row) {
        if (rowId(row) != containerId && rowId(row) != main->selectedNodeId()) other = rowId(row);
    }
    ASSERT_FALSE(other.isEmpty());
    main->selectNode(other);
    followMain();
    EXPECT_EQ(browser->selectedId(), containerId);
    EXPECT_EQ(browser->expandedIds(), QStringList{containerId});
    EXPECT_EQ(rowCount(), expandedRows);
    // "Updated: local" is what the line shows without a usable snapshot, so any other text means
    // that a stored one was read.
    EXPECT_NE(text("statusUpdated"), "Updated: local");
}

TEST_F(ContainerBrowserWindowTest, StartsFromTheMainWindowsSelectionAndExpansion) {
    main->loadMockDisk();
    QString container;
    for (int row = 0; row < main->rowsModel()->rowCount() && container.isEmpty(); ++row) {
        const QVariantMap values = main->rowsModel()->rowAt(row);
        if (values.value("hasChildren").toBool()) container = values.value("id").toString();
    }
    ASSERT_FALSE(container.isEmpty());
    // Both choices are made before the browser exists. They reach it with its first snapshot,
    // unlike a later selection in the main window, which leaves the browser's own alone.
    main->toggleNode(container);
    main->selectNode(container);

    openBrowser();
    EXPECT_EQ(browser->selectedId(), container);
    EXPECT_EQ(browser->expandedIds(), QStringList{container});
    // The selection panel describes the selected container.
    QQuickItem* fileRow = item(QStringLiteral("info:file"));
    ASSERT_NE(fileRow, nullptr);
    EXPECT_FALSE(fileRow->property("value").toString().isEmpty());
}

TEST_F(ContainerBrowserWindowTest, ASelectedSongShowsItsTracksBesideItsPianoRoll) {
    QTemporaryDir disk;
    testing::EncSong song;
    song.name = "DUET";
    // One note in the first track and two in the second: the heading checked below has to say 2
    // tracks and 3 notes.
    song.tracks = {testing::EncTrack{1, 0, {{0, 96, 60, 100}}, {}, {}},
                   testing::EncTrack{2, 9, {{0, 8, 36, 120}, {96, 8, 38, 100}}, {}, {}}};
    const Bytes bytes = testing::encodeSongFile(song);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the folder is loaded.
    std::ofstream(disk.filePath(QStringLiteral("DUET.M01")).toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(disk.filePath(QStringLiteral("NOTES.TXT")).toStdString()) << "not a song";
    main->loadFolder(disk.path());
    // Both files count, the text file too, so the wait is for 2 files and an idle controller.
    ASSERT_TRUE(QTest::qWaitFor([this] { return main->fileCount() == 2 && !main->busy(); }, 10000));
    openBrowser();
    // Selects by the name shown, as the row ids are not known here. A name that is not found
    // leaves the selection as it was.
    const auto selectNamed = [this](const char* name) {
        for (int row = 0; row < rowCount(); ++row) {
            if (browser->rows()->rowAt(row).value("name").toString() == QLatin1String(name))
                browser->select(rowId(row));
        }
    };
    // The file without a song comes first, so the panel is seen hidden before the song makes it
    // appear.
    selectNamed("NOTES.TXT");
    EXPECT_FALSE(browser->song().value("shown").toBool());
    selectNamed("DUET.M01");
    QCoreApplication::processEvents();
    const QVariantMap view = browser->song();
    ASSERT_TRUE(view.value("shown").toBool());
    EXPECT_EQ(view.value("heading").toString().toStdString(),
              "Song: DUET \u2014 2 track(s), 3 note(s), 1 measure(s), 120 BPM");
    QQuickItem* panel = item(QStringLiteral("windowSong"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    QQuickItem* tracks = findItem(panel, QStringLiteral("songTracks"));
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->property("count").toInt(), 2);
    EXPECT_TRUE(view.value("pianoRoll").toString().startsWith(QStringLiteral("data:image/svg+xml;base64,")));
    // The browser above gives the panel its room.
    EXPECT_LE(item(QStringLiteral("windowBrowser"))->height() + panel->height(), window->height());
}

TEST_F(ContainerBrowserWindowTest, BrokenOrMissingFieldsFallBackToTheDefaults) {
    main->loadMockDisk();
    openBrowser();
    ASSERT_GT(rowCount(), 0);
    // Writing through the main window's channel replaces the snapshot in the shared store, and the
    // browser gets it the way it gets a real one.
    auto* mainSettings = app->mainSettings();

    // Not JSON at all: the empty state.
    int reads = static_cast<int>(applied->count());
    // The number of reads was noted before this write, so an answer that arrives before the wait
    // begins is still counted.
    ASSERT_TRUE(mainSettings->writeText(kSnapshotKey, QStringLiteral("{\"source\": {\"label\": ")));
    waitForNextRead(reads);
    EXPECT_EQ(text("sourceLine"), "No source loaded");
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(text("statusUpdated"), "Updated: local");

    // Field by field: what is usable is shown, the rest takes its default.
    reads = static_cast<int>(applied->count());
    // Each field is judged by itself. The label is usable and gives "DISK 7"; files is a number
    // instead of a list and counts as 0 files; the package name is a number and reads as not
    // created; savedAt is any text and is shown as it stands.
    ASSERT_TRUE(mainSettings->writeText(
        kSnapshotKey, QStringLiteral("{\"source\": {\"kind\": \"folder\", \"label\": \"DISK 7\"}, \"files\": 3, "
                                     "\"language\": \"ru\", \"currentPackageName\": 12, \"savedAt\": \"x\"}")));
    waitForNextRead(reads);
    EXPECT_EQ(text("sourceLine"), "DISK 7 / 0 files");
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(text("statusPackage"), "Package: not created");
    EXPECT_EQ(text("statusUpdated"), "Updated: x");
    // Only the selection panel follows the snapshot's language.
    EXPECT_EQ(item("windowSelection")->property("title").toString(), QString::fromUtf8("Выбранный файл"));
    EXPECT_EQ(text("windowTitle"), QString::fromUtf8("Halvorn \u2014 Container Browser"));
}

TEST_F(ContainerBrowserWindowTest, DockBackReachesTheMainWindowAndClosesTheBrowser) {
    openBrowser();
    ASSERT_TRUE(main->browserDetached());
    // Leaves the main window on another page first, so that finding "data" afterwards shows that
    // docking switched it.
    main->showPage(QStringLiteral("rescue"));
    // Has to exist before the click, because the window may be destroyed while the click is still
    // being handled.
    QSignalSpy destroyed(&app->windows(), &WindowService::windowDestroyed);

    click(QStringLiteral("dockBackKey"));
    // The count is checked first: wait looks for a further signal and would time out if the window
    // were already gone. After this the fixture's window and browser pointers must not be used.
    ASSERT_TRUE(destroyed.count() > 0 || destroyed.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(app->windows().findWindow(kBrowser), nullptr);
    EXPECT_FALSE(main->browserDetached());
    EXPECT_EQ(main->page(), "data");
    // The event in the store shows that the request travelled through the shared settings.
    EXPECT_TRUE(store->read("halvorn.containerBrowserDockEvent").has_value());
}

TEST_F(ContainerBrowserWindowTest, SaveReportWritesTheChosenFileAndIgnoresCancelAndFailure) {
    main->loadMockDisk();
    openBrowser();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("mine.txt")).toStdString();
    // Noted after loading and opening, so that lines logged by those steps do not count.
    const std::size_t logLines = main->logLines().size();

    // The fake dialog answers with the value set at the time of the click, so each answer is set
    // just before its own click.
    dialogs.saveAnswer = std::nullopt;  // cancelled
    click(QStringLiteral("saveReportKey"));
    dialogs.saveAnswer =
        folder.filePath(QStringLiteral("missing/folder/report.txt")).toStdString();  // cannot be written
    click(QStringLiteral("saveReportKey"));
    dialogs.saveAnswer = path;
    click(QStringLiteral("saveReportKey"));

    // One request per click: neither the cancelled nor the failed save keeps the next click from
    // asking again.
    ASSERT_EQ(dialogs.requests.size(), 3u);
    for (const auto& request : dialogs.requests) {
        EXPECT_EQ(request.kind, "save");
        EXPECT_EQ(request.title, "Save Halvorn report");
        EXPECT_EQ(request.proposedName, "disk_report.txt");
    }
    std::ifstream saved(path);
    ASSERT_TRUE(saved.good());
    std::stringstream content;
    content << saved.rdbuf();
    // Looking for the source's label shows that the report describes the loaded disk and is not
    // just an empty file.
    EXPECT_NE(content.str().find(main->sourceLabel().toStdString()), std::string::npos);
    EXPECT_EQ(main->logLines().size(), logLines);  // the browser has no log and writes none
    // A save that failed must not have closed the browser window.
    EXPECT_NE(app->windows().findWindow(kBrowser), nullptr);
}

}  // namespace
}  // namespace halvorn

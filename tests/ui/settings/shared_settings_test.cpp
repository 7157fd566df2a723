/*
 * Checks the settings shared by several windows and the file-based store that can sit beneath
 * them. Windows open views on one SharedSettings object; a write through one view reaches the
 * backend and is then announced by key to the other views that have a listener. The second half
 * uses QSettingsBackend on a temporary folder, where small texts go to an INI file and the browser
 * snapshot to a file of its own.
 */
#include "ui/settings/shared_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <vector>

#include "ui/settings/qsettings_backend.h"

namespace halvorn {
namespace {

TEST(SharedSettings, EveryWindowButTheWriterIsTold) {
    auto backend = std::make_unique<MemorySettingsBackend>();
    // Ownership moves into shared on the next line, so this pointer is kept to make writes fail
    // later. It is valid only while shared lives.
    MemorySettingsBackend* memory = backend.get();
    SharedSettings shared(std::move(backend));
    std::vector<std::string> mainHeard;
    std::vector<std::string> browserHeard;
    // The listeners hold references to the two vectors, which are declared first so that they
    // outlive the views.
    auto mainWindow = shared.openView([&](const std::string& key) { mainHeard.push_back(key); });
    auto browser = shared.openView([&](const std::string& key) { browserHeard.push_back(key); });

    mainWindow->writeText("halvorn.containerBrowserSnapshot", "{}");
    browser->writeText("halvorn.containerBrowserDockEvent", "2025-03-01T12:00:00.000Z");
    // Each window wrote one key and hears only the other's. Hearing both would mean that a writer
    // is told of its own change.
    EXPECT_EQ(mainHeard, std::vector<std::string>{"halvorn.containerBrowserDockEvent"});
    EXPECT_EQ(browserHeard, std::vector<std::string>{"halvorn.containerBrowserSnapshot"});
    EXPECT_EQ(browser->readText("halvorn.containerBrowserSnapshot"), "{}");

    // A refused write keeps the old text and is announced to nobody.
    memory->failWritesOf("halvorn.containerBrowserSnapshot");
    // The refusal comes back as false, so the caller can tell that the old text is still in force.
    EXPECT_FALSE(mainWindow->tryWriteText("halvorn.containerBrowserSnapshot", "{\"big\":1}"));
    EXPECT_EQ(browser->readText("halvorn.containerBrowserSnapshot"), "{}");
    EXPECT_EQ(browserHeard.size(), 1u);

    // A window that closes while being told stops hearing; the others still do.
    auto third = shared.openView();
    // The listener destroys the view it belongs to in the middle of the announcement, so the loop
    // that calls listeners must cope with a view vanishing under it.
    browser->setChangeListener([&](const std::string&) { browser.reset(); });
    mainWindow->writeText("halvorn.language", "ru");
    EXPECT_EQ(browser, nullptr);
    third->writeText("halvorn.uiScale", "1");
    // The last entry must come from the write by third; mainWindow wrote the language itself and
    // so never heard of it.
    EXPECT_EQ(mainHeard.back(), "halvorn.uiScale");
}

TEST(QSettingsBackend, TextsSurviveIntoANewStore) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.ini");
    {
        // This store is destroyed at the end of the block, before the file is opened again, so the
        // values read later have to come from disk.
        QSettingsBackend store(path);
        EXPECT_TRUE(store.write("halvorn.outputFolder", R"({"label":"/Музыка/SY77","savedAt":"x"})"));
        EXPECT_TRUE(store.write("halvorn.uiScale", "1.2"));
        EXPECT_TRUE(store.write("halvorn.language", ""));
    }
    QSettingsBackend reopened(path);
    EXPECT_EQ(reopened.read("halvorn.outputFolder"), R"({"label":"/Музыка/SY77","savedAt":"x"})");
    EXPECT_EQ(reopened.read("halvorn.uiScale"), "1.2");
    // A stored empty text is different from a key that was never written, which reads as nullopt
    // on the next line.
    EXPECT_EQ(reopened.read("halvorn.language"), "");
    EXPECT_EQ(reopened.read("halvorn.containerBrowserSnapshot"), std::nullopt);
}

TEST(QSettingsBackend, TheSnapshotLivesInItsOwnFileWrittenWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.ini");
    {
        // An earlier version kept the snapshot inside the settings file.
        QSettings old(path, QSettings::IniFormat);
        old.setValue("halvorn.containerBrowserSnapshot", "{\"old\":1}");
        old.setValue("halvorn.language", "ru");
    }
    QSettingsBackend store(path);
    // The snapshot entry in the settings file is not taken over: the key reads as absent until
    // something is written to the separate file, while other entries are still read.
    EXPECT_EQ(store.read("halvorn.containerBrowserSnapshot"), std::nullopt);
    EXPECT_EQ(store.read("halvorn.language"), "ru");

    // 3 << 20 is 3,145,728 characters; with the 12 around them the snapshot file must hold
    // 3,145,740 bytes.
    const std::string big(3 << 20, 'x');
    const std::string snapshot = "{\"files\":\"" + big + "\"}";
    ASSERT_TRUE(store.write("halvorn.containerBrowserSnapshot", snapshot));
    EXPECT_EQ(store.read("halvorn.containerBrowserSnapshot"), snapshot);
    // The name is built from the settings file's base name, so it lies next to settings.ini in the
    // same folder.
    EXPECT_EQ(store.snapshotPath(), dir.filePath("settings.containerBrowserSnapshot.json"));
    EXPECT_EQ(QFileInfo(store.snapshotPath()).size(), static_cast<qint64>(snapshot.size()));
    // A shorter snapshot replaces it whole.
    ASSERT_TRUE(store.write("halvorn.containerBrowserSnapshot", "{\"files\":[]}"));
    EXPECT_EQ(store.read("halvorn.containerBrowserSnapshot"), "{\"files\":[]}");
    // The settings file stays small, so small settings stay quick to write.
    EXPECT_TRUE(store.write("halvorn.uiScale", "1.2"));
    // The limit is far below the 3 MB just written, so it would be exceeded if that snapshot also
    // went into the INI file.
    EXPECT_LT(QFileInfo(path).size(), 4096);
    // Nothing but the two files is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

}  // namespace
}  // namespace halvorn

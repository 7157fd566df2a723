// The DATA, TEST and LOG pages on the real QML view, bound to a controller
// with fake services: keys found by objectName, clicked with QTest, and the
// controller's state and the items' properties read back.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

#include "tests/core/image/mtools_image.h"
#include "tests/ui/main_window/controller_fixture.h"

namespace halvorn::test {
namespace {

// Each test first gets a controller from make(), then showPage() binds a freshly built page to it,
// so make() has to come first. The helpers work on the page shown last: click() sends a real mouse
// press to the view, and shown() settles pending removals before it looks. What a click did is
// then read from the controller, the log or the item's own properties, after settle() where the
// work is queued.
class PagesTest : public ControllerTest {
protected:
    // Builds one page, as the page bay does, bound to the controller.
    QQuickItem* showPage(const QString& name) {
        // A second call destroys the earlier view and the page it owns, so item pointers taken
        // from that page must not be used afterwards.
        view_ = std::make_unique<QQuickView>();
        QQmlComponent component(view_->engine(), QUrl("qrc:/Halvorn/pages/" + name + ".qml"));
        // The controller goes in as an initial property so that it is set before the page's
        // bindings are first evaluated; setting it after creation would let them run once against
        // nothing.
        QObject* object =
            component.createWithInitialProperties({{"controller", QVariant::fromValue<QObject*>(controller.get())}});
        EXPECT_TRUE(object) << component.errorString().toStdString();
        auto* page = qobject_cast<QQuickItem*>(object);
        if (!page) return nullptr;
        // The two parents do different jobs: the QObject parent makes the view own and delete the
        // page, while the parent item puts it in the scene so that it is drawn and receives
        // clicks.
        page->setParent(view_.get());
        page->setParentItem(view_->contentItem());
        view_->resize(1600, 900);
        view_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        page_ = page;
        return page;
    }

    // Searches depth first, the root before its children, and returns the first match. It walks
    // the visual children rather than the QObject children, so rows that a table creates are found
    // too. Hidden items also match, which is why callers check visibility themselves.
    QQuickItem* find(const QString& name, QQuickItem* root = nullptr) {
        root = root ? root : page_;
        if (!root) return nullptr;
        if (root->objectName() == name) return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* hit = find(name, child)) return hit;
        }
        return nullptr;
    }

    // A failed ASSERT here leaves only this helper; the calling test records the failure and
    // carries on with its next line.
    void click(const QString& name) {
        QQuickItem* item = find(name);
        ASSERT_TRUE(item) << name.toStdString();
        ASSERT_TRUE(item->isVisible()) << name.toStdString();
        // QTest wants window coordinates, so the item's centre is mapped through its parents to
        // the scene: a 100 by 40 key whose corner lies at (20, 30) is clicked at (70, 50).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(view_.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCoreApplication::processEvents();
    }

    bool shown(const QString& name) {
        // A table drops removed rows at its next layout, as the next frame would.
        if (QQuickItem* table = find(QStringLiteral("browserTable"))) QMetaObject::invokeMethod(table, "forceLayout");
        // Items released with deleteLater() stay in the item tree until their deferred delete is
        // delivered. Without this, find() could still return a row that has already been removed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }

    // Members of the derived class are destroyed before those of the base, so the view and its
    // bindings go before the fixture's members do.
    std::unique_ptr<QQuickView> view_;
    QQuickItem* page_ = nullptr;
};

TEST_F(PagesTest, TestPageOpenKeysAppearWithAPackageAndVanishOnANewLoad) {
    writeFile(source->path() / "DISK" / "SONG.MID", smallMidi());
    auto& c = make();
    loadFolder(source->path() / "DISK");
    showPage("TestPage");
    const QStringList openKeys{"openPackageKey", "openMidiKey", "openDebugKey"};
    for (const QString& key : openKeys) EXPECT_FALSE(shown(key)) << key.toStdString();

    c.runAction("backupDisk");
    settle();
    ASSERT_FALSE(c.currentPackagePath().isEmpty());
    for (const QString& key : openKeys) EXPECT_TRUE(shown(key)) << key.toStdString();
    click("openMidiKey");
    ASSERT_EQ(launcher.runs.size(), 1u);

    loadFolder(source->path() / "DISK");
    for (const QString& key : openKeys) EXPECT_FALSE(shown(key)) << key.toStdString();
}

TEST_F(PagesTest, TestPageOpensTheFilesInsideADiskImage) {
    const test_support::TempFolder imageFolder;
    const auto image = test_support::buildImage(imageFolder, "DISK.IMG", "720", "SONGS", test_support::fixtureFiles());
    auto& c = make();
    showPage("TestPage");
    QQuickItem* key = find("openImageContentsKey");
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->isVisible());
    // Before an image is loaded the key is visible but disabled, unlike the package keys, which
    // are hidden. The same item is checked again below because its enabled state follows the
    // controller without the page being rebuilt.
    EXPECT_FALSE(key->isEnabled());

    c.loadImage(QString::fromStdString(image.string()));
    settle();
    ASSERT_TRUE(key->isEnabled());
    click("openImageContentsKey");
    settle();
    EXPECT_EQ(c.sourceKind(), "image-contents");
    EXPECT_FALSE(key->isEnabled());
}

TEST_F(PagesTest, TestPageScanDiskOnlyAppendsTheListingLine) {
    writeFile(source->path() / "DISK" / "A.MID", smallMidi());
    writeFile(source->path() / "DISK" / "B.MID", smallMidi());
    // The explicit length counts three control bytes, 18 characters of text and the literal's
    // closing null byte, 22 in all.
    writeFile(source->path() / "DISK" / "NOTES.BIN", std::string("\x01\x02\x03 not a Yamaha file", 22));
    const struct {
        bool load;
        std::string line;
    } cases[] = {
        {false, "No source selected. Use folder, image, or mock mode."},
        {true, "Current listing: 3 files, 1 unsupported preserved as raw."},
    };
    // Both cases get their own controller and page, so the empty case runs with no source and the
    // second counts just the three files written above, of which NOTES.BIN is the unsupported one.
    for (const auto& k : cases) {
        auto& c = make();
        if (k.load) loadFolder(source->path() / "DISK");
        showPage("TestPage");
        // These values are taken after the page is up and before the click, so the comparisons
        // below see just what the key did: one more log line and nothing else moved.
        const std::size_t before = logSize();
        const QString lcd = c.lcdStatus();
        const QString selected = c.selectedNodeId();
        const int files = c.fileCount();
        click("scanListingKey");
        settle();
        ASSERT_EQ(logSize(), before + 1) << k.line;
        EXPECT_EQ(lastMessage(), k.line);
        EXPECT_FALSE(c.busy());
        EXPECT_EQ(c.lcdStatus(), lcd);
        EXPECT_EQ(c.selectedNodeId(), selected);
        EXPECT_EQ(c.fileCount(), files);
        EXPECT_EQ(c.page(), "rescue");
    }
}

TEST_F(PagesTest, LogCopyLabelReturnsAfter1200msAndTheBoxFollowsTheEnd) {
    auto& c = make();
    showPage("LogPage");
    QQuickItem* copy = find("copyLogKey");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->property("text").toString(), "Copy");
    click("copyLogKey");
    EXPECT_EQ(copy->property("text").toString(), "Log copied");
    EXPECT_EQ(lastMessage(), "Log copied.");
    // The fake clock stops one millisecond short of the limit, 1199 of 1200, and the next step
    // crosses it, which pins the delay exactly without real waiting.
    clock.advance(std::chrono::milliseconds(1199));
    EXPECT_EQ(copy->property("text").toString(), "Log copied");
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(copy->property("text").toString(), "Copy");

    for (int i = 0; i < 80; ++i) c.appendLog(QString("line %1").arg(i));
    QQuickItem* box = find("logBox");
    ASSERT_TRUE(box);
    // The furthest scroll position is the content height less the visible height: 2000 of text in
    // a box of 600 gives 1400. It must be above zero, or a box that never scrolled would pass as
    // well.
    const qreal end = box->property("contentHeight").toReal() - box->height();
    ASSERT_GT(end, 0);
    EXPECT_DOUBLE_EQ(box->property("contentY").toReal(), end);

    c.clearLog();
    c.clearLog();  // leaves only "Log cleared."
    EXPECT_TRUE(find("logText")->property("text").toString().endsWith("Log cleared."));
}

TEST_F(PagesTest, DataPageActivatingAContainerTogglesAndSelectsIt) {
    auto& c = make();
    c.loadMockDisk();
    settle();
    showPage("DataPage");
    const QString container = "container:mock-3";
    // Starting from another selected node makes the first click prove that it moves the selection
    // as well as expanding the container.
    c.selectNode("file:mock-0");

    click("row:" + container);
    EXPECT_EQ(c.selectedNodeId(), container);
    EXPECT_EQ(c.expandedNodeIds(), QStringList{container});
    EXPECT_TRUE(shown("row:group:mock-3:songs"));

    click("row:" + container);
    EXPECT_EQ(c.selectedNodeId(), container);
    EXPECT_TRUE(c.expandedNodeIds().isEmpty());
    EXPECT_FALSE(shown("row:group:mock-3:songs"));

    // A file row only selects; the selection panel follows.
    click("row:file:mock-0");
    EXPECT_EQ(c.selectedNodeId(), "file:mock-0");
    EXPECT_TRUE(c.expandedNodeIds().isEmpty());
    EXPECT_TRUE(shown("info:file"));
}

}  // namespace
}  // namespace halvorn::test

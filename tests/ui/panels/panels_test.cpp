// The panel components as a window shows them: states read back from the
// items, pointer and keyboard input through QTest, intent seen as signals.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Loads small pieces of QML into a real window, drives them with mouse, keys and property writes,
// and reads the outcome back from item properties. A test calls load first, then reaches named
// items through find and acts on them with click. The window is shared state: every load replaces
// it together with its items, so pointers from an earlier load must not be used again. The browser
// fixture builds on this by recording the panel's signals in a list on the root item.
class PanelsTest : public ::testing::Test {
protected:
    // Loads one QML item (with the style and panels imported) into a shown window.
    QQuickItem* load(const QByteArray& body) {
        // Replacing the view destroys the previous window and the item parented to it, so a loop
        // can load a fresh component for each case.
        view_ = std::make_unique<QQuickView>();
        QQmlComponent component(view_->engine());
        component.setData(
            "import QtQuick\nimport \"qrc:/Halvorn/style\"\nimport \"qrc:/Halvorn/panels\"\n"
            "import \"qrc:/PanelsTest\"\n" +
                body,
            QUrl(QStringLiteral("qrc:/PanelsTest/inline.qml")));
        QObject* object = component.create(view_->engine()->rootContext());
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded with the QML errors and null is returned, so each caller has to check the
        // result before using it.
        EXPECT_TRUE(object) << component.errorString().toStdString();
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) return nullptr;
        // Two parents are needed: the QObject parent makes the view delete the item, and the
        // parent item puts it into the scene, without which it would be neither drawn nor
        // clickable.
        item->setParent(view_.get());
        item->setParentItem(view_->contentItem());
        // The window takes the item's size but is at least 100 by 100, so an item that reports no
        // size still gets a usable window: a 120 wide key with a height of 40 gives 120 by 100.
        view_->resize(qMax(100, int(item->width())), qMax(100, int(item->height())));
        view_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        return item;
    }

    // The style singleton is shared by every view of the engine; the loaded
    // item offers a function that switches its reduced-motion flag.
    static void setReduced(QQuickItem* root, bool on) {
        // The root's QML has to declare setReduced(on) itself; the result of the call is not
        // checked. The argument goes in as a QVariant because untyped QML function parameters have
        // that type.
        QMetaObject::invokeMethod(root, "setReduced", Q_ARG(QVariant, on));
    }

    // Items made by repeaters and list views are found through the item tree.
    static QQuickItem* find(QQuickItem* root, const QString& name) {
        // Accepting null lets the result of a failed lookup be passed on; the caller's own
        // assertion then reports it.
        if (!root) return nullptr;
        // The search is depth first, starts with the root itself and returns the first exact
        // match, so object names should be unique within one loaded piece.
        if (root->objectName() == name) return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* hit = find(child, name)) return hit;
        }
        return nullptr;
    }
    // Counts the root as well as everything below it. Unlike find it does not accept null, so the
    // root must be checked beforehand.
    static int countPrefixed(QQuickItem* root, const QString& prefix) {
        int n = root->objectName().startsWith(prefix) ? 1 : 0;
        for (QQuickItem* child : root->childItems()) n += countPrefixed(child, prefix);
        return n;
    }

    // A negative x stands for the centre of the item: a key 300 wide and 54 high is clicked at
    // (150, 27). The assertion leaves only this helper, so after a missing item the test records a
    // failure and carries on.
    void click(QQuickItem* item, QPointF at = QPointF(-1, -1)) {
        ASSERT_TRUE(item);
        const QPointF local = at.x() < 0 ? QPointF(item->width() / 2, item->height() / 2) : at;
        // QTest expects window coordinates, so the item's local point is mapped to the scene
        // first.
        QTest::mouseClick(view_.get(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(local).toPoint());
    }

    std::unique_ptr<QQuickView> view_;
};

TEST_F(PanelsTest, ActionKeyShowsAvailabilityActivityAndKeepsItsLookWhenDisabled) {
    struct Case {
        bool available, active, enabled;
        const char* strip;
        bool pulsing;
        int presses;
    };
    // The three inputs act independently: the strip's colour follows available, pulsing follows
    // active and the number of presses follows enabled.
    const Case cases[] = {
        {true, false, true, "green", false, 1},
        {false, false, true, "amber", false, 1},  // unavailable but still pressable (EXPORT MIDI)
        {true, true, false, "green", true, 0},    // busy: active and disabled
        {false, true, false, "amber", true, 0},
        {false, false, false, "amber", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.available << c.active << c.enabled);
        // The press counter is a property of the loaded item and so starts at zero in each case.
        // The leading QByteArray is what makes the following + signs join strings.
        QQuickItem* key =
            load(QByteArray("ActionKey { width: 300; property int presses: 0; onActivated: presses++\n") +
                 "available: " + (c.available ? "true" : "false") + "; active: " + (c.active ? "true" : "false") +
                 "; enabled: " + (c.enabled ? "true" : "false") + "; text: 'BACKUP DISK' }");
        ASSERT_TRUE(key);
        EXPECT_EQ(key->property("stripState").toString().toStdString(), c.strip);
        EXPECT_EQ(key->property("stripPulsing").toBool(), c.pulsing);
        // Holds for the disabled cases too, unlike PanelKey, which fades when disabled.
        EXPECT_DOUBLE_EQ(key->opacity(), 1.0);
        click(key);
        EXPECT_EQ(key->property("presses").toInt(), c.presses);
    }
}

TEST_F(PanelsTest, ReducedMotionStopsLedPulsesButNotTheActiveStrip) {
    QQuickItem* root = load(
        "Item { width: 400; height: 100\n"
        "  function setReduced(on) { Style.reducedMotion = on }\n"
        "  Row { Led { objectName: 'off' } Led { objectName: 'green'; ledState: 'green' }\n"
        "        Led { objectName: 'yellow'; ledState: 'yellow' } Led { objectName: 'red'; ledState: 'red' }\n"
        "        ActionKey { objectName: 'action'; width: 200; active: true } } }");
    ASSERT_TRUE(root);
    struct Expect {
        const char* name;
        bool lit;
        const char* colour;
    };
    // The first lamp is given no ledState in the QML, so it also covers the default, which must be
    // dark.
    const Expect leds[] = {
        {"off", false, "#0c0f0c"}, {"green", true, "#52df5f"}, {"yellow", true, "#d7dc42"}, {"red", true, "#e74742"}};
    for (bool reduced : {false, true}) {
        setReduced(root, reduced);
        for (const Expect& e : leds) {
            SCOPED_TRACE(testing::Message() << e.name << " reduced=" << reduced);
            QQuickItem* led = find(root, QString::fromLatin1(e.name));
            ASSERT_TRUE(led);
            EXPECT_EQ(led->property("lit").toBool(), e.lit);
            EXPECT_EQ(led->property("lampColor").value<QColor>().name().toStdString(), e.colour);
            // A dark lamp does not pulse in either mode, and a lit one pulses only while motion is
            // allowed. Its lit state and colour are the same in both passes, so the lamp still
            // tells its state without movement.
            EXPECT_EQ(led->property("pulsing").toBool(), e.lit && !reduced);
        }
        EXPECT_TRUE(find(root, QStringLiteral("action"))->property("stripPulsing").toBool());
    }
    setReduced(root, false);
}

TEST_F(PanelsTest, PanelKeyReactsOnlyWhenEnabled) {
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        QQuickItem* key =
            load(QByteArray("PanelKey { width: 120; text: 'Source Folder'; wrap: true; property int presses: 0; "
                            "onActivated: presses++; enabled: ") +
                 (enabled ? "true" : "false") + " }");
        ASSERT_TRUE(key);
        EXPECT_DOUBLE_EQ(key->opacity(), enabled ? 1.0 : 0.42);
        click(key);
        // Key events go to the item with active focus, so focus is set explicitly instead of
        // relying on the click to do it.
        key->forceActiveFocus();
        QTest::keyClick(view_.get(), Qt::Key_Space);
        // An enabled key counts two presses, one from the click and one from Space; a disabled one
        // must ignore both.
        EXPECT_EQ(key->property("presses").toInt(), enabled ? 2 : 0);
    }
}

TEST_F(PanelsTest, MeterLightsTheGivenNumberOfSegmentsFromTheLeft) {
    // Pairs of requested and expected lit segments. Values outside 0 to 48 are clamped: 60 lights
    // all 48 and -3 lights none.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {24, 24}, {48, 48}, {60, 48}, {-3, 0}};
    for (auto [given, lit] : cases) {
        SCOPED_TRACE(given);
        QQuickItem* meter = load("MeterSegments { width: 600; litCount: " + QByteArray::number(given) + " }");
        ASSERT_TRUE(meter);
        int litSeen = 0;
        int lastLit = -1;
        for (int i = 0; i < 48; ++i) {
            QQuickItem* segment = find(meter, QStringLiteral("segment%1").arg(i));
            // A missing segment ends the test, so this also proves that segment0 to segment47
            // exist whatever the lit count is.
            ASSERT_TRUE(segment) << i;
            if (segment->property("lit").toBool()) {
                ++litSeen;
                lastLit = i;
            }
        }
        EXPECT_EQ(litSeen, lit);
        // Together with the count this rules out gaps: for 24 the last lit index must be 23, which
        // leaves room for exactly the segments 0 to 23. For 0 it keeps its starting value of -1.
        EXPECT_EQ(lastLit, lit - 1);  // lit from the left, no gaps
    }
}

// Adds a browser panel fed with sample data. Its handlers append "activate <id>" or "filter <key>"
// to the root's log property, so signals can be compared as text in the order they came.
class BrowserPanelTest : public PanelsTest {
protected:
    // The extra text is inserted inside the BrowserPanel element, before its closing brace, so it
    // can set or override nothing but members of that panel.
    QQuickItem* loadBrowser(const QByteArray& extra = {}) {
        QQuickItem* root = load(
            "Item { width: 820; height: 390\n"
            "  property var log: []\n"
            "  SampleData { id: sample }\n"
            "  BrowserPanel { objectName: 'browser'; anchors.fill: parent; rows: sample.rows\n"
            "    categories: sample.categories; chips: sample.chips; emptyText: 'No files in this category.'\n"
            "    onActivateRequested: (id) => log = log.concat(['activate ' + id])\n"
            "    onFilterRequested: (key) => log = log.concat(['filter ' + key])\n" +
            extra + "  } }");
        return root;
    }
    // Returns everything recorded since the load; nothing clears it, so a later step has to skip
    // the earlier entries.
    QStringList log(QQuickItem* root) { return root->property("log").toStringList(); }
};

// The panel only reports which row was activated; opening and selecting is the owner's decision.
TEST_F(BrowserPanelTest, ActivatingARowReportsItsId) {
    QQuickItem* root = loadBrowser();
    ASSERT_TRUE(root);
    click(find(root, QStringLiteral("row:container:mock-3")));
    click(find(root, QStringLiteral("row:file:mock-1")));
    EXPECT_EQ(log(root),
              (QStringList{QStringLiteral("activate container:mock-3"), QStringLiteral("activate file:mock-1")}));

    // Keyboard: the focused table activates its current row with Enter.
    auto* table = find(root, QStringLiteral("browserTable"));
    ASSERT_TRUE(table);
    table->forceActiveFocus();
    // The index counts from zero over the visible rows, so 4 is the fifth row of the sample data.
    table->setProperty("currentIndex", 4);  // the SysEx folder
    QTest::keyClick(view_.get(), Qt::Key_Return);
    // The first two entries come from the clicks above. What is left must be exactly one entry, so
    // Enter may not report the row twice.
    EXPECT_EQ(log(root).mid(2), QStringList{QStringLiteral("activate group:mock-3:sysex")});
}

TEST_F(BrowserPanelTest, ChoosingACategoryAsksForThatFilter) {
    QQuickItem* root = loadBrowser();
    ASSERT_TRUE(root);
    click(find(root, QStringLiteral("category:sequences")));
    // Comparing the whole log also shows that choosing a category does not activate a row.
    EXPECT_EQ(log(root), QStringList{QStringLiteral("filter sequences")});
    EXPECT_TRUE(find(root, QStringLiteral("chip:containers"))->property("lit").toBool());
    EXPECT_FALSE(find(root, QStringLiteral("chip:all"))->property("lit").toBool());
}

TEST_F(BrowserPanelTest, RowsShowTheirCellTextsAndAnEmptyModelShowsTheEmptyText) {
    QQuickItem* root = loadBrowser();
    ASSERT_TRUE(root);
    auto* browser = find(root, QStringLiteral("browser"));
    EXPECT_EQ(browser->property("rowCount").toInt(), 8);
    EXPECT_FALSE(find(root, QStringLiteral("browserEmpty"))->isVisible());

    // Swaps the model of a panel that is already showing rows, so the change to the empty state is
    // tested and not just an empty start.
    browser->setProperty("rows", QVariant::fromValue(QVariantList{}));
    EXPECT_EQ(browser->property("rowCount").toInt(), 0);
    auto* empty = find(root, QStringLiteral("browserEmpty"));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->property("text").toString(), QStringLiteral("No files in this category."));
}

TEST_F(PanelsTest, SelectionPanelShowsRowsAndHexOrTheEmptyNote) {
    struct Case {
        const char* selection;
        int rows;
        bool hex;
        bool empty;
    };
    // The selection is a QML expression pasted into the source. The object literals stand in
    // parentheses because a bare brace after the colon would be read as a block of code. The
    // second case shows that missing hex hides only the hex box; the empty note depends on the
    // rows and appears in the last case.
    const Case cases[] = {
        {"sample.nodeSelection", 8, true, false},
        {"({ rows: sample.nodeSelection.rows, hex: '' })", 8, false, false},
        {"sample.fileSelection", 4, true, false},
        {"({})", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        QQuickItem* root = load(
            QByteArray(
                "Item { width: 590; height: 300; SampleData { id: sample }\n"
                "  SelectionPanel { objectName: 'selection'; anchors.fill: parent; emptyText: 'Awaiting disk scan.'\n"
                "    selection: ") +
            c.selection + " } }");
        ASSERT_TRUE(root);
        // Each shown row is an item whose name starts with "info:", so the count equals the number
        // of rows displayed.
        EXPECT_EQ(countPrefixed(root, QStringLiteral("info:")), c.rows);
        EXPECT_EQ(find(root, QStringLiteral("hexBox"))->isVisible(), c.hex);
        EXPECT_EQ(find(root, QStringLiteral("selectionEmpty"))->isVisible(), c.empty);
    }
}

// Row height serves as the sign of wrapping: a value cut to one line would keep the row low.
TEST_F(PanelsTest, SelectionValuesWrapInsteadOfBeingCut) {
    QQuickItem* root = load(
        "Item { width: 300; height: 300; SampleData { id: sample }\n"
        "  SelectionPanel { anchors.fill: parent; detached: true; selection: sample.fileSelection } }");
    ASSERT_TRUE(root);
    QQuickItem* row = find(root, QStringLiteral("info:file"));
    ASSERT_TRUE(row);
    EXPECT_GT(row->height(), 30.0);  // the unbroken 61-character name takes several lines
}

TEST_F(PanelsTest, LcdRedrawReplaysItsEffectsUnlessMotionIsReduced) {
    QQuickItem* root = load(
        "Item { width: 322; height: 114\n"
        "  function setReduced(on) { Style.reducedMotion = on }\n"
        "  Lcd { objectName: 'lcd'; anchors.fill: parent; title: 'HALVORN'; message: 'INSERT DISK / SELECT IMAGE'\n"
        "        statsLeft: 'POWER ON'; statsRight: '00'; welcomeText: 'Welcome!' } }");
    ASSERT_TRUE(root);
    QQuickItem* lcd = find(root, QStringLiteral("lcd"));
    QQuickItem* message = find(root, QStringLiteral("lcdMessage"));
    ASSERT_TRUE(lcd && message);
    // The settling effect fades the line around the message, so opacity is read from the parent
    // and not from the text item.
    QQuickItem* messageLine = message->parentItem();

    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        // The flag is set before the phase changes, so that the effects they start already run
        // under it.
        setReduced(root, reduced);
        lcd->setProperty("bootPhase", QStringLiteral("booting"));
        // Adding one guarantees a changed value in both passes; writing the same number again
        // would not count as a new draw.
        lcd->setProperty("drawSerial", lcd->property("drawSerial").toInt() + 1);
        // A new draw starts dim (settle and flicker); without motion it stands at once.
        EXPECT_EQ(messageLine->opacity() < 1.0, !reduced);
        // No events are processed between the property writes and these reads, so the effects are
        // seen at their starting values.
        EXPECT_EQ(lcd->property("powerLevel").toReal() < 1.0, !reduced);
        EXPECT_EQ(lcd->property("cursorBlinking").toBool(), !reduced);
        EXPECT_EQ(lcd->property("sweeping").toBool(), !reduced);

        lcd->setProperty("bootPhase", QStringLiteral("welcome"));
        EXPECT_TRUE(find(root, QStringLiteral("lcdWelcome"))->isVisible());
        EXPECT_FALSE(message->isVisible());
        EXPECT_EQ(lcd->property("cursorBlinking").toBool(), !reduced);
        // The greeting grows from 88 %; without motion it stands at 90 %.
        EXPECT_DOUBLE_EQ(lcd->property("welcomeScale").toReal(), reduced ? 0.90 : 0.88);
        // Leaves the greeting, so the second pass enters booting and welcome afresh with motion
        // reduced.
        lcd->setProperty("bootPhase", QStringLiteral("ready"));
    }
    setReduced(root, false);
}

}  // namespace

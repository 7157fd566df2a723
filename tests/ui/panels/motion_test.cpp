// The animations as the clock runs: a stepped animation driver replaces the
// real one, so every value is read at an exact moment and nothing sleeps.
#include <gtest/gtest.h>

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

namespace {

class SteppedDriver final : public QAnimationDriver {
public:
    // Animations started since the last step join the clock through posted
    // events first, then the clock moves to `ms`.
    void to(qint64 ms) {
        QCoreApplication::processEvents();
        now_ = ms;
        advance();
    }
    [[nodiscard]] qint64 elapsed() const override { return now_; }

private:
    qint64 now_ = 0;
};

class MotionTest : public ::testing::Test {
protected:
    void SetUp() override { driver_.install(); }
    void TearDown() override {
        view_.reset();
        driver_.uninstall();
    }

    QQuickItem* load(const QByteArray& body) {
        view_ = std::make_unique<QQuickView>();
        QQmlComponent component(view_->engine());
        component.setData("import QtQuick\nimport \"qrc:/Halvorn/style\"\nimport \"qrc:/Halvorn/panels\"\n" + body,
                          QUrl(QStringLiteral("qrc:/PanelsTest/motion.qml")));
        auto* item = qobject_cast<QQuickItem*>(component.create(view_->engine()->rootContext()));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        if (!item) return nullptr;
        item->setParent(view_.get());
        item->setParentItem(view_->contentItem());
        // While only pauses run, Qt sleeps on a wall-clock timer instead of the
        // driver; one endless tween keeps every animation on the stepped clock.
        QQmlComponent keeper(view_->engine());
        keeper.setData(
            "import QtQuick\nItem { NumberAnimation on x { from: 0; to: 1; duration: 1000; "
            "loops: Animation.Infinite } }",
            QUrl(QStringLiteral("qrc:/PanelsTest/keeper.qml")));
        if (auto* keep = qobject_cast<QQuickItem*>(keeper.create(view_->engine()->rootContext()))) {
            keep->setParent(view_.get());
            keep->setParentItem(view_->contentItem());
        }
        view_->resize(400, 200);
        view_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        return item;
    }
    static QQuickItem* find(QQuickItem* root, const QString& name) {
        if (root->objectName() == name) return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* hit = find(child, name)) return hit;
        }
        return nullptr;
    }
    static double real(QObject* o, const char* name) { return o->property(name).toDouble(); }

    // Moments from `start` on, with the value expected there (±0.005).
    struct Moment {
        qint64 at;
        double value;
    };
    void expectCourse(qint64 start, const std::vector<Moment>& course, const std::function<double()>& read) {
        for (const Moment& m : course) {
            driver_.to(start + m.at);
            EXPECT_NEAR(read(), m.value, 0.005) << "at " << m.at << " ms";
        }
    }

    SteppedDriver driver_;
    std::unique_ptr<QQuickView> view_;
};

const QByteArray kLcd =
    "Item { width: 322; height: 114\n"
    "  function setReduced(on) { Style.reducedMotion = on }\n"
    "  Lcd { objectName: 'lcd'; anchors.fill: parent; bootPhase: 'ready'; title: 'HALVORN'\n"
    "        message: 'INSERT DISK / SELECT IMAGE'; statsLeft: 'POWER ON'; statsRight: '00'\n"
    "        welcomeText: 'Welcome!' } }";

TEST_F(MotionTest, LcdPowerUpFlickerSettleAndGreetingFollowTheirCourses) {
    QQuickItem* root = load(kLcd);
    ASSERT_TRUE(root);
    QQuickItem* lcd = find(root, QStringLiteral("lcd"));
    QQuickItem* title = find(root, QStringLiteral("lcdTitle"));
    QQuickItem* messageLine = find(root, QStringLiteral("lcdMessage"))->parentItem();

    // Power-up: brightness 42 → 72 % at 40 % of 1.5 s → 100 %, contrast 84 → 92 → 100 %.
    driver_.to(1000);
    lcd->setProperty("bootPhase", QStringLiteral("booting"));
    expectCourse(1000, {{0, 0.42}, {600, 0.72}, {1500, 1.0}, {4000, 1.0}}, [&] { return real(lcd, "powerLevel"); });
    driver_.to(10000);
    lcd->setProperty("bootPhase", QStringLiteral("ready"));
    lcd->setProperty("bootPhase", QStringLiteral("booting"));
    expectCourse(10000, {{0, 0.84}, {600, 0.92}, {1500, 1.0}}, [&] { return real(lcd, "contrastLevel"); });
    // Eased out: more than half of the first stretch is covered at its middle.
    driver_.to(20000);
    lcd->setProperty("bootPhase", QStringLiteral("ready"));
    lcd->setProperty("bootPhase", QStringLiteral("booting"));
    driver_.to(20300);
    EXPECT_GT(real(lcd, "powerLevel"), 0.57 + 0.02);

    // A new draw while booting: the lines flicker 30 %, 88 % at 35 %, 48 % at 55 %,
    // 100 % at the end of 0.36 s, in two hard steps per stretch.
    driver_.to(30000);
    lcd->setProperty("drawSerial", 1);
    expectCourse(30000,
                 {{0, 0.30}, {50, 0.30}, {70, 0.59}, {126, 0.88}, {162, 0.68}, {198, 0.48}, {279, 0.74}, {360, 1.0}},
                 [&] { return title->opacity(); });

    // Outside booting a new draw only settles the message: 62 % and 1 px low to in place over 0.18 s.
    lcd->setProperty("bootPhase", QStringLiteral("ready"));
    driver_.to(40000);
    const double restY = messageLine->y();
    lcd->setProperty("drawSerial", 2);
    expectCourse(40000, {{0, 0.62}, {180, 1.0}}, [&] { return messageLine->opacity(); });
    EXPECT_DOUBLE_EQ(messageLine->y(), restY);
    EXPECT_DOUBLE_EQ(title->opacity(), 1.0);

    // The greeting over 5 s: size 88 → 107 %, opacity 68 → 96 % at 35 % → 100 %, brightness 90 → 103 %.
    driver_.to(50000);
    lcd->setProperty("bootPhase", QStringLiteral("welcome"));
    QQuickItem* welcome = find(root, QStringLiteral("lcdWelcome"));
    expectCourse(50000, {{0, 0.68}, {1750, 0.96}, {5000, 1.0}}, [&] { return welcome->opacity(); });
    EXPECT_NEAR(real(lcd, "welcomeScale"), 1.07, 0.001);
    EXPECT_NEAR(real(lcd, "welcomeBrightness"), 1.03, 0.001);
    driver_.to(60000);
    EXPECT_NEAR(real(lcd, "welcomeScale"), 1.07, 0.001);  // the end state is kept
}

TEST_F(MotionTest, CursorBlinksAndLightBandSweepsOnTheirBeats) {
    QQuickItem* root = load(kLcd);
    ASSERT_TRUE(root);
    QQuickItem* cursor = find(root, QStringLiteral("lcdCursor"));
    ASSERT_TRUE(cursor);
    // 72 % for the first 53 % of 1.35 s, 12 % for the rest; the cycle repeats.
    // The blink started with the window; measure from its next bright edge.
    qint64 t = 0;
    while (cursor->opacity() > 0.5 && t < 2000) driver_.to(t += 5);
    while (cursor->opacity() < 0.5 && t < 4000) driver_.to(t += 5);
    const qint64 edge = t;
    expectCourse(edge, {{10, 0.72}, {700, 0.72}, {730, 0.12}, {1340, 0.12}, {1360, 0.72}, {2050, 0.72}, {2090, 0.12}},
                 [&] { return cursor->opacity(); });

    // The band rests left until 72 % of 8.5 s, crosses to the right by 88 %, rests there, and starts over.
    QMetaObject::invokeMethod(root, "setReduced", Q_ARG(QVariant, true));
    driver_.to(t += 100);
    QMetaObject::invokeMethod(root, "setReduced", Q_ARG(QVariant, false));
    QQuickItem* lcd = find(root, QStringLiteral("lcd"));
    expectCourse(t, {{0, -0.92}, {6100, -0.92}, {6800, 0.0}, {7480, 0.92}, {8490, 0.92}, {8600, -0.92}},
                 [&] { return real(lcd, "sweepShift"); });
}

TEST_F(MotionTest, LedPulsesBreatheAtTheirColoursPace) {
    QQuickItem* root = load(
        "Row { Led { objectName: 'green'; ledState: 'green' } Led { objectName: 'yellow'; ledState: 'yellow' }\n"
        "      Led { objectName: 'red'; ledState: 'red' }\n"
        "      ActionKey { objectName: 'key'; width: 300; height: 54; text: 'SCAN'; active: true } }");
    ASSERT_TRUE(root);
    // Every pulse starts over at one known moment: lamps off and on again, the key idle and active again.
    driver_.to(1000);
    for (const char* led : {"green", "yellow", "red"}) {
        QQuickItem* item = find(root, QString::fromLatin1(led));
        item->setProperty("ledState", QStringLiteral("off"));
        item->setProperty("ledState", QString::fromLatin1(led));
    }
    find(root, QStringLiteral("key"))->setProperty("active", false);
    find(root, QStringLiteral("key"))->setProperty("active", true);
    struct Case {
        const char* name;
        const char* pulse;  // object name of the pulse's owner
        qint64 period;
        int index;  // cases run one after the other on the one clock
    };
    for (const Case& c : {Case{"green", "green", 2800, 0}, Case{"yellow", "yellow", 1500, 1},
                          Case{"red", "red", 1200, 2}, Case{"strip", "key", 1200, 3}}) {
        SCOPED_TRACE(c.name);
        QQuickItem* owner = find(root, QString::fromLatin1(c.pulse));
        ASSERT_TRUE(owner);
        QObject* pulse = nullptr;
        for (QObject* child : owner->findChildren<QObject*>()) {
            if (child->property("animating").isValid() && child->property("duration").isValid()) pulse = child;
        }
        ASSERT_TRUE(pulse);
        // 90 % → 115 % at the half → 90 %, whole cycles on (42 s is a multiple of every period).
        const qint64 base = 1000 + 42000 * (1 + c.index);
        expectCourse(base, {{0, 0.90}}, [&] { return real(pulse, "value"); });
        // Eased in and out: slow off the low end, at the middle of the swing a quarter of the way.
        driver_.to(base + c.period / 20);
        EXPECT_LT(real(pulse, "value"), 0.90 + 0.25 * 0.1);
        expectCourse(base, {{c.period / 4, 1.025}, {c.period / 2, 1.15}, {3 * c.period / 4, 1.025}, {c.period, 0.90}},
                     [&] { return real(pulse, "value"); });
    }
}

}  // namespace

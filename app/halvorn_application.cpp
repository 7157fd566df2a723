/*
 * Sets the program's identity and fonts, then builds the QML engine, the window shell and the
 * services, and ties the two windows to their controllers. start() keeps a fixed order: engine,
 * style, window shell, services, then the main window, whose creation calls the properties
 * provider that makes its settings channel and controller. Controllers and channels belong to
 * their windows, while the services belong to this object or its caller and have to outlive them.
 * Style values are read and written through small throw-away QML components.
 */
#include "app/halvorn_application.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScreen>
#include <QWindow>

#include "app/browser_window_shell.h"
#include "app/close_guard.h"
#include "host/qt_host_dialogs.h"
#include "ui/container_browser/container_browser_controller.h"
#include "ui/main_window/main_window_controller.h"
#include "ui/main_window/qt_controller_services.h"
#include "ui/main_window/qt_scheduler.h"
#include "ui/settings/qsettings_backend.h"
#include "ui/settings/settings_channel.h"

namespace halvorn {

// Has to run before a HalvornApplication is built without a settings backend: userSettings() picks
// the store by the organisation and application names set here.
void applyAppIdentity() {
    QCoreApplication::setApplicationName(QString::fromLatin1(AppConfig::packageName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(AppConfig::version));
    QCoreApplication::setOrganizationName(QString::fromLatin1(AppConfig::makerLabel));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(AppConfig::makerLabel) + QStringLiteral(".com"));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(AppConfig::productName));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppConfig::bundleIdentifier));
}

bool loadBundledFonts(QGuiApplication& app) {
    bool allLoaded = true;
    for (const char* face : {":/fonts/Inter-Regular.otf", ":/fonts/Inter-Medium.otf", ":/fonts/Inter-SemiBold.otf",
                             ":/fonts/Inter-Bold.otf", ":/fonts/Inter-ExtraBold.otf", ":/fonts/Inter-Black.otf",
                             ":/fonts/JetBrainsMono-Regular.ttf", ":/fonts/JetBrainsMono-Bold.ttf",
                             ":/fonts/JetBrainsMono-ExtraBold.ttf"}) {
        // addApplicationFont() gives -1 on failure and otherwise an id from 0 up. A failed face is
        // only noted, so the remaining ones still load.
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(face)) < 0) allLoaded = false;
    }
    // macOS keeps its own interface face; elsewhere the bundled one draws the
    // panel the same on every machine.
#ifdef Q_OS_MACOS
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
#else
    QFont font(QStringLiteral("Inter"));
#endif
    // The hint steers Qt to another sans face when the named family is missing.
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
    return allLoaded;
}

namespace {

std::unique_ptr<SettingsBackend> userSettings() {
    return std::make_unique<QSettingsBackend>(QCoreApplication::organizationName(),
                                              QCoreApplication::applicationName());
}

}  // namespace

HalvornApplication::HalvornApplication(std::unique_ptr<SettingsBackend> settings, QObject* parent)
    : QObject(parent), settings_(settings ? std::move(settings) : userSettings()) {}

HalvornApplication::~HalvornApplication() {
    // Windows first: their views still refer to the models and the engine, and
    // the main window takes its controller, which still uses the services.
    windows_.reset();
    // Left to the members' own order, the browser shell, declared after windows_, would go before
    // it, while the main window's controller still holds a pointer to the shell.
    browserShell_.reset();
    engine_.reset();
}

// Needs windows_, which the browser shell keeps a reference to. For the clipboard, sound, dialogs
// and launcher, an override means the real one is not made and its member stays null;
// makeController() repeats the same test, so it passes on whichever of the two exists.
void HalvornApplication::makeServices() {
    scheduler_ = std::make_unique<QtScheduler>();
    clock_ = std::make_unique<SystemClock>();
    runner_ = std::make_unique<ThreadPoolRunner>();
    snapshotRunner_ = std::make_unique<ThreadPoolRunner>();
    if (!overrides_.clipboard) clipboard_ = std::make_unique<QtClipboard>();
    if (!overrides_.sound) sound_ = std::make_unique<QtReadySound>(QUrl(QString::fromLatin1(kReadySoundUrl)));
    if (!overrides_.dialogs) dialogs_ = std::make_unique<host::QtHostDialogs>();
    if (!overrides_.launcher) launcher_ = std::make_unique<host::QtProcessLauncher>();
    browserShell_ = std::make_unique<WindowServiceBrowserShell>(*windows_);
}

// The controller is made a child of the window and is deleted with it, which also clears
// controller_. Until then it works with the plain pointers put into the services here, so none of
// them may be replaced or freed while the main window lives.
MainWindowController* HalvornApplication::makeController(SettingsChannel& settings, const QString& systemLanguage,
                                                         QObject& window) {
    MainWindowServices services;
    services.scheduler = overrides_.scheduler ? overrides_.scheduler : scheduler_.get();
    services.clock = clock_.get();
    services.settings = &settings.store();
    services.dialogs = overrides_.dialogs ? overrides_.dialogs : dialogs_.get();
    services.launcher = overrides_.launcher ? overrides_.launcher : launcher_.get();
    // Without an override the field keeps the default that MainWindowServices gives it.
    if (overrides_.environment) services.environment = *overrides_.environment;
    services.runner = overrides_.runner ? overrides_.runner : runner_.get();
    services.snapshotRunner = snapshotRunner_.get();
    services.clipboard = overrides_.clipboard ? overrides_.clipboard : clipboard_.get();
    services.sound = overrides_.sound ? overrides_.sound : sound_.get();
    services.browserWindows = browserShell_.get();
    services.systemLanguageTag = systemLanguage.toStdString();

    auto* controller = new MainWindowController(std::move(services), &window);
    browserShell_->attach(*controller);
    // The container browser docks itself by writing the dock event to the shared store.
    connect(&settings, &SettingsChannel::otherWindowChanged, controller,
            [controller](const QString& key) { controller->sharedSettingChanged(key.toStdString()); });
    return controller;
}

ContainerBrowserController* HalvornApplication::makeBrowserController(SettingsChannel& settings,
                                                                      const QString& systemLanguage, QObject& window) {
    ContainerBrowserServices services;
    services.settings = &settings;
    services.dialogs = overrides_.dialogs ? overrides_.dialogs : dialogs_.get();
    services.clock = clock_.get();
    services.runner = runner_.get();
    services.systemLanguageTag = systemLanguage.toStdString();
    auto* controller = new ContainerBrowserController(std::move(services), &window);
    // Dock Back: the shell closes the window; should it fail, the window closes itself.
    QPointer<QObject> view(&window);
    // Queued, so the controller has returned from emitting its signal before the window that owns
    // it is closed. The QPointer turns null if the window goes away in the meantime, and the cast
    // then yields null and nothing is closed.
    connect(
        controller, &ContainerBrowserController::closeRequested, this,
        [this, view] {
            if (windows_ && windows_->closeWindow(QString::fromLatin1(kContainerBrowserLabel))) return;
            if (auto* shown = qobject_cast<QWindow*>(view.data())) shown->close();
        },
        Qt::QueuedConnection);
    // This controller is started while its window's properties are still being gathered. The main
    // window's controller is started later, by start(), once its window and close guard exist.
    controller->start();
    return controller;
}

namespace {
QVariant evaluateOnStyle(QQmlEngine& engine, const QByteArray& body);
QColor styleGround(QQmlEngine& engine) {
    // A color property needs QtQuick; the style switch component imports only QtQml.
    return evaluateOnStyle(engine, "property var value: Style.windowGround").value<QColor>();
}
}  // namespace

std::optional<QString> HalvornApplication::start() {
    // The engine's existence marks the application as started; setReducedMotion() and
    // reducedMotion() go by the same test.
    if (engine_) return QStringLiteral("the application is already running");

    engine_ = std::make_unique<QQmlEngine>();
    // Before any view exists, so no animation starts only to be stopped.
    applyReducedMotion();
    windows_ = std::make_unique<WindowService>(*engine_);
    windows_->setGround(styleGround(*engine_));
    makeServices();
    // Every window gets its own handle on the shared store, so it hears the
    // other windows' changes and not its own.
    windows_->setPropertiesProvider([this](const QString& label, QObject& window) {
        // A child of the window, so the channel lasts as long as the view that uses it. A label
        // that matches neither window gets this property alone and no controller.
        auto* settings = new SettingsChannel(settings_, &window);
        QVariantMap properties{{QStringLiteral("settings"), QVariant::fromValue(settings)}};
        if (label == QLatin1String(kMainWindowLabel)) {
            // The first entry is the user's preferred language; value(0) gives an empty string
            // when the list is empty.
            const QString systemLanguage = QLocale::system().uiLanguages().value(0);
            mainSettings_ = settings;
            controller_ = makeController(*settings, systemLanguage, window);
            properties.insert(QStringLiteral("controller"), QVariant::fromValue(controller_.data()));
        } else if (label == QLatin1String(kContainerBrowserLabel)) {
            const QString systemLanguage = QLocale::system().uiLanguages().value(0);
            auto* browser = makeBrowserController(*settings, systemLanguage, window);
            properties.insert(QStringLiteral("controller"), QVariant::fromValue(browser));
        }
        return properties;
    });

    QString failure;
    auto onFailure = connect(windows_.get(), &WindowService::windowFailed, this,
                             [&failure](const QString&, const QString& error) { failure = error; });
    QQuickView* main = windows_->createWindow(mainWindowSpec());
    // The handler writes to a local variable of this call by reference, so it must be disconnected
    // before start() returns. Later failures would otherwise write to a dead variable.
    disconnect(onFailure);
    if (!main) {
        // They went with the view that failed.
        mainSettings_ = nullptr;
        controller_ = nullptr;
        return failure.isEmpty() ? QStringLiteral("the main window could not be created") : failure;
    }

    // The run ends with the main window, even while the container browser is open.
    connect(windows_.get(), &WindowService::windowDestroyed, this, [](const QString& label) {
        if (label == QLatin1String(kMainWindowLabel)) QCoreApplication::quit();
    });
    // Connected only after the window and controller exist, so a scale set up earlier is not heard
    // here; the explicit resize at the end of start() covers it.
    connect(controller_, &MainWindowController::uiScaleChanged, this, &HalvornApplication::resizeMainWindowToScale);
    // No pointer is kept because the guard makes itself a child of the window and is deleted with
    // it.
    new MainWindowCloseGuard(*main, *controller_, overrides_.askToStop ? overrides_.askToStop : messageBoxQuestion());

    // The first snapshot, the default output folder, then the boot timers.
    controller_->start();

    windows_->showWindow(QString::fromLatin1(kMainWindowLabel));
    windows_->focusWindow(QString::fromLatin1(kMainWindowLabel));
    resizeMainWindowToScale();
    return std::nullopt;
}

void HalvornApplication::setReducedMotion(bool reduced) {
    reducedMotion_ = reduced;
    if (engine_) applyReducedMotion();
}

namespace {

// The style singleton is imported by directory, so it has no type id to reach
// it from C++: a one-line component of the same engine reads and writes it.
QVariant evaluateOnStyle(QQmlEngine& engine, const QByteArray& body) {
    // The body becomes the inside of a QtObject. To read, it declares a property named value, as
    // in "property bool value: Style.reducedMotion"; to write, it assigns in
    // Component.onCompleted, which runs during create(), and the result is an invalid QVariant
    // that the caller drops. A component that cannot be created also gives an invalid QVariant, so
    // toBool() yields false.
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport \"qrc:/Halvorn/style\"\nQtObject { " + body + " }",
                      QUrl(QStringLiteral("qrc:/Halvorn/app/style_switch.qml")));
    std::unique_ptr<QObject> object(component.create());
    return object ? object->property("value") : QVariant();
}

}  // namespace

void HalvornApplication::applyReducedMotion() {
    // The helper object is gone right after the assignment, but the value stays, since the style
    // singleton lives as long as the engine.
    evaluateOnStyle(*engine_, QByteArrayLiteral("Component.onCompleted: Style.reducedMotion = ") +
                                  (reducedMotion_ ? "true" : "false"));
}

bool HalvornApplication::reducedMotion() const {
    if (!engine_) return reducedMotion_;
    return evaluateOnStyle(*engine_, "property bool value: Style.reducedMotion").toBool();
}

// Runs at the end of start() and on each scale change. The size comes from the controller's
// viewport and the screen area left free by panels and docks; with no screen at all an empty size
// is passed in. A resize that cannot take effect is only logged, with the scale and size asked
// for, and the window stays usable.
void HalvornApplication::resizeMainWindowToScale() {
    QQuickView* main = windows_ ? windows_->findWindow(QString::fromLatin1(kMainWindowLabel)) : nullptr;
    if (!main || !controller_) return;
    const QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize();
    const QSize size = controller_->viewport()->presetWindowSize(area);
    QString error;
    if (!windows_->setWindowSize(QString::fromLatin1(kMainWindowLabel), size.width(), size.height())) {
        error = QStringLiteral("the window shell refused the size");
    } else if (main->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // A maximised or full-screen window keeps its size whatever is asked.
        error = QStringLiteral("the window is maximised or full screen");
    }
    if (!error.isEmpty()) {
        qWarning().noquote() << "[Halvorn] Native window preset resize unavailable."
                             << "scale" << controller_->uiScale() << "width" << size.width() << "height"
                             << size.height() << "error" << error;
    }
}

}  // namespace halvorn

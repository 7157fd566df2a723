/*
 * Brings the program up around one shared settings store. The identity has to be set first,
 * because the default store is opened under the organisation and application names. start() then
 * builds the QML engine, the window service on top of it and the main window; a provider gives
 * each window its own channel on the store and the main window the stage model as well, whose
 * scale changes come back here and resize that window.
 */
#include "host/app/halvorn_application.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QScreen>

#include "ui/main_window/stage_model.h"
#include "ui/settings/qsettings_backend.h"
#include "ui/settings/settings_channel.h"

namespace halvorn {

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
    for (const char* face : {":/fonts/DejaVuSans.ttf", ":/fonts/DejaVuSans-Bold.ttf", ":/fonts/DejaVuSansMono.ttf",
                             ":/fonts/DejaVuSansMono-Bold.ttf"}) {
        // A negative id means the face did not load; the loop goes on so that the remaining faces
        // are still registered.
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(face)) < 0) allLoaded = false;
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
    return allLoaded;
}

namespace {

// The names are read while HalvornApplication is being constructed, so applyAppIdentity() has to
// run before that. A store passed to the constructor bypasses this.
std::unique_ptr<SettingsBackend> userSettings() {
    return std::make_unique<QSettingsBackend>(QCoreApplication::organizationName(),
                                              QCoreApplication::applicationName());
}

}  // namespace

HalvornApplication::HalvornApplication(std::unique_ptr<SettingsBackend> settings, QObject* parent)
    : QObject(parent), settings_(settings ? std::move(settings) : userSettings()) {}

HalvornApplication::~HalvornApplication() {
    // Windows first: their views still refer to the models and the engine.
    windows_.reset();
    engine_.reset();
}

std::optional<QString> HalvornApplication::start() {
    if (engine_) return QStringLiteral("the application is already running");

    engine_ = std::make_unique<QQmlEngine>();
    windows_ = std::make_unique<WindowService>(*engine_);
    // Every window gets its own handle on the shared store, so it hears the
    // other windows' changes and not its own.
    windows_->setPropertiesProvider([this](const QString& label, QObject& window) {
        // The window is passed as parent, so this channel and the stage model below go when it
        // does; mainSettings_ and stage_ merely point at them and own nothing.
        auto* settings = new SettingsChannel(settings_, &window);
        QVariantMap properties{{QStringLiteral("settings"), QVariant::fromValue(settings)}};
        if (label == QLatin1String(kMainWindowLabel)) {
            // value(0) gives an empty string when the system reports no languages.
            const QString systemLanguage = QLocale::system().uiLanguages().value(0);
            mainSettings_ = settings;
            stage_ = new StageModel(settings->store(), systemLanguage, &window);
            properties.insert(QStringLiteral("stage"), QVariant::fromValue(stage_));
        }
        return properties;
    });

    QString failure;
    auto onFailure = connect(windows_.get(), &WindowService::windowFailed, this,
                             [&failure](const QString&, const QString& error) { failure = error; });
    QQuickView* main = windows_->createWindow(mainWindowSpec());
    // The slot writes to the local `failure`, so it has to be disconnected before start() returns;
    // windows that fail later must not reach it.
    disconnect(onFailure);
    if (!main) {
        // They went with the view that failed.
        stage_ = nullptr;
        mainSettings_ = nullptr;
        return failure.isEmpty() ? QStringLiteral("the main window could not be created") : failure;
    }

    // The run ends with the main window, even while the container browser is open.
    connect(windows_.get(), &WindowService::windowDestroyed, this, [](const QString& label) {
        if (label == QLatin1String(kMainWindowLabel)) QCoreApplication::quit();
    });
    // The provider sets stage_ while createWindow() runs, so this connection has to wait until the
    // main window exists.
    connect(stage_, &StageModel::uiScaleChanged, this, &HalvornApplication::resizeMainWindowToScale);

    windows_->showWindow(QString::fromLatin1(kMainWindowLabel));
    windows_->focusWindow(QString::fromLatin1(kMainWindowLabel));
    // Applies the scale the stage model starts with; the signal above covers later changes.
    resizeMainWindowToScale();
    return std::nullopt;
}

void HalvornApplication::resizeMainWindowToScale() {
    QQuickView* main = windows_ ? windows_->findWindow(QString::fromLatin1(kMainWindowLabel)) : nullptr;
    if (!main) return;
    const QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    // With no screen at all the area is a default QSize, which is invalid (-1 by -1), and
    // presetWindowSize() receives it as it is.
    const QSize area = screen ? screen->availableGeometry().size() : QSize();
    const QSize size = stage_->presetWindowSize(area);
    main->resize(size);
}

}  // namespace halvorn

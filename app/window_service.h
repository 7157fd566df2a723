#pragma once
// The window shell: windows by label, made from a window description, shown, focused, closed
// and resized, with notifications when one is created, destroyed or fails.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickView>
#include <QVariantMap>
#include <functional>
#include <map>

#include "app/app_config.h"

class QQmlEngine;

namespace halvorn {

// The objects a new window's view is given as root properties. Objects made
// here should take `window` as parent, so they live exactly as long as it.
using WindowPropertiesProvider = std::function<QVariantMap(const QString& label, QObject& window)>;

class WindowService : public QObject {
    Q_OBJECT

public:
    explicit WindowService(QQmlEngine& engine, QObject* parent = nullptr);
    ~WindowService() override;

    void setPropertiesProvider(WindowPropertiesProvider provider) { provider_ = std::move(provider); }
    // The colour every new window is cleared to before its view first paints,
    // so nothing white shows while the view loads.
    void setGround(QColor ground) { ground_ = ground; }

    // The open window with this label, or null.
    [[nodiscard]] QQuickView* findWindow(const QString& label) const;

    // Creates the window unless one with the label exists (then null is returned
    // and nothing changes). The window is not shown. The provider's properties,
    // then `properties`, are set on the view's root before it is built. Failures
    // are announced by windowFailed.
    QQuickView* createWindow(const WindowSpec& spec, const QVariantMap& properties = {});

    Q_INVOKABLE bool showWindow(const QString& label);
    Q_INVOKABLE bool focusWindow(const QString& label);
    // Closing destroys the window; windowDestroyed follows.
    Q_INVOKABLE bool closeWindow(const QString& label);
    Q_INVOKABLE bool setWindowSize(const QString& label, int width, int height);

    // The detach request: shows and focuses the container browser, creating it
    // first when it is not open. False when it could not be created.
    Q_INVOKABLE bool openContainerBrowser();

signals:
    void windowCreated(const QString& label);
    void windowDestroyed(const QString& label);
    void windowFailed(const QString& label, const QString& error);

private:
    QColor ground_;
    QQmlEngine& engine_;
    WindowPropertiesProvider provider_;
    std::map<QString, QPointer<QQuickView>> windows_;
};

}  // namespace halvorn

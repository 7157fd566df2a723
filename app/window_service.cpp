/*
 * Builds QML windows on one shared engine and tracks them by label through guarded pointers.
 * Creation configures the view, gathers its root properties, loads the source and registers the
 * window only if that succeeds. The other operations look the label up first and return false when
 * it has no live window. An accepted close schedules deletion, and the destroyed signal then
 * removes the entry and announces it.
 */
#include "app/window_service.h"

#include <QQmlEngine>
#include <QQmlError>

namespace halvorn {
namespace {

// A view that goes away when closed, so a closed window is gone, not hidden,
// and can be created afresh.
class ShellWindow final : public QQuickView {
public:
    using QQuickView::QQuickView;

protected:
    bool event(QEvent* event) override {
        // The base class runs first because whether the close was accepted is known only
        // afterwards. Deletion is deferred since the window is still handling this event.
        const bool handled = QQuickView::event(event);
        if (event->type() == QEvent::Close && event->isAccepted()) deleteLater();
        return handled;
    }
};

QString errorText(const QList<QQmlError>& errors) {
    QStringList lines;
    for (const QQmlError& error : errors) lines << error.toString();
    return lines.isEmpty() ? QStringLiteral("the view could not be loaded") : lines.join(QLatin1Char('\n'));
}

}  // namespace

WindowService::WindowService(QQmlEngine& engine, QObject* parent) : QObject(parent), engine_(engine) {}

WindowService::~WindowService() {
    for (auto& [label, window] : windows_) {
        if (window) {
            // Disconnecting first keeps the destroyed handler from erasing map entries while this
            // loop iterates over them.
            QObject::disconnect(window, nullptr, this, nullptr);
            delete window.data();
        }
    }
}

QQuickView* WindowService::findWindow(const QString& label) const {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.data();
}

QQuickView* WindowService::createWindow(const WindowSpec& spec, const QVariantMap& properties) {
    if (findWindow(spec.label)) return nullptr;

    auto* view = new ShellWindow(&engine_, nullptr);
    view->setTitle(spec.title);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    if (ground_.isValid()) view->setColor(ground_);
    view->setMinimumSize(spec.minimumSize);
    view->resize(spec.size);
    // Equal minimum and maximum sizes pin the window, replacing the minimum set above.
    if (!spec.resizable) {
        view->setMaximumSize(spec.size);
        view->setMinimumSize(spec.size);
    }
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint;
    if (spec.maximizable) flags |= Qt::WindowMaximizeButtonHint;
    view->setFlags(flags);
    QVariantMap initial = provider_ ? provider_(spec.label, *view) : QVariantMap();
    // Inserted last, so a key present in both maps takes the caller's value.
    initial.insert(properties);
    view->setInitialProperties(initial);
    view->setSource(spec.view);
    // A view still loading at this point also counts as failed. It is neither registered nor
    // connected yet, so deleting it emits windowFailed without windowDestroyed.
    if (view->status() != QQuickView::Ready || !view->rootObject()) {
        const QString error = errorText(view->errors());
        delete view;
        emit windowFailed(spec.label, error);
        return nullptr;
    }

    windows_[spec.label] = view;
    const QString label = spec.label;
    connect(view, &QObject::destroyed, this, [this, label] {
        auto it = windows_.find(label);
        // The guarded pointer is already null when destroyed fires; a non-null one belongs to a
        // newer window under the same label and stays.
        if (it != windows_.end() && it->second.isNull()) windows_.erase(it);
        emit windowDestroyed(label);
    });
    emit windowCreated(spec.label);
    return view;
}

bool WindowService::showWindow(const QString& label) {
    QQuickView* window = findWindow(label);
    if (!window) return false;
    window->show();
    return true;
}

bool WindowService::focusWindow(const QString& label) {
    QQuickView* window = findWindow(label);
    if (!window) return false;
    window->raise();
    window->requestActivate();
    return true;
}

bool WindowService::closeWindow(const QString& label) {
    QQuickView* window = findWindow(label);
    if (!window) return false;
    window->close();
    return true;
}

bool WindowService::setWindowSize(const QString& label, int width, int height) {
    QQuickView* window = findWindow(label);
    if (!window || width <= 0 || height <= 0) return false;
    window->resize(width, height);
    return true;
}

bool WindowService::openContainerBrowser() {
    const QString label = QString::fromLatin1(kContainerBrowserLabel);
    if (!findWindow(label) && !createWindow(containerBrowserWindowSpec())) return false;
    showWindow(label);
    focusWindow(label);
    return true;
}

}  // namespace halvorn

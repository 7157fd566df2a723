#pragma once
// The arithmetic of the main window's viewport: the scale the 1600 × 900 stage
// is drawn at for the viewport's size and the UI scale, and the window size a
// UI scale asks for. The UI scale itself belongs to WindowPreferences.

#include <QObject>
#include <QSize>
#include <QSizeF>

namespace halvorn {

class WindowPreferences;

class StageViewport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSizeF viewportSize READ viewportSize WRITE setViewportSize NOTIFY viewportSizeChanged)
    Q_PROPERTY(double appliedScale READ appliedScale NOTIFY appliedScaleChanged)
    Q_PROPERTY(double stageWidth READ stageWidth CONSTANT)
    Q_PROPERTY(double stageHeight READ stageHeight CONSTANT)
    Q_PROPERTY(double viewportPadding READ viewportPadding CONSTANT)

public:
    explicit StageViewport(const WindowPreferences& preferences, QObject* parent = nullptr);

    [[nodiscard]] QSizeF viewportSize() const { return viewport_; }
    void setViewportSize(const QSizeF& size);
    [[nodiscard]] double appliedScale() const { return applied_; }
    [[nodiscard]] static double stageWidth();
    [[nodiscard]] static double stageHeight();
    [[nodiscard]] static double viewportPadding();

    // The window size the current UI scale asks for on a screen work area (empty: unknown).
    [[nodiscard]] QSize presetWindowSize(const QSize& workArea) const;

signals:
    void viewportSizeChanged();
    void appliedScaleChanged();

private:
    void updateAppliedScale();

    const WindowPreferences& preferences_;
    QSizeF viewport_;
    double applied_ = 1;
};

}  // namespace halvorn

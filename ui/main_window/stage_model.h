#pragma once
// What the main window's stage needs from C++: the UI scale setting, the scale
// the stage is drawn at for the current viewport, and texts in the window's language.

#include <QObject>
#include <QSize>
#include <QString>

#include "ui/text/text_store.h"

namespace halvorn {

class StageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString uiScale READ uiScale WRITE setUiScale NOTIFY uiScaleChanged)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QSizeF viewportSize READ viewportSize WRITE setViewportSize NOTIFY viewportSizeChanged)
    Q_PROPERTY(double appliedScale READ appliedScale NOTIFY appliedScaleChanged)
    Q_PROPERTY(double stageWidth READ stageWidth CONSTANT)
    Q_PROPERTY(double stageHeight READ stageHeight CONSTANT)
    Q_PROPERTY(double viewportPadding READ viewportPadding CONSTANT)

public:
    // Reads the language and the UI scale from `settings` (repairing a bad scale).
    StageModel(TextStore& settings, const QString& systemLanguageTag, QObject* parent = nullptr);

    [[nodiscard]] QString uiScale() const { return uiScale_; }
    // Stores a valid option and announces it; anything else is ignored.
    void setUiScale(const QString& option);
    [[nodiscard]] QString language() const { return language_; }
    [[nodiscard]] QSizeF viewportSize() const { return viewport_; }
    void setViewportSize(const QSizeF& size);
    [[nodiscard]] double appliedScale() const { return applied_; }
    [[nodiscard]] static double stageWidth();
    [[nodiscard]] static double stageHeight();
    [[nodiscard]] static double viewportPadding();

    // The window size this UI scale asks for on a screen work area (empty: unknown).
    [[nodiscard]] QSize presetWindowSize(const QSize& workArea) const;

    Q_INVOKABLE QString text(const QString& key) const;

signals:
    void uiScaleChanged();
    void languageChanged();
    void viewportSizeChanged();
    void appliedScaleChanged();

private:
    void updateAppliedScale();

    TextStore& settings_;
    QString uiScale_;
    QString language_;
    QSizeF viewport_;
    double applied_ = 1;
};

}  // namespace halvorn

/*
 * Keeps the stage's drawn scale in step with two inputs, the viewport's size and the UI scale of a
 * WindowPreferences object that must outlive this one. A change of either leads to
 * updateAppliedScale(), which announces only a scale that differs from the last.
 */
#include "ui/main_window/stage_viewport.h"

#include "ui/main_window/progress_state.h"
#include "ui/main_window/window_preferences.h"

namespace halvorn {

StageViewport::StageViewport(const WindowPreferences& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {
    connect(&preferences_, &WindowPreferences::uiScaleChanged, this, &StageViewport::updateAppliedScale);
    // A default QSizeF measures -1 by -1, so this first calculation runs with a negative width and
    // height until setViewportSize() is called.
    updateAppliedScale();
}

void StageViewport::setViewportSize(const QSizeF& size) {
    if (size == viewport_) return;
    viewport_ = size;
    emit viewportSizeChanged();
    updateAppliedScale();
}

double StageViewport::stageWidth() {
    return kStageWidth;
}
double StageViewport::stageHeight() {
    return kStageHeight;
}
double StageViewport::viewportPadding() {
    return kViewportPadding;
}

QSize StageViewport::presetWindowSize(const QSize& workArea) const {
    std::optional<WindowSize> area;
    if (workArea.isValid() && !workArea.isEmpty()) area = WindowSize{workArea.width(), workArea.height()};
    const WindowSize size = halvorn::presetWindowSize(preferences_.uiScale(), area);
    return {size.width, size.height};
}

void StageViewport::updateAppliedScale() {
    const double next = halvorn::appliedScale(preferences_.uiScale(), viewport_.width(), viewport_.height());
    if (next == applied_) return;
    applied_ = next;
    emit appliedScaleChanged();
}

}  // namespace halvorn

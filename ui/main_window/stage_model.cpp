/*
 * Gives the interface its scale option, language texts and stage measures, and works out the scale
 * that is applied. The option and the language are read from the settings store at construction. A
 * new option or viewport size is signalled first and then goes through updateAppliedScale, which
 * signals only a real change.
 */
#include "ui/main_window/stage_model.h"

#include "ui/main_window/progress_state.h"
#include "ui/settings/remembered_settings.h"
#include "ui/text/language.h"
#include "ui/text/text_table.h"

namespace halvorn {

StageModel::StageModel(TextStore& settings, const QString& systemLanguageTag, QObject* parent)
    : QObject(parent),
      settings_(settings),
      uiScale_(QString::fromStdString(readUiScale(settings))),
      language_(QString::fromStdString(readLanguage(settings, systemLanguageTag.toStdString()))) {
    updateAppliedScale();
}

// Unknown options and the current one are ignored, so nothing is stored or signalled for them.
void StageModel::setUiScale(const QString& option) {
    const std::string value = option.toStdString();
    if (!isUiScaleOption(value) || option == uiScale_) return;
    uiScale_ = option;
    storeUiScale(settings_, value);
    emit uiScaleChanged();
    updateAppliedScale();
}

void StageModel::setViewportSize(const QSizeF& size) {
    if (size == viewport_) return;
    viewport_ = size;
    emit viewportSizeChanged();
    updateAppliedScale();
}

double StageModel::stageWidth() {
    return kStageWidth;
}
double StageModel::stageHeight() {
    return kStageHeight;
}
double StageModel::viewportPadding() {
    return kViewportPadding;
}

QSize StageModel::presetWindowSize(const QSize& workArea) const {
    std::optional<WindowSize> area;
    // Without a usable work area, such as 1920 by 0, the preset is worked out from the option
    // alone.
    if (workArea.isValid() && !workArea.isEmpty()) area = WindowSize{workArea.width(), workArea.height()};
    const WindowSize size = halvorn::presetWindowSize(uiScale_.toStdString(), area);
    return {size.width, size.height};
}

QString StageModel::text(const QString& key) const {
    return QString::fromStdString(lookupText(language_.toStdString(), key.toStdString()));
}

void StageModel::updateAppliedScale() {
    const double next = halvorn::appliedScale(uiScale_.toStdString(), viewport_.width(), viewport_.height());
    // Different inputs can give the same scale; listeners then hear nothing.
    if (next == applied_) return;
    applied_ = next;
    emit appliedScaleChanged();
}

}  // namespace halvorn

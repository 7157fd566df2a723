// The UTILITY block: the EN / RU language keys (the current one lit) over the
// scale list. Never disabled.
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Column {
    id: block
    property Item stage
    readonly property QtObject controller: stage ? stage.controller : null

    spacing: 8.9
    Accessible.role: Accessible.Grouping
    Accessible.name: "Utility controls"

    Row {
        spacing: 7.8
        Repeater {
            model: [{ code: "en", key: "language.english" }, { code: "ru", key: "language.russian" }]
            PanelKey {
                required property var modelData
                objectName: "language." + modelData.code
                width: (block.width - 7.8) / 2
                height: Style.languageKeyHeight
                variant: "language"
                fontPixelSize: Style.languageKeySize
                fontWeight: Style.languageKeyWeight
                minimumHeight: Style.languageKeyHeight
                text: block.stage.tr(modelData.key)
                lit: block.controller ? block.controller.language === modelData.code : false
                onActivated: block.controller.setLanguage(modelData.code)
            }
        }
    }

    Row {
        height: Style.languageKeyHeight
        Text {
            id: scaleLabel
            objectName: "scaleLabel"
            // The word keeps its size; a longer one (Russian) takes room from the list.
            width: Math.max(53.3, scaleWord.advanceWidth + rightPadding + 1)
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: block.stage.tr("settings.scale")
            font.family: Style.textFamily
            font.pixelSize: Style.scaleLabelSize
            font.weight: Style.scaleWeight
            font.capitalization: Font.AllUppercase
            rightPadding: 3
            TextMetrics {
                id: scaleWord
                text: scaleLabel.text.toUpperCase()
                font.family: scaleLabel.font.family
                font.pixelSize: scaleLabel.font.pixelSize
                font.weight: scaleLabel.font.weight
            }
            color: Style.scaleLabel
        }
        ScaleList {
            objectName: "scaleList"
            width: block.width - scaleLabel.width
            height: Style.languageKeyHeight
            options: block.stage.panel ? block.stage.panel.scaleOptions : []
            current: block.controller ? block.controller.uiScale : "fit"
            onChosen: function(value) { block.controller.setUiScale(value) }
        }
    }
}

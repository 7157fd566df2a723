// Asks where the disk package goes: choose a folder, use the last one, or cancel.
import QtQuick
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Rectangle {
    id: prompt
    objectName: "destinationPrompt"
    property Item stage
    readonly property QtObject controller: stage ? stage.controller : null

    height: content.implicitHeight + 2 * 14.4
    radius: 4.4
    color: Style.promptFace
    border.width: 1
    border.color: Style.promptBorder
    Accessible.role: Accessible.Dialog
    Accessible.name: stage ? stage.tr("prompt.title") : ""

    Glow { anchors.fill: parent; z: -1; color: Style.promptShadow; size: 16; offsetY: 17.8; cornerRadius: parent.radius }
    Rectangle {
        anchors.fill: parent; anchors.margins: 1
        radius: parent.radius
        gradient: Gradient {
            GradientStop { position: 0.0; color: Style.promptTintTop }
            GradientStop { position: 1.0; color: Style.promptTintBottom }
        }
    }

    Column {
        id: content
        x: 14.4; y: 14.4
        width: prompt.width - 28.8
        spacing: 10
        Text {
            width: parent.width
            text: prompt.stage.tr("prompt.title")
            wrapMode: Text.WordWrap
            color: Style.promptTitle
            font.family: Style.textFamily
            font.pixelSize: Style.promptTitleSize
            font.bold: true
            font.capitalization: Font.AllUppercase
        }
        Text {
            width: parent.width
            text: prompt.stage.tr("prompt.body")
            wrapMode: Text.WordWrap
            lineHeight: 1.35
            color: Style.promptBody
            font.family: Style.textFamily
            font.pixelSize: Style.promptBodySize
        }
        Row {
            spacing: 8
            PanelKey {
                objectName: "prompt.choose"
                width: 120; height: 28.9; minimumHeight: 28.9
                variant: "panel"
                text: prompt.stage.tr("prompt.choose")
                enabled: !prompt.stage.busy
                onActivated: prompt.controller.chooseOutputFolder()
            }
            PanelKey {
                objectName: "prompt.useLast"
                width: 160; height: 28.9; minimumHeight: 28.9
                variant: "panel"
                text: prompt.stage.tr("prompt.useLast")
                enabled: prompt.stage.panel ? prompt.stage.panel.promptUseLastEnabled : false
                onActivated: prompt.controller.resolveOutputFolder()
            }
            PanelKey {
                objectName: "prompt.cancel"
                width: 100; height: 28.9; minimumHeight: 28.9
                variant: "panel"
                text: prompt.stage.tr("prompt.cancel")
                onActivated: prompt.controller.closeDestinationPrompt()
            }
        }
    }
}

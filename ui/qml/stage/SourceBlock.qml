// The source block: folder, image and output-folder keys (disabled while
// busy) over the drive readout.
import QtQuick
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Column {
    id: block
    property Item stage
    readonly property QtObject controller: stage ? stage.controller : null

    spacing: 22
    Accessible.role: Accessible.Grouping
    Accessible.name: "Source controls"

    Row {
        spacing: 8
        Repeater {
            id: sourceKeys
            readonly property var inputs: block.stage.panel ? block.stage.panel.sourceInputs : []
            // Counted, so a language change relabels the keys instead of
            // rebuilding them (and losing keyboard focus).
            model: inputs.length
            PanelKey {
                required property int index
                readonly property var modelData: sourceKeys.inputs[index]
                objectName: "source." + modelData.key
                width: (block.width - 16) / 3
                height: 38
                minimumHeight: 38
                variant: "panel"
                wrap: true
                horizontalPadding: 6
                fontPixelSize: Style.sourceKeySize
                fontWeight: Style.sourceKeyWeight
                iconSource: block.stage.icon(modelData.icon)
                iconSize: 14
                text: modelData.label
                toolTip: modelData.title
                enabled: !block.stage.busy
                onActivated: {
                    if (modelData.key === "sourceFolder") block.controller.chooseSourceFolder()
                    else if (modelData.key === "diskImage") block.controller.chooseDiskImage()
                    else block.controller.chooseOutputFolder()
                }
            }
        }
    }

    Rectangle {
        objectName: "driveReadout"
        width: block.width
        height: 124
        radius: Style.keyRadius
        color: Style.readoutFace
        border.width: 1
        border.color: Style.readoutBorder
        InnerShade { anchors.fill: parent; color: Style.readoutShade; size: 15.6; cornerRadius: parent.radius }
        Rectangle {
            anchors.fill: parent; anchors.margins: 1
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: 0.0; color: Style.readoutSheen }
                GradientStop { position: 0.35; color: "transparent" }
            }
        }
        Column {
            anchors.fill: parent
            anchors.leftMargin: 12; anchors.rightMargin: 12
            anchors.topMargin: 9
            spacing: 2
            Repeater {
                model: block.stage.panel ? block.stage.panel.driveRows : []
                InfoRow {
                    required property var modelData
                    required property int index
                    objectName: "drive." + index
                    width: parent.width
                    label: modelData.label
                    value: modelData.value
                }
            }
        }
    }
}

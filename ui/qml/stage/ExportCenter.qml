// The export center: a dark framed box titled EXPORT CENTER holding the six
// action keys. Each key's availability, activity and enabling come from the
// controller's front panel part.
import QtQuick
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Rectangle {
    id: box
    property Item stage

    radius: Style.exportBoxRadius
    color: Style.exportBoxFace
    border.width: 1
    border.color: Style.exportBoxBorder
    Accessible.role: Accessible.Grouping
    Accessible.name: "Export center"

    InnerShade { anchors.fill: parent; color: Style.exportBoxShade; size: 22; cornerRadius: parent.radius }
    Rectangle {
        anchors.fill: parent; anchors.margins: 1
        radius: parent.radius
        gradient: Gradient {
            GradientStop { position: Style.exportBoxSheen[0][0]; color: Style.exportBoxSheen[0][1] }
            GradientStop { position: Style.exportBoxSheen[1][0]; color: Style.exportBoxSheen[1][1] }
            GradientStop { position: Style.exportBoxSheen[2][0]; color: Style.exportBoxSheen[2][1] }
        }
    }
    Text {
        x: 13; y: 10
        text: "EXPORT CENTER"
        color: Style.exportTitle
        font.family: Style.textFamily
        font.pixelSize: Style.exportTitleSize
        font.weight: Style.exportTitleWeight
        font.letterSpacing: Style.exportTitleSize * 0.03
        style: Text.Raised
        styleColor: Style.exportTitleShadow
    }

    readonly property var actions: stage && stage.panel ? stage.panel.exportActions : []

    Column {
        x: 11; y: 39
        width: box.width - 22
        spacing: 10
        Repeater {
            // Counted rather than given the list: the list is rebuilt at every
            // state change, and a list model would rebuild the keys with it,
            // dropping keyboard focus, hover and a running pulse mid-press.
            model: box.actions.length
            ActionKey {
                required property int index
                readonly property var modelData: box.actions[index]
                objectName: "action." + modelData.key
                width: parent.width
                height: Math.max(54, (box.height - 39 - 12 - 50) / 6)
                text: modelData.label
                subText: modelData.sub
                iconSource: box.stage.icon(modelData.icon)
                toolTip: modelData.tooltip
                available: modelData.available
                active: modelData.active
                enabled: modelData.enabled
                onActivated: box.stage.controller.runAction(modelData.key)
            }
        }
    }
}

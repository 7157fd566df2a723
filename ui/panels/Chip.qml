// A status chip: a shield icon and a short text in a small frame, lit or not.
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"

Rectangle {
    id: chip

    property string text
    property bool lit: false
    property url iconSource
    // What the chip's number counts, shown on hover.
    property string toolTip

    implicitWidth: row.implicitWidth + 16
    implicitHeight: Math.max(Style.chipHeight, row.implicitHeight + 8)
    radius: Style.keyRadius
    color: lit ? Style.chipLitFace : Style.chipFace
    border.width: 1
    border.color: lit ? Style.chipLitBorder : Style.chipBorder
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.description: toolTip
    ToolTip.visible: toolTip !== "" && chipHover.hovered
    ToolTip.delay: Style.toolTipDelayMs
    ToolTip.text: toolTip
    HoverHandler { id: chipHover }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        Image {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.iconSource.toString() !== ""
            source: chip.iconSource
            width: 13
            height: 13
            sourceSize: Qt.size(26, 26)
            opacity: chip.lit ? 1 : 0.6
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font.family: Style.textFamily
            font.pixelSize: Style.chipSize
            font.weight: Style.chipWeight
            font.capitalization: Font.AllUppercase
            color: chip.lit ? Style.chipLitText : Style.chipText
        }
    }
}

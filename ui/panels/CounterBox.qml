// One counter of the progress panel: an upper-case label over a dark window
// with large glowing digits, and a dotted strip under the window.
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"

Rectangle {
    id: box

    property string label
    property string value
    // What the number counts, shown on hover.
    property string toolTip

    implicitWidth: 120
    implicitHeight: Math.max(104, column.implicitHeight + 16)
    radius: Style.counterRadius
    color: Style.counterFace
    border.width: 1
    border.color: Style.counterBorder
    Accessible.role: Accessible.StaticText
    Accessible.name: label
    Accessible.description: toolTip !== "" ? value + ": " + toolTip : value
    ToolTip.visible: toolTip !== "" && hover.hovered
    ToolTip.delay: Style.toolTipDelayMs
    ToolTip.text: toolTip
    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: parent.radius
        gradient: Gradient {
            GradientStop { position: 0; color: Style.counterSheen[0][1] }
            GradientStop { position: Style.counterSheen[1][0]; color: Style.counterSheen[1][1] }
            GradientStop { position: 1; color: Style.counterSheen[2][1] }
        }
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6
        Text {
            width: parent.width
            text: box.label
            font.family: Style.textFamily
            font.pixelSize: Style.counterLabelSize
            font.weight: 850
            font.capitalization: Font.AllUppercase
            font.letterSpacing: Style.counterLabelSize * 0.045
            color: Style.counterLabel
            elide: Text.ElideRight
        }
        Rectangle {
            id: window
            width: parent.width
            height: 56
            radius: 3
            color: Style.counterWindow
            border.width: 1
            border.color: Style.counterWindowBorder
            clip: true
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                radius: 3
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 0.5; color: Style.counterWindowTint }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
            InnerShade {
                anchors.fill: parent
                color: Style.counterWindowShade
                size: 8.5
                cornerRadius: 3
            }
            // Two copies of the digits: a blurred-looking halo behind the sharp face.
            Text {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 0.5
                text: box.value
                font.family: Style.monoFamily
                font.pixelSize: Style.counterDigitsSize
                font.weight: Style.counterDigitsWeight
                color: Style.counterDigitsGlow
                style: Text.Outline
                styleColor: Style.counterDigitsOutline
                scale: 1.04
            }
            Text {
                anchors.centerIn: parent
                text: box.value
                font.family: Style.monoFamily
                font.pixelSize: Style.counterDigitsSize
                font.weight: Style.counterDigitsWeight
                color: Style.counterDigits
            }
        }
        Item {
            width: parent.width
            height: 4
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: Style.counterDotEvery - 1
                Repeater {
                    model: Math.floor(window.width / Style.counterDotEvery)
                    Rectangle { width: 1; height: 1; color: Style.counterDot }
                }
            }
        }
    }
}

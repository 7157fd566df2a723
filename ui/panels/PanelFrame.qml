// A framed dark panel with a title row; header items (keys) sit at the right
// of the title row and the content fills the rest.
import QtQuick
import "qrc:/Halvorn/style"

Rectangle {
    id: frame

    property string title
    property real titleRowHeight: Style.panelTitleRowHeight
    default property alias content: body.data
    property alias headerItems: header.data
    readonly property alias body: body

    radius: Style.panelRadius
    color: Style.panelFace
    border.width: 1
    border.color: Style.panelBorder
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: parent.radius
        gradient: Gradient {
            GradientStop { position: 0; color: Style.panelSheen }
            GradientStop { position: Style.panelSheenEnd; color: "transparent" }
        }
    }
    Rectangle { x: 2; y: 1; width: parent.width - 4; height: 1; color: Style.panelInnerTop }
    Rectangle { x: 2; y: parent.height - 2; width: parent.width - 4; height: 1; color: Style.panelInnerBottom }

    Item {
        id: titleRow
        x: 1
        y: 1
        width: parent.width - 2
        height: frame.titleRowHeight
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 11.1
            anchors.right: header.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: frame.title
            font.family: Style.textFamily
            font.pixelSize: Style.panelTitleSize
            font.weight: Style.panelTitleWeight
            font.capitalization: Font.AllUppercase
            font.letterSpacing: Style.panelTitleSize * 0.01
            color: Style.panelTitle
            elide: Text.ElideRight
        }
        Row {
            id: header
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Style.panelRule
        }
    }

    Item {
        id: body
        anchors.top: titleRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 1
        anchors.topMargin: 0
    }
}

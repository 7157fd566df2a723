// The centred icon and note of a panel with nothing to show.
import QtQuick
import "qrc:/Halvorn/style"

Item {
    id: empty
    property string text
    property url iconSource
    implicitHeight: 133.3
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Column {
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 8
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: empty.iconSource.toString() !== ""
            source: empty.iconSource
            width: 22
            height: 22
            sourceSize: Qt.size(44, 44)
            opacity: 0.7
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.text
            wrapMode: Text.Wrap
            font.family: Style.textFamily
            font.pixelSize: Style.emptySize
            color: Style.emptyText
        }
    }
}

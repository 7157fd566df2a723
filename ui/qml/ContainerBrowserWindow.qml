// The detached container browser: toolbar, main area and status bar. The
// browser panel itself is drawn here once it exists.
import QtQuick

Rectangle {
    id: root

    // This window's handle on the shared settings store.
    property QtObject settings

    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: "#171918" }
        GradientStop { position: 0.58; color: "#060706" }
        GradientStop { position: 1.0; color: "#171a17" }
    }

    Rectangle {
        id: toolbar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 76
        color: "#080a09"
        Column {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            spacing: 4
            Text {
                text: "Halvorn — Container Browser"
                color: "#f1f0e6"
                font.pixelSize: 15
                font.weight: Font.Black
            }
            Text {
                text: "No source loaded"
                color: "#aeb4a7"
                font.pixelSize: 11
            }
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: "#4a5244" }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 28
        color: "#050706"
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: "READ-ONLY SOURCE"
            color: "#98a093"
            font.pixelSize: 11
        }
    }
}

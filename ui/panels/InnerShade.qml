// A shade that falls inwards from a box's edge (an inset shadow), built from
// narrowing translucent rings.
import QtQuick

Item {
    id: shade
    property color color: "transparent"
    property real size: 10
    property real cornerRadius: 0
    readonly property int rings: 5

    visible: size > 0 && color.a > 0
    Repeater {
        model: shade.rings
        Rectangle {
            readonly property real step: shade.size / shade.rings
            anchors.fill: parent
            anchors.margins: step * index
            radius: Math.max(0, shade.cornerRadius - step * index)
            color: "transparent"
            border.width: step + 0.5
            border.color: Qt.rgba(shade.color.r, shade.color.g, shade.color.b,
                                  shade.color.a * 0.5 * Math.pow(1 - index / shade.rings, 1.6))
        }
    }
}

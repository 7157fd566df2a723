// The small disclosure arrow of an expandable row: right when closed, down
// when open.
import QtQuick
import QtQuick.Shapes
import "qrc:/Halvorn/style"

Item {
    id: chevron
    property bool open: false
    property color color: Style.disclosureArrow
    implicitWidth: 13
    implicitHeight: 13
    Shape {
        anchors.centerIn: parent
        width: 6
        height: 10
        rotation: chevron.open ? 90 : 0
        ShapePath {
            strokeColor: chevron.color
            strokeWidth: 1.6
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 1; startY: 1
            PathLine { x: 5; y: 5 }
            PathLine { x: 1; y: 9 }
        }
    }
}

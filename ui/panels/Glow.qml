// A soft light or shadow around a rounded box, built from a few widening
// translucent rings: it draws the same on the software renderer, which drops
// shader effects.
import QtQuick

Item {
    id: glow
    property color color: "transparent"
    // How far the light reaches beyond the box, in pixels.
    property real size: 8
    property real cornerRadius: 0
    property real offsetY: 0
    readonly property int rings: 5

    visible: size > 0 && color.a > 0
    Repeater {
        model: glow.rings
        Rectangle {
            readonly property real step: glow.size / glow.rings
            readonly property real reach: step * (index + 1)
            x: -reach
            y: -reach + glow.offsetY
            width: glow.width + 2 * reach
            height: glow.height + 2 * reach
            radius: glow.cornerRadius + reach
            color: "transparent"
            border.width: step + 0.5
            // Falls off towards the outside like a blur of the box's edge.
            border.color: Qt.rgba(glow.color.r, glow.color.g, glow.color.b,
                                  glow.color.a * 0.55 * Math.pow(1 - index / glow.rings, 1.6))
        }
    }
}

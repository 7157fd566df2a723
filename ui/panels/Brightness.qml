// Brightens (factor above 1) or darkens (below 1) what lies under it, the
// nearest a plain overlay gets to a brightness filter.
import QtQuick
import "qrc:/Halvorn/style"

Rectangle {
    property real factor: 1
    anchors.fill: parent
    color: factor >= 1 ? Style.brightenTint : Style.darkenTint
    opacity: factor >= 1 ? Math.min(1, (factor - 1) * 0.6) : Math.min(1, 1 - factor)
    visible: factor !== 1
}

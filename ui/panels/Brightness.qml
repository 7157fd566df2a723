// Brightens (factor above 1) or darkens (below 1) what lies under it, the
// nearest a plain overlay gets to a brightness filter.
import QtQuick

Rectangle {
    property real factor: 1
    anchors.fill: parent
    color: factor >= 1 ? Qt.rgba(1, 1, 1, Math.min(1, (factor - 1) * 0.6)) : Qt.rgba(0, 0, 0, Math.min(1, 1 - factor))
    visible: factor !== 1
}

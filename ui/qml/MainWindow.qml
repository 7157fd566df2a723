// The main window: a viewport that scales the 1600 × 900 stage as a whole.
import QtQuick
import QtQuick.Controls

Rectangle {
    id: root

    property QtObject stage
    // The main window's controller: every state shown and every action run.
    property QtObject controller
    // This window's handle on the shared settings store.
    property QtObject settings
    readonly property string monoFamily: "DejaVu Sans Mono"
    readonly property real padding: stage ? stage.viewportPadding : 32
    readonly property real scaleFactor: stage ? stage.appliedScale : 1
    readonly property real boxWidth: 1600 * scaleFactor
    readonly property real boxHeight: 900 * scaleFactor

    color: "#0a0b0a"
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: "#171918" }
        GradientStop { position: 0.55; color: "#050606" }
        GradientStop { position: 1.0; color: "#1a1c1a" }
    }

    Binding {
        target: root.stage
        property: "viewportSize"
        value: Qt.size(root.width, root.height)
        when: root.stage !== null
    }

    Flickable {
        id: viewport
        objectName: "stageViewport"
        anchors.fill: parent
        clip: true
        contentWidth: root.boxWidth + 2 * root.padding
        contentHeight: root.boxHeight + 2 * root.padding
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: ScrollBar { policy: viewport.contentWidth > viewport.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
        ScrollBar.vertical: ScrollBar { policy: viewport.contentHeight > viewport.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Item {
            id: box
            x: root.padding + Math.max(0, (viewport.width - 2 * root.padding - width) / 2)
            y: root.padding
            width: root.boxWidth
            height: root.boxHeight
            clip: true

            Stage {
                objectName: "stage"
                model: root.stage
                controller: root.controller
                monoFamily: root.monoFamily
                transformOrigin: Item.TopLeft
                scale: root.scaleFactor
            }
        }
    }
}

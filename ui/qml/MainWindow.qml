// The main window: a viewport that scales the 1600 × 900 stage as a whole.
import QtQuick
import QtQuick.Controls

Rectangle {
    id: root

    // The main window's controller: every state shown and every action run.
    property QtObject controller
    // The stage's scale for this viewport (the controller's viewport part).
    readonly property QtObject viewportModel: controller ? controller.viewport : null
    // This window's handle on the shared settings store.
    property QtObject settings
    readonly property string monoFamily: "DejaVu Sans Mono"
    readonly property real padding: viewportModel ? viewportModel.viewportPadding : 32
    readonly property real scaleFactor: viewportModel ? viewportModel.appliedScale : 1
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
        target: root.viewportModel
        property: "viewportSize"
        value: Qt.size(root.width, root.height)
        when: root.viewportModel !== null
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
                controller: root.controller
                monoFamily: root.monoFamily
                transformOrigin: Item.TopLeft
                scale: root.scaleFactor
            }
        }
    }
}

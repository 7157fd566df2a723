// The main window: a padded viewport that scales the 1600 × 900 stage as a
// whole and scrolls when the stage is larger; anything dropped on it is handed
// to the controller as a source.
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"

Rectangle {
    id: root

    // The main window's controller: every state shown and every action run.
    property QtObject controller
    // The stage's scale for this viewport (the controller's viewport part).
    readonly property QtObject viewportModel: controller ? controller.viewport : null
    // This window's handle on the shared settings store.
    property QtObject settings
    readonly property real padding: viewportModel ? viewportModel.viewportPadding : 32
    readonly property real scaleFactor: viewportModel ? viewportModel.appliedScale : 1
    readonly property real boxWidth: 1600 * scaleFactor
    readonly property real boxHeight: 900 * scaleFactor

    color: Style.windowGround
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: Style.groundStops[0][0]; color: Style.groundStops[0][1] }
        GradientStop { position: Style.groundStops[1][0]; color: Style.groundStops[1][1] }
        GradientStop { position: Style.groundStops[2][0]; color: Style.groundStops[2][1] }
    }
    // The faint glow above the top edge.
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width * 1.2
        height: parent.height * 0.68
        y: -parent.height * 0.34
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 0.5; color: Style.viewportGlow }
            GradientStop { position: 1.0; color: "transparent" }
        }
        opacity: 0.6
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
        interactive: contentWidth > width || contentHeight > height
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
                scaleFactor: root.scaleFactor
                transformOrigin: Item.TopLeft
                scale: root.scaleFactor
            }
        }
    }

    DropArea {
        objectName: "sourceDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: function(drag) { drag.accepted = drag.hasUrls && root.controller && !root.controller.busy }
        onDropped: function(drop) {
            if (root.controller && root.controller.loadDropped(drop.urls))
                drop.acceptProposedAction()
        }
    }
}

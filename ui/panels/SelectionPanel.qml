// What is selected: label/value rows (values wrap, never cut) and the hex
// box, or an empty note. The owner passes `selection` with named fields:
//   rows: list of { key, label, value } in display order, texts ready to show
//         (empty when there is nothing to describe);
//   hex:  the text of the hex box; the box is left out when it is empty.
// `detached` picks the one-column layout of the browser window.
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"

PanelFrame {
    id: panel

    property var selection: ({})
    property string emptyText
    property url emptyIcon
    property bool detached: false

    readonly property var rows: selection && selection.rows ? selection.rows : []
    readonly property string hex: selection && selection.hex ? selection.hex : ""
    readonly property bool empty: rows.length === 0

    Flickable {
        id: scroller
        objectName: "selectionScroller"
        anchors.fill: parent
        anchors.leftMargin: 11.1
        anchors.rightMargin: 11.1
        // The main window gives the grid only 75.6 px under the title: three
        // rows and a wrapped value fit when the margins stay this small.
        anchors.topMargin: 2
        anchors.bottomMargin: 1
        visible: !panel.empty
        clip: true
        contentWidth: width
        contentHeight: content.height
        boundsBehavior: Flickable.StopAtBounds
        // Shown for as long as there is more below, so a row cut at the edge reads as "scroll".
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Column {
            id: content
            // Room for the scroll bar, so it never lies over a value.
            width: scroller.width - 10
            spacing: 6
            Grid {
                id: grid
                width: parent.width
                columns: panel.detached ? 1 : 2
                columnSpacing: 15.6
                rowSpacing: 1
                Repeater {
                    model: panel.rows
                    InfoRow {
                        objectName: "info:" + modelData.key
                        width: (grid.width - (grid.columns - 1) * grid.columnSpacing) / grid.columns
                        label: modelData.label
                        value: modelData.value
                        wrapValue: true
                    }
                }
            }
            Rectangle {
                id: hexBox
                objectName: "hexBox"
                width: parent.width
                visible: panel.hex !== ""
                height: Math.max(35.6, hexText.implicitHeight + 12)
                radius: Style.keyRadius
                color: Style.hexFace
                border.width: 1
                border.color: Style.panelRule
                Text {
                    id: hexText
                    anchors.fill: parent
                    anchors.margins: 6
                    text: panel.hex
                    font.family: Style.hexFamily
                    font.pixelSize: Style.hexSize
                    lineHeight: 1.35
                    color: Style.hexText
                    wrapMode: Text.WrapAnywhere
                }
            }
        }
    }

    EmptyState {
        objectName: "selectionEmpty"
        anchors.centerIn: parent
        width: parent.width
        height: Math.max(implicitHeight, parent.height)
        visible: panel.empty
        text: panel.emptyText
        iconSource: panel.emptyIcon
    }
}

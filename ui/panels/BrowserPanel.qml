// The item-tree browser: a row of status chips, the category list beside a
// six-column table of tree rows. It holds no state: the owner passes the
// rows, categories and chips as models and answers the two requests: a
// category chosen, a row activated (the owner opens and selects it).
// `detached` picks the wide layout of the browser window.
//
// Row roles: id, name, kind, depth, hasChildren, expanded, selected, and the
// cell texts kindText, offsetText, sizeText, statusText, exportText with the
// hover texts typeLabel (kind), offsetTitle, sizeTitle, status, exportTitle,
// rowTitle (the whole row) and cellTitles (each cell's, the row's where a
// cell has none). Category roles: key, label, count, active, title. Chip
// roles: key, text, lit.
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"

PanelFrame {
    id: panel

    property var rows
    property var categories
    property var chips
    property string emptyText
    property bool detached: false
    property url chipIcon
    property url categoryIcon
    property url emptyIcon
    // Fixed column heads, the same in every language.
    property var columnTitles: ["Name", "Kind", "Offset", "Size", "Status", "Export"]

    signal filterRequested(string key)
    // A row was clicked or pressed Enter on; the owner opens or selects it.
    signal activateRequested(string id)

    readonly property int rowCount: table.count
    readonly property real listWidth: detached ? 230 : 188

    // Column widths: fixed columns first, then the rest shared out over the
    // flexible columns above their minimums.
    readonly property var columnMinimums: detached ? [320, 150, 90, 90, 230, 150] : [190, 78, 56, 57, 105, 82]
    readonly property var columnShares: detached ? [2.4, 0.85, 0, 0, 1.25, 0] : [2.2, 0.72, 0, 0, 1, 0]
    readonly property real tableMinimum: columnMinimums.reduce((a, b) => a + b, 0)
    // A narrow window scrolls the table sideways rather than squeezing it.
    readonly property real tableWidth: Math.max(tableArea.width, tableMinimum)
    readonly property var columnWidths: {
        const shares = columnShares.reduce((a, b) => a + b, 0)
        const left = Math.max(0, tableWidth - tableMinimum)
        return columnMinimums.map((w, i) => w + (shares > 0 ? left * columnShares[i] / shares : 0))
    }


    Accessible.name: title

    Rectangle {
        id: chipRow
        width: parent.width
        height: Math.max(42.2, chipFlow.implicitHeight + 16)
        color: Style.chipRow
        Flow {
            id: chipFlow
            anchors.fill: parent
            anchors.margins: 8
            anchors.leftMargin: 11.1
            spacing: 6.7
            Repeater {
                model: panel.chips
                Chip {
                    objectName: "chip:" + model.key
                    text: model.text
                    lit: model.lit
                    iconSource: panel.chipIcon
                }
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Style.panelRule }
    }

    Item {
        id: bodyArea
        anchors.top: chipRow.bottom
        width: parent.width
        height: panel.detached ? parent.height - chipRow.height : Math.min(320, parent.height - chipRow.height)

        // Category list.
        Rectangle {
            id: listColumn
            width: panel.listWidth
            height: parent.height
            color: Style.categoryFace
            ListView {
                id: categoryList
                objectName: "categoryList"
                anchors.fill: parent
                anchors.rightMargin: 1
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: panel.categories
                activeFocusOnTab: true
                keyNavigationEnabled: true
                Accessible.role: Accessible.List
                ScrollBar.vertical: ScrollBar {}
                Keys.onPressed: function(event) {
                    if ((event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            && categoryList.currentItem) {
                        event.accepted = true
                        categoryList.currentItem.activate()
                    }
                }
                delegate: Item {
                    id: category
                    objectName: "category:" + model.key
                    readonly property string key: model.key
                    readonly property bool lit: model.active === true
                    readonly property bool hovered: categoryArea.containsMouse
                    function activate() { panel.filterRequested(key) }
                    width: categoryList.width
                    height: Math.max(Style.categoryHeight, categoryLabel.implicitHeight + 10, categoryCount.implicitHeight + 8)
                    Accessible.role: Accessible.ListItem
                    Accessible.name: model.label
                    Accessible.description: model.count
                    Accessible.selected: lit
                    Accessible.onPressAction: activate()
                    ToolTip.visible: categoryArea.containsMouse && (model.title || "") !== ""
                    ToolTip.delay: Style.toolTipDelayMs
                    ToolTip.text: model.title || ""

                    Item {
                        width: parent.width
                        height: parent.height
                        y: categoryArea.pressed ? 1 : 0
                        Behavior on y { NumberAnimation { duration: Style.keyMoveMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
                        Rectangle {
                            anchors.fill: parent
                            opacity: category.hovered && !category.lit ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
                            gradient: Gradient {
                                GradientStop { position: 0; color: Style.keyHoverFaceTop }
                                GradientStop { position: 1; color: Style.keyHoverFaceBottom }
                            }
                        }
                        Rectangle {
                            anchors.fill: parent
                            visible: category.lit
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: Style.categoryLitFade }
                                GradientStop { position: 1; color: "transparent" }
                            }
                        }
                        Image {
                            id: categoryIcon
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            source: panel.categoryIcon
                            width: 15
                            height: 15
                            sourceSize: Qt.size(30, 30)
                            opacity: category.lit ? 1 : 0.7
                        }
                        Text {
                            id: categoryLabel
                            anchors.left: categoryIcon.right
                            anchors.leftMargin: 8
                            anchors.right: categoryCount.left
                            anchors.rightMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            text: model.label
                            font.family: Style.textFamily
                            font.pixelSize: Style.categorySize
                            color: category.lit ? Style.categoryLitText : category.hovered ? Style.keyHoverText : Style.categoryText
                            Behavior on color { ColorAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
                            elide: Text.ElideRight
                        }
                        Text {
                            id: categoryCount
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            // The label keeps its room; a long count ("1 containers / 9 items") wraps.
                            width: Math.min(implicitWidth, Math.max(parent.width * 0.3, parent.width - 10 - 15 - 8 - 10 - 6 - categoryLabel.implicitWidth))
                            text: model.count
                            horizontalAlignment: Text.AlignRight
                            font.family: Style.textFamily
                            font.pixelSize: Style.categorySize - 1
                            color: categoryLabel.color
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 1
                            color: "transparent"
                            border.width: Style.focusRingWidth
                            border.color: Style.focusRing
                            visible: categoryList.activeFocus && categoryList.currentIndex === index
                        }
                    }
                    MouseArea {
                        id: categoryArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            categoryList.currentIndex = index
                            category.activate()
                        }
                    }
                }
            }
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Style.panelRule }
        }

        // The table.
        Item {
            id: tableArea
            anchors.left: listColumn.right
            anchors.right: parent.right
            height: parent.height
            clip: true

            Flickable {
                id: sideways
                anchors.fill: parent
                contentWidth: panel.tableWidth
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentWidth > width
                ScrollBar.horizontal: ScrollBar { policy: sideways.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

                Rectangle {
                    id: head
                    width: panel.tableWidth
                    height: 32.2
                    color: Style.tableHead
                    Row {
                        anchors.fill: parent
                        Repeater {
                            model: 6
                            Text {
                                width: panel.columnWidths[index]
                                height: head.height
                                leftPadding: index === 0 ? 10 + 13 + 4 : 8
                                rightPadding: 6
                                verticalAlignment: Text.AlignVCenter
                                text: panel.columnTitles[index]
                                font.family: Style.textFamily
                                font.pixelSize: Style.tableHeadSize
                                font.weight: Style.tableHeadWeight
                                font.capitalization: Font.AllUppercase
                                color: Style.tableHeadText
                                elide: Text.ElideRight
                            }
                        }
                    }
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Style.panelRule }
                }

                ListView {
                    id: table
                    objectName: "browserTable"
                    // Another category of the same source resets the rows; the
                    // table stays where it was, as far as the new rows reach.
                    property real keptY: 0
                    function restorePosition() {
                        table.forceLayout()
                        table.contentY = table.originY + Math.max(0, Math.min(table.keptY, table.contentHeight - table.height))
                    }
                    Connections {
                        target: panel.rows && panel.rows.resetKeepsPosition !== undefined ? panel.rows : null
                        function onModelAboutToBeReset() { table.keptY = table.contentY - table.originY }
                        function onModelReset() {
                            if (!panel.rows.resetKeepsPosition())
                                return
                            // The current index named a row of the old list; following it would scroll.
                            table.currentIndex = -1
                            Qt.callLater(table.restorePosition)
                        }
                    }
                    anchors.top: head.bottom
                    width: panel.tableWidth
                    height: sideways.height - head.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: panel.rows
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    Accessible.role: Accessible.Table
                    Accessible.name: panel.title
                    ScrollBar.vertical: ScrollBar {}
                    Keys.onPressed: function(event) {
                        if ((event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && table.currentItem) {
                            event.accepted = true
                            table.currentItem.activate()
                        }
                    }

                    delegate: Item {
                        id: row
                        objectName: "row:" + model.id
                        readonly property string nodeId: model.id
                        readonly property bool child: depth > 0
                        readonly property bool folder: model.kind === "folder"
                        readonly property bool selected: model.selected === true
                        readonly property bool hasChildren: model.hasChildren === true
                        readonly property bool hovered: rowArea.containsMouse
                        readonly property int depth: model.depth || 0
                        readonly property bool expanded: model.expanded === true
                        readonly property var cells: [model.name || "", model.kindText || "", model.offsetText || "",
                                                      model.sizeText || "", model.statusText || "", model.exportText || ""]
                        readonly property var titles: model.cellTitles || []
                        function activate() { panel.activateRequested(nodeId) }
                        function columnAt(x) {
                            let edge = 0
                            for (let i = 0; i < 6; ++i) {
                                edge += panel.columnWidths[i]
                                if (x < edge)
                                    return i
                            }
                            return 5
                        }
                        width: table.width
                        height: folder ? 31 : child ? 29 : 32.2
                        Accessible.role: Accessible.Row
                        Accessible.name: model.name || ""
                        Accessible.description: model.rowTitle || ""
                        Accessible.selected: selected
                        Accessible.onPressAction: activate()
                        ToolTip.visible: rowArea.containsMouse
                        ToolTip.delay: Style.rowToolTipDelayMs
                        ToolTip.text: titles[columnAt(rowArea.mouseX)] || ""

                        Item {
                            width: parent.width
                            height: parent.height
                            y: rowArea.pressed ? 1 : 0
                            Behavior on y { NumberAnimation { duration: Style.keyMoveMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }

                            Rectangle {
                                anchors.fill: parent
                                color: row.child && !row.folder ? Style.childRowFace : Style.rowFace
                            }
                            Rectangle {
                                anchors.fill: parent
                                visible: index % 2 === 1 && !row.folder
                                color: Style.rowAlternate
                            }
                            Rectangle {
                                anchors.fill: parent
                                visible: row.folder
                                color: Style.folderRowFace
                                gradient: Gradient {
                                    orientation: Gradient.Horizontal
                                    GradientStop { position: 0; color: Style.folderRowFadeFrom }
                                    GradientStop { position: 0.58; color: Style.folderRowFadeTo }
                                    GradientStop { position: 1; color: Style.folderRowFace }
                                }
                            }
                            Rectangle {
                                anchors.fill: parent
                                visible: row.selected
                                color: row.child ? Style.childRowSelected : Style.rowSelected
                            }
                            // Pointed at: the hovered key's face, except on a selected child row.
                            Rectangle {
                                anchors.fill: parent
                                opacity: row.hovered && !(row.selected && row.child) ? 0.85 : 0
                                Behavior on opacity { NumberAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
                                gradient: Gradient {
                                    GradientStop { position: 0; color: Style.keyHoverFaceTop }
                                    GradientStop { position: 1; color: Style.keyHoverFaceBottom }
                                }
                            }
                            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Style.rowLine }

                            Row {
                                anchors.fill: parent
                                Repeater {
                                    model: 6
                                    Item {
                                        width: panel.columnWidths[index]
                                        height: row.height
                                        Chevron {
                                            id: chevron
                                            visible: index === 0
                                            x: 10 + (row.depth >= 2 ? 34 : row.depth === 1 ? 17 : 0)
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: index === 0 ? 13 : 0
                                            opacity: row.hasChildren ? 1 : 0
                                            open: row.expanded
                                            color: cellText.color
                                        }
                                        Text {
                                            id: cellText
                                            anchors.left: index === 0 ? chevron.right : parent.left
                                            anchors.leftMargin: index === 0 ? 4 : 8
                                            anchors.right: parent.right
                                            anchors.rightMargin: 6
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: row.cells[index]
                                            font.family: Style.textFamily
                                            font.pixelSize: row.child && !row.folder ? Style.childRowSize : Style.rowSize
                                            font.weight: row.folder ? Style.folderRowWeight : Font.Normal
                                            color: row.selected ? Style.rowSelectedText
                                                 : row.hovered ? Style.keyHoverText
                                                 : row.folder ? Style.folderRowText
                                                 : row.child ? Style.childRowText : Style.rowText
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                        }
                                    }
                                }
                            }
                            Rectangle {
                                anchors.fill: parent
                                color: "transparent"
                                border.width: Style.focusRingWidth
                                border.color: Style.focusRing
                                visible: table.activeFocus && table.currentIndex === index
                            }
                        }
                        MouseArea {
                            id: rowArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: {
                                table.currentIndex = index
                                row.activate()
                            }
                        }
                    }
                }

            }

            EmptyState {
                objectName: "browserEmpty"
                y: head.height
                width: parent.width
                height: Math.max(133.3, parent.height - head.height)
                visible: table.count === 0
                text: panel.emptyText
                iconSource: panel.emptyIcon
            }
        }
    }
}

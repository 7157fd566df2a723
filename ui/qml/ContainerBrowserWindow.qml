// The detached container browser: a toolbar (title block, four chips, five
// keys), the browser and selection panels, and a status bar. Everything shown
// comes from the window's controller; every fixed text here is English in
// both languages, only the selection panel follows the snapshot's language.
import QtQuick
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Rectangle {
    id: root

    // The window's controller (the snapshot it follows, its own filter,
    // selection and expansion).
    property QtObject controller
    // This window's handle on the shared settings store.
    property QtObject settings
    property url iconRoot: "qrc:/Halvorn/icons/"

    function icon(name) { return iconRoot + name + ".svg" }

    color: Style.windowGround
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: Style.browserGroundStops[0][0]; color: Style.browserGroundStops[0][1] }
        GradientStop { position: Style.browserGroundStops[1][0]; color: Style.browserGroundStops[1][1] }
        GradientStop { position: Style.browserGroundStops[2][0]; color: Style.browserGroundStops[2][1] }
    }

    // The green glow above the top edge.
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: -0.18 * parent.height - height / 2
        width: parent.width * 0.68
        height: parent.height * 0.68
        radius: width / 2
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0.5; color: Style.browserGroundGlow }
            GradientStop { position: 1.0; color: "transparent" }
        }
        opacity: 0.8
    }

    Rectangle {
        id: toolbar
        objectName: "browserToolbar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Math.max(76, toolbarRow.height + 24)
        color: Style.toolbarFace

        readonly property real available: width - 32 - 2 * 16
        readonly property real keysWidth: Math.min(keyFlow.lineWidth, Math.max(0, available - 250 - 360))
        readonly property real sharedWidth: available - keysWidth

        Item {
            id: toolbarRow
            x: 16
            y: 12
            width: toolbar.width - 32
            height: Math.max(titleBlock.height, chipFlow.height, keyFlow.height)

            Column {
                id: titleBlock
                objectName: "titleBlock"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(250, toolbar.sharedWidth * 0.95 / 2.2)
                spacing: 3
                Text {
                    objectName: "windowTitle"
                    width: parent.width
                    text: "Halvorn \u2014 Container Browser"
                    color: Style.toolbarTitle
                    font.family: Style.textFamily
                    font.pixelSize: Style.browserTitleSize
                    font.weight: Font.Black
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "sourceLine"
                    width: parent.width
                    text: root.controller ? root.controller.sourceLine : "No source loaded"
                    color: Style.toolbarSubtitle
                    font.family: Style.textFamily
                    font.pixelSize: Style.browserSubtitleSize
                    elide: Text.ElideMiddle
                }
            }

            Flow {
                id: chipFlow
                anchors.verticalCenter: parent.verticalCenter
                x: titleBlock.width + 16
                width: toolbar.sharedWidth - titleBlock.width
                spacing: 7
                Repeater {
                    model: root.controller ? root.controller.toolbarChips : []
                    Chip {
                        objectName: "toolbarChip:" + modelData.key
                        text: modelData.text
                        lit: modelData.lit
                        toolTip: modelData.title || ""
                        iconSource: root.icon("shield-check")
                    }
                }
            }

            Flow {
                id: keyFlow
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                width: toolbar.keysWidth
                spacing: 7
                layoutDirection: Qt.RightToLeft

                // The keys' width on one line.
                readonly property real lineWidth: {
                    let total = 0
                    for (let i = 0; i < children.length; ++i)
                        total += children[i].implicitWidth
                    return total + spacing * Math.max(0, children.length - 1)
                }

                // Right to left, so the last key is laid out first.
                PanelKey {
                    objectName: "dockBackKey"
                    variant: "header"
                    text: "Dock Back"
                    fontPixelSize: 10
                    fontWeight: Style.headerKeyWeight
                    minimumHeight: 27
                    onActivated: root.controller.dockBack()
                }
                PanelKey {
                    objectName: "exportMidiKey"
                    variant: "header"
                    text: "Export MIDI"
                    enabled: false
                    toolTip: root.controller ? root.controller.exportMidiTooltip : ""
                    iconSource: root.icon("music")
                    iconSize: 13
                    fontPixelSize: 10
                    fontWeight: Style.headerKeyWeight
                    minimumHeight: 27
                }
                PanelKey {
                    objectName: "exportSysexKey"
                    variant: "header"
                    text: "Export SysEx"
                    enabled: false
                    toolTip: root.controller ? root.controller.exportSysexTooltip : ""
                    iconSource: root.icon("file-braces")
                    iconSize: 13
                    fontPixelSize: 10
                    fontWeight: Style.headerKeyWeight
                    minimumHeight: 27
                }
                PanelKey {
                    objectName: "savePackageKey"
                    variant: "header"
                    text: "Save Package"
                    enabled: false
                    toolTip: root.controller ? root.controller.savePackageTooltip : ""
                    iconSource: root.icon("archive")
                    iconSize: 13
                    fontPixelSize: 10
                    fontWeight: Style.headerKeyWeight
                    minimumHeight: 27
                }
                PanelKey {
                    objectName: "saveReportKey"
                    variant: "header"
                    text: "Save Report"
                    iconSource: root.icon("download")
                    iconSize: 13
                    fontPixelSize: 10
                    fontWeight: Style.headerKeyWeight
                    minimumHeight: 27
                    onActivated: root.controller.saveReport()
                }
            }
        }

        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Style.toolbarRule }
    }

    Item {
        id: mainArea
        anchors { left: parent.left; right: parent.right; top: toolbar.bottom; bottom: statusBar.top }
        anchors.margins: 12

        readonly property real selectionWidth: Math.max(310, (width - 12) * 0.34 / 1.34)
        readonly property bool songShown: root.controller ? root.controller.song.shown === true : false
        readonly property real songHeight: songShown ? Math.min(240, height * 0.4) : 0

        BrowserPanel {
            id: browser
            objectName: "windowBrowser"
            width: parent.width - mainArea.selectionWidth - 12
            height: parent.height - (mainArea.songShown ? mainArea.songHeight + 12 : 0)
            detached: true
            title: "File Browser - Disk Contents"
            emptyText: "No items in this category."
            rows: root.controller ? root.controller.rows : null
            categories: root.controller ? root.controller.categories : null
            chips: root.controller ? root.controller.chips : null
            chipIcon: root.icon("shield-check")
            categoryIcon: root.icon("volume-2")
            emptyIcon: root.icon("list-filter")
            onFilterRequested: function(key) { root.controller.setFilter(key) }
            onActivateRequested: function(id) { root.controller.activate(id) }
        }

        // Under the browser: the selected song's tracks beside its piano roll.
        SongPanel {
            objectName: "windowSong"
            y: browser.height + 12
            width: browser.width
            height: mainArea.songHeight
            visible: mainArea.songShown
            trackListWidth: 200
            song: root.controller ? root.controller.song : ({})
        }

        SelectionPanel {
            objectName: "windowSelection"
            x: browser.width + 12
            width: mainArea.selectionWidth
            height: parent.height
            detached: true
            title: root.controller ? root.controller.selectionTitle : ""
            selection: root.controller ? root.controller.selection : ({})
            emptyText: root.controller ? root.controller.selectionEmptyText : ""
            emptyIcon: root.icon("radar")
        }
    }

    Rectangle {
        id: statusBar
        objectName: "browserStatusBar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 28
        color: Style.statusBarFace
        Rectangle { width: parent.width; height: 1; color: Style.toolbarRule }

        component StatusText: Text {
            anchors.verticalCenter: parent.verticalCenter
            color: Style.statusBarText
            font.family: Style.textFamily
            font.pixelSize: Style.statusBarSize
            font.capitalization: Font.AllUppercase
            elide: Text.ElideMiddle
        }

        StatusText {
            objectName: "statusReadOnly"
            x: 16
            text: "Read-only source"
        }
        StatusText {
            objectName: "statusPackage"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width / 2)
            text: root.controller ? root.controller.packageText : "Package: not created"
        }
        StatusText {
            objectName: "statusUpdated"
            anchors.right: parent.right
            anchors.rightMargin: 16
            text: root.controller ? root.controller.updatedText : "Updated: local"
        }
    }
}

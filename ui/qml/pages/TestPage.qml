// The TEST page: the test tools grid with its settings row, and the
// diagnostics panel. Placed in stage pixels from the bay's origin (388, 304).
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Item {
    id: page

    property QtObject controller
    property url iconRoot: "qrc:/Halvorn/icons/"

    function tr(key) { return controller ? (controller.language, controller.text(key)) : key }
    function icon(name) { return iconRoot + name + ".svg" }

    readonly property var keys: controller ? controller.pageKeys : ({})
    readonly property bool foldersShown: controller ? controller.packageFoldersShown : false

    width: 820
    height: 540

    component ToolKey: PanelKey {
        width: parent ? (parent.width - 8.9) / 2 : 0
        variant: "panel"
        wrap: true
        iconSize: 14
        fontPixelSize: Style.toolKeySize
        minimumHeight: Style.toolKeyHeight
    }

    PanelFrame {
        objectName: "testTools"
        x: 0; y: 0
        width: 400; height: 390
        title: page.tr("page.testTools")

        Column {
            anchors.fill: parent
            anchors.margins: 13.3
            spacing: 13.3

            // Seven keys at most: the three package folder keys show only
            // once a package exists.
            Grid {
                id: tools
                width: parent.width
                columns: 2
                columnSpacing: 8.9
                rowSpacing: 8.9
                ToolKey {
                    objectName: "mockKey"
                    enabled: page.keys.mock === true
                    text: page.tr("input.mock")
                    iconSource: page.icon("usb")
                    onActivated: page.controller.loadMockDisk()
                }
                ToolKey {
                    objectName: "scanListingKey"
                    enabled: page.keys.listing === true
                    text: page.tr("actions.scanDisk.label")
                    iconSource: page.icon("search")
                    onActivated: page.controller.logCurrentListing()
                }
                ToolKey {
                    objectName: "sysexKey"
                    text: page.tr("actions.exportSysex.label")
                    iconSource: page.icon("file-braces")
                    toolTip: page.controller ? page.controller.sysexTooltip : ""
                    enabled: page.controller ? page.controller.sysexKeyEnabled : false
                    onActivated: page.controller.exportSysexAction()
                }
                ToolKey {
                    objectName: "openImageContentsKey"
                    enabled: page.keys.imageContents === true
                    text: page.tr("input.openImageContents")
                    iconSource: page.icon("disc")
                    toolTip: page.tr("input.openImageContentsTitle")
                    onActivated: page.controller.openImageContents()
                }
                ToolKey {
                    objectName: "openPackageKey"
                    enabled: page.keys.packageFolders === true
                    visible: page.foldersShown
                    text: page.tr("midi.openPackageFolder")
                    iconSource: page.icon("folder-open")
                    onActivated: page.controller.openPackageFolder()
                }
                ToolKey {
                    objectName: "openMidiKey"
                    enabled: page.keys.packageFolders === true
                    visible: page.foldersShown
                    text: page.tr("midi.openMidiFolder")
                    iconSource: page.icon("music")
                    onActivated: page.controller.openPackageSubfolder("midi", "MIDI")
                }
                ToolKey {
                    objectName: "openDebugKey"
                    enabled: page.keys.packageFolders === true
                    visible: page.foldersShown
                    text: page.tr("midi.openDebugFolder")
                    iconSource: page.icon("file-braces")
                    onActivated: page.controller.openPackageSubfolder("debug", "debug")
                }
            }

            Rectangle { width: parent.width; height: 1; color: Style.panelRule }

            // Settings row.
            Column {
                width: parent.width
                spacing: 8
                CheckBox {
                    id: recursive
                    objectName: "recursiveCheck"
                    text: page.tr("input.recursive")
                    checked: page.controller ? page.controller.recursiveScan : true
                    onToggled: page.controller.setRecursiveScan(checked)
                    Accessible.name: text
                    padding: 0
                    spacing: 8
                    indicator: Rectangle {
                        x: recursive.leftPadding
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 14; implicitHeight: 14
                        radius: 2.5
                        color: Style.listFace
                        border.width: recursive.visualFocus ? Style.focusRingWidth : 1
                        border.color: recursive.visualFocus ? Style.focusRing : Style.chipBorder
                        Rectangle {
                            anchors.centerIn: parent
                            width: 8; height: 8
                            radius: 1.5
                            color: Style.checkAccent
                            visible: recursive.checked
                        }
                    }
                    contentItem: Text {
                        leftPadding: recursive.indicator.width + recursive.spacing
                        text: recursive.text
                        color: Style.settingsText
                        font.family: Style.textFamily
                        font.pixelSize: Style.infoSize
                        font.weight: Font.DemiBold
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                ComboBox {
                    id: backup
                    objectName: "backupModeList"
                    width: parent.width
                    height: 28
                    textRole: "label"
                    valueRole: "mode"
                    model: page.controller ? page.controller.backupModes : []
                    currentIndex: page.controller ? page.controller.backupModeIndex : 0
                    onActivated: function(index) { page.controller.setBackupModeAt(index) }
                    Accessible.name: displayText
                    font.family: Style.textFamily
                    font.pixelSize: Style.infoSize
                    background: Rectangle {
                        radius: Style.keyRadius
                        color: Style.listFace
                        border.width: backup.visualFocus ? Style.focusRingWidth : 1
                        border.color: backup.visualFocus ? Style.focusRing
                                                         : backup.hovered ? Style.scaleListHoverBorder : Style.scaleListBorder
                    }
                    contentItem: Text {
                        leftPadding: 9
                        rightPadding: backup.indicator.width + 6
                        text: backup.displayText
                        color: Style.listText
                        font: backup.font
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    readonly property string diskMapUrl: controller ? controller.diskMapUrl : ""

    // A disk decoded from a flux or emulator image: its map takes the
    // diagnostics' place, beside the key that opens the files on it.
    PanelFrame {
        objectName: "diskMapPanel"
        x: 813 - 388; y: 0
        width: 395; height: 390
        visible: page.diskMapUrl !== ""
        title: page.tr("page.diskMap")

        Column {
            anchors.fill: parent
            anchors.margins: 13.3
            spacing: 8
            Text {
                objectName: "diskMapSummary"
                width: parent.width
                text: page.controller ? page.controller.diskMapSummary : ""
                wrapMode: Text.Wrap
                color: Style.settingsText
                font.family: Style.textFamily
                font.pixelSize: Style.infoSize
                font.weight: Font.DemiBold
                Accessible.name: text
            }
            Text {
                objectName: "diskMapCounts"
                width: parent.width
                text: page.controller ? (page.controller.language, page.controller.diskMapCounts) : ""
                wrapMode: Text.Wrap
                color: Style.settingsText
                font.family: Style.textFamily
                font.pixelSize: Style.infoSize
                Accessible.name: text
            }
            Image {
                objectName: "diskMapImage"
                width: parent.width
                height: parent.height - y
                source: page.diskMapUrl
                fillMode: Image.PreserveAspectFit
                horizontalAlignment: Image.AlignHCenter
                verticalAlignment: Image.AlignTop
                sourceSize.width: 2 * width
                smooth: true
                Accessible.name: page.tr("page.diskMap")
            }
        }
    }

    PanelFrame {
        objectName: "diagnostics"
        x: 813 - 388; y: 0
        width: 395; height: 390
        visible: page.diskMapUrl === ""
        title: page.tr("page.diagnostics")

        Column {
            anchors.fill: parent
            anchors.margins: 13.3
            spacing: 2
            Repeater {
                model: page.controller ? page.controller.diagnostics : []
                InfoRow {
                    objectName: "diagnostic:" + index
                    width: parent.width
                    height: Math.max(30, implicitHeight + 8)
                    labelWidth: 150
                    // Russian labels are longer than the column: they take a second line.
                    labelLines: 2
                    label: modelData.label
                    value: modelData.value
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Style.rowLine }
                }
            }
        }
    }
}

// Every panel component in its states on one sheet, rendered to a picture to
// be looked at. `page` "main" shows the front panel's sizes, "wide" the
// browser window's layout.
import QtQuick
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Rectangle {
    id: sheet
    property string page: "main"
    property string iconBase
    function icon(name) { return iconBase === "" ? "" : iconBase + name + ".svg" }

    width: 1600
    height: 1000
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: Style.groundStops[0][0]; color: Style.groundStops[0][1] }
        GradientStop { position: Style.groundStops[1][0]; color: Style.groundStops[1][1] }
        GradientStop { position: Style.groundStops[2][0]; color: Style.groundStops[2][1] }
    }

    SampleData { id: sample }

    Item {
        anchors.fill: parent
        visible: sheet.page === "main"

        // Keys
        Column {
            x: 30; y: 30
            spacing: 14
            Row {
                spacing: 7
                Repeater {
                    model: ["RESCUE", "DATA", "TEST", "LOG", "INFO"]
                    PanelKey { width: 72; text: modelData; variant: "page"; lit: index === 1 }
                }
            }
            Row {
                spacing: 7.8
                PanelKey { width: 70; text: "EN"; variant: "language"; lit: true; fontPixelSize: Style.languageKeySize; fontWeight: Style.languageKeyWeight; minimumHeight: Style.languageKeyHeight }
                PanelKey { width: 70; text: "RU"; variant: "language"; fontPixelSize: Style.languageKeySize; fontWeight: Style.languageKeyWeight; minimumHeight: Style.languageKeyHeight }
                PanelKey { width: 110; text: "Ordinary"; variant: "ordinary" }
                PanelKey { width: 110; text: "Disabled"; enabled: false }
                PanelKey { text: "DETACH"; variant: "header"; iconSource: sheet.icon("external-link"); iconSize: 12; fontPixelSize: Style.headerKeySize; fontWeight: Style.headerKeyWeight; minimumHeight: Style.headerKeyHeight }
            }
            Row {
                spacing: 8
                PanelKey { width: 88; height: 44; text: "Source Folder"; variant: "panel"; wrap: true; iconSource: sheet.icon("folder-open"); fontPixelSize: Style.sourceKeySize }
                PanelKey { width: 88; height: 44; text: "Disk Image"; variant: "panel"; wrap: true; iconSource: sheet.icon("disc"); fontPixelSize: Style.sourceKeySize }
                PanelKey { width: 88; height: 44; text: "OUTPUT FOLDER"; variant: "panel"; wrap: true; iconSource: sheet.icon("save"); fontPixelSize: Style.sourceKeySize; enabled: false }
            }
            Row {
                spacing: 22
                Repeater {
                    model: ["off", "green", "yellow", "red"]
                    Led { ledState: modelData }
                }
                Chip { text: "Containers 1"; lit: true; iconSource: sheet.icon("shield-check") }
                Chip { text: "Voices / Sounds 0"; iconSource: sheet.icon("shield-check") }
            }
            PanelFrame {
                width: 282
                height: 130
                color: Style.readoutFace
                title: "Drive readout"
                Column {
                    anchors.fill: parent
                    anchors.margins: 10
                    InfoRow { width: parent.width; label: "Source"; value: "DISK01" }
                    InfoRow { width: parent.width; label: "Output"; value: ".../Documents/Halvorn/Exports" }
                    InfoRow { width: parent.width; label: "Flow"; value: "Choose a source, then an action; the source is only ever read." }
                }
            }
        }

        // LCDs
        Column {
            x: 600; y: 30
            spacing: 16
            Lcd {
                width: 322; height: 114
                title: "HALVORN"; message: "SOURCE SELECTED"; statsLeft: ".../DISKS/SY77/DISK01"; statsRight: "9 FILES"
            }
            Lcd {
                width: 322; height: 114
                lit: true
                title: "HALVORN"; message: "SCANNING FILES ◐"; statsLeft: "Reading DEMO_ALL.T01 and a very long detail that is cut"; statsRight: "3/9"
            }
            Lcd {
                width: 322; height: 114
                lit: true; bootPhase: "welcome"; welcomeText: "Welcome!"
            }
        }

        // Export center
        Rectangle {
            x: 1227; y: 30
            width: 322
            height: column.height + 51
            radius: Style.exportBoxRadius
            color: Style.exportBoxFace
            border.width: 1
            border.color: Style.exportBoxBorder
            InnerShade { anchors.fill: parent; color: Style.exportBoxShade; size: 11; cornerRadius: parent.radius }
            Text {
                x: 13; y: 10
                text: "EXPORT CENTER"
                font.family: Style.textFamily
                font.pixelSize: Style.exportTitleSize
                font.weight: Style.exportTitleWeight
                font.letterSpacing: Style.exportTitleSize * 0.03
                color: Style.exportTitle
                style: Text.Raised
                styleColor: "#000000"
            }
            Column {
                id: column
                x: 11; y: 39
                width: parent.width - 22
                spacing: 10
                ActionKey { width: parent.width; text: "REFRESH SOURCE"; subText: "Reload current source without changing destination"; iconSource: sheet.icon("hard-drive") }
                ActionKey { width: parent.width; text: "BACKUP DISK"; subText: "Create structured backup folder"; iconSource: sheet.icon("archive"); active: true }
                ActionKey { width: parent.width; text: "SCAN DISK"; subText: "Classify files without writing to source"; iconSource: sheet.icon("search") }
                ActionKey { width: parent.width; text: "EXPORT MIDI"; subText: "Copy or convert supported MIDI data"; iconSource: sheet.icon("music"); available: false }
                ActionKey { width: parent.width; text: "Voice SysEx Bank (.syx)"; subText: "Exports SY77/TG77-compatible voice SysEx from supported SY1 ALL / SY1 SYNALL disk files."; iconSource: sheet.icon("file-braces"); available: false; enabled: false }
                ActionKey { width: parent.width; text: "SAVE REPORT"; subText: "Choose where to save report"; iconSource: sheet.icon("download"); enabled: false }
            }
        }

        // Counters and meter
        Column {
            x: 30; y: 480
            spacing: 14
            Row {
                spacing: 11
                Repeater {
                    model: [["Files", "9"], ["MIDI", "1"], ["SEQ", "1"], ["SysEx", "2"], ["T01", "1"], ["RAW", "120"]]
                    CounterBox { width: 118; label: modelData[0]; value: modelData[1] }
                }
            }
            MeterSegments { width: 770; height: 28; litCount: 0 }
            MeterSegments { width: 770; height: 28; litCount: 17 }
            MeterSegments { width: 770; height: 28; litCount: 48 }
        }

        BrowserPanel {
            x: 820; y: 480
            width: 760; height: 390
            title: "File Browser - Disk Contents"
            rows: sample.rows
            categories: sample.categories
            chips: sample.chips
            emptyText: "No files in this category."
            chipIcon: sheet.icon("shield-check")
            categoryIcon: sheet.icon("volume-2")
            emptyIcon: sheet.icon("list-filter")
            headerItems: [
                PanelKey { text: "DETACH"; variant: "header"; iconSource: sheet.icon("external-link"); iconSize: 12; fontPixelSize: Style.headerKeySize; fontWeight: Style.headerKeyWeight; minimumHeight: Style.headerKeyHeight }
            ]
        }
        SelectionPanel {
            x: 30; y: 760
            width: 590; height: 106
            title: "Selection Info"
            selection: sample.nodeSelection
        }
        SelectionPanel {
            x: 30; y: 880
            width: 380; height: 106
            title: "Selection Info"
            emptyText: "Awaiting disk scan."
            emptyIcon: sheet.icon("radar")
        }
        BrowserPanel {
            x: 430; y: 880
            width: 380; height: 110
            title: "Empty"
            chips: sample.chips
            emptyText: "No files in this category."
            emptyIcon: sheet.icon("list-filter")
        }
    }

    // Keys, LEDs and action keys at twice their size, to judge the bevels.
    Item {
        anchors.fill: parent
        visible: sheet.page === "zoom"
        Column {
            x: 20; y: 20
            scale: 2
            transformOrigin: Item.TopLeft
            spacing: 12
            Row {
                spacing: 7
                PanelKey { width: 72; text: "RESCUE"; variant: "page" }
                PanelKey { width: 72; text: "DATA"; variant: "page"; lit: true }
                PanelKey { width: 70; text: "RU"; variant: "language"; lit: true; fontPixelSize: Style.languageKeySize; fontWeight: Style.languageKeyWeight; minimumHeight: Style.languageKeyHeight }
                PanelKey { width: 88; height: 44; text: "Source Folder"; variant: "panel"; wrap: true; iconSource: sheet.icon("folder-open"); fontPixelSize: Style.sourceKeySize }
                Repeater {
                    model: ["off", "green", "yellow", "red"]
                    Item { width: 20; height: 30; Led { anchors.centerIn: parent; ledState: modelData } }
                }
            }
            Row {
                spacing: 10
                ActionKey { width: 300; text: "BACKUP DISK"; subText: "Create structured backup folder"; iconSource: sheet.icon("archive"); active: true }
                ActionKey { width: 300; text: "EXPORT MIDI"; subText: "Copy or convert supported MIDI data"; iconSource: sheet.icon("music"); available: false }
            }
            Row {
                spacing: 10
                CounterBox { width: 118; label: "Files"; value: "9" }
                MeterSegments { width: 300; height: 28; litCount: 20 }
                Chip { text: "Containers 1"; lit: true; iconSource: sheet.icon("shield-check") }
            }
        }
    }

    // The browser window's wide layout.
    Item {
        anchors.fill: parent
        visible: sheet.page === "wide"
        BrowserPanel {
            x: 12; y: 12
            width: 1600 - 24 - 12 - 420
            height: 1000 - 24
            detached: true
            title: "File Browser - Disk Contents"
            rows: sample.rows
            categories: sample.categories
            chips: sample.chips
            emptyText: "No items in this category."
            chipIcon: sheet.icon("shield-check")
            categoryIcon: sheet.icon("volume-2")
        }
        SelectionPanel {
            x: 1600 - 12 - 420; y: 12
            width: 420; height: 1000 - 24
            detached: true
            title: "Selection Info"
            selection: sample.fileSelection
        }
    }
}

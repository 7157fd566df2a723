// The front panel drawn at 1600 × 900 stage pixels: the LCD, the status LEDs,
// the source block, the export keys and the session log, bound to the main
// window's controller. Keys only forward to the controller.
import QtQuick

Rectangle {
    id: stage

    property QtObject controller
    property string monoFamily

    // Reading the language makes every text binding follow a language change.
    function tr(key) { return controller ? (controller.language, controller.text(key)) : key }

    // A front-panel key: a label on a dark cap that forwards its press.
    component PanelKey: Rectangle {
        id: key
        property string label
        signal activated()
        height: 44
        radius: 3
        color: keyArea.pressed ? "#2b302c" : "#1b1f1c"
        border.color: "#4a4f48"
        opacity: enabled ? 1 : 0.45
        Text {
            anchors.fill: parent
            anchors.leftMargin: 12; anchors.rightMargin: 12
            verticalAlignment: Text.AlignVCenter
            text: key.label
            elide: Text.ElideRight
            color: "#e8e6db"
            font.pixelSize: 12
            font.weight: Font.Bold
            font.letterSpacing: 0.8
        }
        MouseArea {
            id: keyArea
            anchors.fill: parent
            onClicked: key.activated()
        }
    }

    width: 1600
    height: 900
    color: "#050606"
    radius: 14
    border.color: "#2a2e2b"
    border.width: 2
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#262a27" }
        GradientStop { position: 0.08; color: "#1a1d1b" }
        GradientStop { position: 0.92; color: "#121413" }
        GradientStop { position: 1.0; color: "#0b0c0b" }
    }

    // Wordmark
    Column {
        x: 56; y: 72
        spacing: 6
        Text {
            text: "HALVORN"
            color: "#e7e4d7"
            font.pixelSize: 54
            font.weight: Font.Black
            font.letterSpacing: 6
        }
        Text {
            text: stage.tr("brand.subtitle")
            font.capitalization: Font.AllUppercase
            color: "#9aa08f"
            font.pixelSize: 13
            font.weight: Font.Bold
            font.letterSpacing: 2.5
        }
    }

    // LCD window
    Rectangle {
        objectName: "lcd"
        x: 600; y: 88; width: 322; height: 114
        radius: 2
        border.color: "#0a0c09"
        border.width: 3
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#adb781" }
            GradientStop { position: 1.0; color: "#89945f" }
        }

        Column {
            anchors.fill: parent
            anchors.leftMargin: 22; anchors.rightMargin: 22
            anchors.topMargin: 16; anchors.bottomMargin: 16
            spacing: 5

            Text {
                text: stage.tr("lcd.title")
                color: "#1f2819"
                font.family: stage.monoFamily
                font.pixelSize: 20
                font.weight: Font.Black
            }
            Row {
                spacing: 4
                Text {
                    objectName: "lcdStatusText"
                    text: stage.controller ? stage.tr("lcd." + stage.controller.lcdStatus) : stage.tr("lcd.insertDisk")
                    color: "#1f2819"
                    font.family: stage.monoFamily
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }
                Rectangle { width: 7; height: 12; color: "#26301f"; opacity: 0.78 }
            }
            Rectangle { width: parent.width; height: 1; color: "#27301e"; opacity: 0.36 }
            // The running activity while there is one, otherwise the source.
            Item {
                width: parent.width
                height: 14
                readonly property bool showsActivity: stage.controller !== null && stage.controller.activityActive
                Text {
                    objectName: "lcdActivityText"
                    anchors.left: parent.left
                    width: parent.width - lcdDetail.width - 8
                    elide: Text.ElideRight
                    text: parent.showsActivity ? stage.controller.activityMessage
                        : (stage.controller && stage.controller.hasSource
                           ? stage.controller.sourceLabel.toUpperCase() : stage.tr("lcd.noSource"))
                    color: "#1f2819"
                    font.family: stage.monoFamily
                    font.pixelSize: 11
                }
                Text {
                    id: lcdDetail
                    objectName: "lcdDetailText"
                    anchors.right: parent.right
                    text: parent.showsActivity ? stage.controller.activityDetail
                        : (stage.controller && stage.controller.hasSource
                           ? stage.tr("lcd.fileCount").replace("{count}", stage.controller.fileCount) : "")
                    color: "#1f2819"
                    font.family: stage.monoFamily
                    font.pixelSize: 11
                }
            }
        }
    }

    // Status LEDs and their labels
    Column {
        x: 1295; y: 89
        spacing: 14
        Repeater {
            model: ["DRIVE", "READ", "WRITE", "SCAN", "ERROR"]
            Row {
                spacing: 10
                Rectangle {
                    width: 10; height: 10; radius: 5
                    color: "#0c0f0c"
                    border.color: "#000000"
                }
                Text {
                    text: modelData
                    color: "#9aa08f"
                    font.pixelSize: 10
                    font.weight: Font.Bold
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    // Frames of the source block, the page bay and the export center
    Repeater {
        model: [
            { x: 56, y: 386, w: 282, h: 300, title: "SOURCE" },
            { x: 388, y: 304, w: 820, h: 540, title: "" },
            { x: 1227, y: 296, w: 322, h: 432, title: "EXPORT CENTER" }
        ]
        Rectangle {
            x: modelData.x; y: modelData.y
            width: modelData.w; height: modelData.h
            radius: 4
            color: "#050706"
            opacity: 0.86
            border.color: "#424640"
            Text {
                visible: modelData.title !== ""
                x: 11; y: 8
                text: modelData.title
                color: "#e8e6db"
                font.pixelSize: 11
                font.weight: Font.Bold
                font.letterSpacing: 0.2
            }
        }
    }

    // Source block: where the data comes from and where packages go.
    Column {
        x: 68; y: 416
        width: 258
        spacing: 12
        Repeater {
            model: [
                { label: stage.tr("source.source"),
                  value: stage.controller && stage.controller.hasSource ? stage.controller.sourceLabel : stage.tr("source.none") },
                { label: stage.tr("source.output"),
                  value: stage.controller ? stage.controller.outputDisplayValue : "" }
            ]
            Column {
                width: parent.width
                spacing: 3
                Text {
                    text: modelData.label
                    color: "#9aa08f"
                    font.pixelSize: 10
                    font.weight: Font.Bold
                }
                Text {
                    width: parent.width
                    text: modelData.value
                    elide: Text.ElideMiddle
                    color: "#e8e6db"
                    font.family: stage.monoFamily
                    font.pixelSize: 11
                }
            }
        }
        Item { width: 1; height: 20 }
        PanelKey {
            objectName: "key.mockDisk"
            width: parent.width
            label: stage.tr("input.mock").toUpperCase()
            enabled: stage.controller !== null
            onActivated: stage.controller.loadMockDisk()
        }
        PanelKey {
            objectName: "key.outputFolder"
            width: parent.width
            label: stage.tr("source.output")
            enabled: stage.controller !== null
            onActivated: stage.controller.chooseOutputFolder()
        }
    }

    // Export center keys
    Column {
        x: 1239; y: 326
        width: 298
        spacing: 10
        Repeater {
            model: ["readDisk", "scanDisk", "backupDisk", "exportMidi", "exportSysex", "generateReport"]
            PanelKey {
                objectName: "key." + modelData
                width: parent.width
                label: stage.tr("actions." + modelData + ".label")
                enabled: stage.controller !== null
                onActivated: stage.controller.runAction(modelData)
            }
        }
    }

    // Session log
    Item {
        x: 400; y: 316
        width: 796; height: 516
        Text {
            id: logTitle
            text: stage.tr("panel.log").toUpperCase()
            color: "#e8e6db"
            font.pixelSize: 11
            font.weight: Font.Bold
        }
        ListView {
            id: logList
            objectName: "sessionLog"
            anchors.top: logTitle.bottom
            anchors.topMargin: 10
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            model: stage.controller ? stage.controller.logModel : null
            // The newest line stays in sight.
            onCountChanged: positionViewAtEnd()
            delegate: Text {
                width: ListView.view.width
                text: model.text
                wrapMode: Text.Wrap
                color: "#b9c2a0"
                font.family: stage.monoFamily
                font.pixelSize: 12
            }
        }
    }
}

// The front panel drawn at 1600 × 900 stage pixels: a placeholder shell with
// the LCD, the status LEDs and the frames the live controls will sit in.
import QtQuick

Rectangle {
    id: stage

    property QtObject model
    property string monoFamily

    function tr(key) { return model ? model.text(key) : key }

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
                    text: stage.tr("lcd.insertDisk")
                    color: "#1f2819"
                    font.family: stage.monoFamily
                    font.pixelSize: 12
                    font.weight: Font.Bold
                }
                Rectangle { width: 7; height: 12; color: "#26301f"; opacity: 0.78 }
            }
            Rectangle { width: parent.width; height: 1; color: "#27301e"; opacity: 0.36 }
            Item {
                width: parent.width
                height: 14
                Text {
                    anchors.left: parent.left
                    text: stage.tr("lcd.noSource")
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
}

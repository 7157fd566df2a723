// The RESCUE page: the progress panel with its six counters, the DEST /
// PACKAGE strip beside the SCAN MODE box, and the activity panel with the
// 48-segment meter. Every figure and text comes from the controller's front
// panel part. Placed in stage pixels from the bay's origin (388, 304).
import QtQuick
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Item {
    id: page

    property QtObject controller
    readonly property QtObject panel: controller ? controller.panel : null

    function tr(key) { return controller ? (controller.language, controller.text(key)) : key }

    width: 820
    height: 540

    Rectangle {
        id: progress
        objectName: "progressPanel"
        width: 820; height: 420
        radius: Style.progressRadius
        color: Style.progressFace
        border.width: 1
        border.color: Style.progressBorder
        Accessible.role: Accessible.Grouping
        Accessible.name: page.tr("page.detected")

        InnerShade { anchors.fill: parent; color: Style.progressShade; size: 28; cornerRadius: parent.radius }
        Rectangle {
            anchors.fill: parent; anchors.margins: 1
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: Style.progressSheen[0][0]; color: Style.progressSheen[0][1] }
                GradientStop { position: Style.progressSheen[1][0]; color: Style.progressSheen[1][1] }
                GradientStop { position: Style.progressSheen[2][0]; color: Style.progressSheen[2][1] }
            }
        }
        // The thin inner frame and the two screw heads.
        Rectangle {
            anchors.fill: parent; anchors.margins: 12
            radius: 5
            color: "transparent"
            border.width: 1
            border.color: Style.progressInnerFrame
        }
        Repeater {
            model: [27, 820 - 27 - 13]
            Rectangle {
                required property real modelData
                x: modelData; y: 15
                width: 13; height: 13; radius: 6.5
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Style.screwTop }
                    GradientStop { position: 1.0; color: Style.screwBottom }
                }
                border.color: Style.screwBorder
                Rectangle {
                    anchors.centerIn: parent
                    width: 8; height: 1.6; rotation: 35
                    color: Style.screwSlot
                }
            }
        }
        Text {
            x: 49; y: 13
            text: page.tr("page.detected")
            color: Style.progressTitle
            font.family: Style.textFamily
            font.pixelSize: Style.progressTitleSize
            font.weight: Style.progressTitleWeight
            font.capitalization: Font.AllUppercase
            font.letterSpacing: Style.progressTitleSize * 0.035
        }

        Column {
            x: 25; y: 39
            width: 820 - 50
            spacing: 14

            Row {
                spacing: 11
                Repeater {
                    model: page.panel ? page.panel.counters : []
                    CounterBox {
                        required property var modelData
                        objectName: "counter." + modelData.label
                        width: (770 - 5 * 11) / 6
                        height: 104
                        label: modelData.label
                        value: modelData.value
                        toolTip: modelData.title || ""
                    }
                }
            }

            Row {
                spacing: 11
                height: 52
                Rectangle {
                    objectName: "outputStrip"
                    width: 770 - 11 - 128
                    height: parent.height
                    radius: 4
                    color: Style.stripFace
                    border.width: 1
                    border.color: Style.stripBorder
                    Column {
                        anchors.fill: parent
                        anchors.leftMargin: 12; anchors.rightMargin: 12
                        anchors.topMargin: 6
                        spacing: 2
                        InfoRow {
                            objectName: "strip.dest"
                            width: parent.width
                            labelWidth: 93
                            label: "DEST"
                            labelPixelSize: Style.stripLabelSize
                            labelWeight: Style.stripLabelWeight
                            valuePixelSize: Style.stripValueSize
                            valueWeight: Style.stripValueWeight
                            value: page.panel ? page.panel.destValue : ""
                            labelColor: Style.stripLabel
                            valueColor: Style.stripValue
                        }
                        InfoRow {
                            objectName: "strip.package"
                            width: parent.width
                            labelWidth: 93
                            label: "PACKAGE"
                            labelPixelSize: Style.stripLabelSize
                            labelWeight: Style.stripLabelWeight
                            valuePixelSize: Style.stripValueSize
                            valueWeight: Style.stripValueWeight
                            value: page.panel ? page.panel.packageValue : ""
                            labelColor: Style.stripLabel
                            valueColor: Style.stripValue
                        }
                    }
                }
                Rectangle {
                    objectName: "scanModeBox"
                    width: 128
                    height: parent.height
                    radius: 4
                    color: Style.stripFace
                    border.width: 1
                    border.color: Style.stripBorder
                    Column {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Text {
                            text: "SCAN MODE"
                            color: Style.stripLabel
                            font.family: Style.textFamily
                            font.pixelSize: Style.scanModeLabelSize
                            font.weight: Style.stripLabelWeight
                        }
                        Text {
                            text: "READ-ONLY"
                            color: Style.scanModeValue
                            font.family: Style.textFamily
                            font.pixelSize: Style.scanModeValueSize
                            font.weight: Style.scanModeValueWeight
                        }
                    }
                    Rectangle {
                        objectName: "scanModeLamp"
                        x: parent.width - 22
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9; height: 9; radius: 4.5
                        color: Style.lamp
                        Glow { anchors.fill: parent; z: -1; color: Style.lampGlow; size: 6; cornerRadius: 4.5 }
                    }
                }
            }

            Rectangle {
                objectName: "activityPanel"
                width: 770
                height: 420 - 39 - 24 - 104 - 52 - 28
                radius: 7
                color: Style.activityFace
                border.width: 1
                border.color: Style.activityBorder

                Text {
                    x: 16; y: 12
                    text: "SCAN PROGRESS / ACTIVITY"
                    color: Style.activityTitle
                    font.family: Style.textFamily
                    font.pixelSize: Style.activityTitleSize
                    font.weight: Style.activityTitleWeight
                }
                Item {
                    id: marks
                    x: 16; y: 34
                    width: parent.width - 32
                    height: 12
                    Repeater {
                        model: ["0%", "25%", "50%", "75%", "100%"]
                        Text {
                            required property string modelData
                            required property int index
                            x: index * marks.width / 4 - (index === 0 ? 0 : index === 4 ? width : width / 2)
                            text: modelData
                            color: Style.activityMarks
                            font.family: Style.textFamily
                            font.pixelSize: Style.activityMarksSize
                            font.weight: Style.activityMarksWeight
                        }
                    }
                }
                // The meter is its own well: one frame around the segments.
                MeterSegments {
                    objectName: "progressMeter"
                    x: 16; y: 52
                    width: parent.width - 32
                    height: 34
                    inset: 7
                    segments: 48
                    litCount: page.panel ? page.panel.meterLit : 0
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: page.panel ? page.panel.meterAccessibleName : ""
                }
                Text {
                    objectName: "progressStatus"
                    x: 16; y: 98
                    width: parent.width - 32 - numbers.width - 12
                    text: page.panel ? page.panel.progressStatus : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Style.activityStatus
                    font.family: Style.textFamily
                    font.pixelSize: Style.activityStatusSize
                    font.weight: Style.activityStatusWeight
                }
                Text {
                    id: numbers
                    objectName: "progressNumbers"
                    x: parent.width - 16 - width; y: 98
                    text: page.panel ? page.panel.meterText : "0/0"
                    color: Style.activityNumbers
                    font.family: Style.monoFamily
                    font.pixelSize: 12
                }
            }
        }
    }
}

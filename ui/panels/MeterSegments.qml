// The segment meter of the activity panel: a dark well holding a row of
// segments, the first `litCount` of them lit.
import QtQuick
import "qrc:/Halvorn/style"

Rectangle {
    id: meter

    property int segments: 48
    property int litCount: 0
    property real gap: 3
    // Room between the well's frame and the segments.
    property real inset: 5

    readonly property int shownLit: Math.max(0, Math.min(segments, litCount))

    implicitWidth: 600
    implicitHeight: 30
    radius: 4
    color: Style.meterWell
    border.width: 1
    border.color: Style.meterWellBorder
    Accessible.role: Accessible.ProgressBar

    InnerShade {
        anchors.fill: parent
        color: Style.meterWellShade
        size: Style.meterWellShadeSize
        cornerRadius: meter.radius
    }

    Row {
        id: row
        anchors.fill: parent
        anchors.margins: meter.inset
        spacing: meter.gap
        Repeater {
            model: meter.segments
            Item {
                objectName: "segment" + index
                readonly property bool lit: index < meter.shownLit
                width: (row.width - (meter.segments - 1) * meter.gap) / meter.segments
                height: row.height
                Glow {
                    anchors.fill: parent
                    visible: parent.lit
                    color: Style.segmentLitGlow
                    size: 4
                    cornerRadius: 2
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    border.width: 1
                    border.color: parent.lit ? Style.segmentLitBorder : Style.segmentUnlitBorder
                    gradient: Gradient {
                        GradientStop { position: 0; color: lit ? Style.segmentLit[0][1] : Style.segmentUnlit }
                        GradientStop { position: 0.48; color: lit ? Style.segmentLit[1][1] : Style.segmentUnlit }
                        GradientStop { position: 1; color: lit ? Style.segmentLit[2][1] : Style.segmentUnlit }
                    }
                    readonly property bool lit: parent.lit
                    Rectangle {
                        x: 1; y: 1
                        width: parent.width - 2
                        height: parent.lit ? 1 : parent.height / 2
                        radius: parent.lit ? 0 : 1.5
                        color: parent.lit ? Style.segmentLitInnerTop : Style.segmentUnlitSheen
                    }
                }
            }
        }
    }
}

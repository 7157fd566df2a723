// A small lamp LED: off, green, yellow or red. A lit LED breathes unless
// motion is reduced. It takes no pointer input.
import QtQuick
import "qrc:/Halvorn/style"

Item {
    id: led

    // "off", "green", "yellow" or "red"; anything else is drawn off.
    property string ledState: "off"
    property real diameter: Style.ledSize

    readonly property bool lit: ledState === "green" || ledState === "yellow" || ledState === "red"
    readonly property bool pulsing: pulse.animating
    readonly property color lampColor: ledState === "green" ? Style.ledGreen
                                     : ledState === "yellow" ? Style.ledYellow
                                     : ledState === "red" ? Style.ledRed : Style.ledOff

    implicitWidth: diameter
    implicitHeight: diameter
    Accessible.role: Accessible.Indicator

    Pulse {
        id: pulse
        running: led.lit && !Style.reducedMotion
        duration: led.ledState === "yellow" ? Style.ledPulseYellowMs
                : led.ledState === "red" ? Style.ledPulseRedMs : Style.ledPulseGreenMs
    }

    Glow {
        anchors.fill: lamp
        visible: led.lit
        color: led.ledState === "green" ? Style.ledGreenGlow : led.ledState === "yellow" ? Style.ledYellowGlow : Style.ledRedGlow
        size: Style.ledGlowSize
        cornerRadius: lamp.radius
        opacity: Math.min(1, pulse.value)
    }
    // The dark ring of the lamp's socket.
    Rectangle {
        anchors.centerIn: lamp
        width: lamp.width + 2
        height: width
        radius: width / 2
        color: Style.ledRing
    }
    Rectangle {
        id: lamp
        anchors.centerIn: parent
        width: led.diameter
        height: width
        radius: width / 2
        color: led.lampColor
        Behavior on color { ColorAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
        // Unlit: a deep shade; lit: a spot of light at the top left.
        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: width / 2
            visible: !led.lit
            color: "transparent"
            border.width: 1
            border.color: Style.ledOffShade
        }
        // An unlit lamp still shows its glass dome as a faint reflection.
        Rectangle {
            visible: !led.lit
            x: parent.width * 0.25
            y: parent.height * 0.18
            width: parent.width * 0.3
            height: width
            radius: width / 2
            color: Style.ledSheen
        }
        Rectangle {
            visible: led.lit
            x: parent.width * 0.22
            y: parent.height * 0.16
            width: parent.width * 0.36
            height: width
            radius: width / 2
            color: led.ledState === "red" ? Style.ledRedLight : Style.ledLight
        }
        Brightness {
            radius: parent.radius
            factor: pulse.value
        }
    }
}

// The backlit LCD: title, message with a blinking block cursor, a rule and a
// stats line with a left and a right text; or, in the welcome phase, one
// large centred greeting with the cursor. The owner supplies every text and
// triggers redraws: `drawSerial` changes whenever the message is drawn anew
// (the message settles in, and while booting the lines flicker in), and
// `bootPhase` starts the power-up ("booting") and the greeting's growth
// ("welcome"). Takes no pointer input.
import QtQuick
import QtQuick.Shapes
import "qrc:/Halvorn/style"

Item {
    id: lcd

    property string title
    property string message
    property string statsLeft
    property string statsRight
    property string welcomeText
    // "booting", "welcome" or "ready".
    property string bootPhase: "ready"
    property bool lit: false
    property int drawSerial: 0

    readonly property bool welcome: bootPhase === "welcome"
    readonly property bool booting: bootPhase === "booting"
    readonly property bool cursorBlinking: welcome ? welcomeCursor.animating : cursor.animating
    readonly property bool sweeping: sweep.running
    // Where the light band stands, in LCD widths from its centre (-0.92 … 0.92).
    readonly property real sweepShift: band.shift
    // Exposed so a still picture can be taken at a known moment.
    property alias powerLevel: screen.power
    property alias contrastLevel: screen.contrast
    readonly property real welcomeScale: welcomeLine.scale
    readonly property real welcomeBrightness: welcomeLine.brightness

    implicitWidth: 322
    implicitHeight: 114
    Accessible.role: Accessible.StaticText
    Accessible.name: welcome ? welcomeText : title
    Accessible.description: welcome ? "" : message

    function replayDraw() {
        if (Style.reducedMotion)
            return
        // Start values are set here, not left to the animation's first tick,
        // so no frame shows the line undimmed.
        messageLine.settle = 0
        settleIn.restart()
        if (bootPhase === "booting") {
            lines.flicker = 0.30
            flicker.restart()
        }
    }
    function startPhase() {
        if (Style.reducedMotion) {
            settleAll()
            return
        }
        // Reads bootPhase itself: the derived flags may not have caught up yet.
        if (bootPhase === "booting") {
            screen.power = Style.powerUpBrightness
            screen.contrast = Style.powerUpContrast
            lines.statsFlicker = 0.30
            powerUp.restart()
            statsFlicker.restart()
        } else if (bootPhase === "welcome") {
            welcomeLine.scale = Style.welcomeStartScale
            welcomeLine.opacity = Style.welcomeStartOpacity
            welcomeLine.brightness = Style.welcomeStartBrightness
            growth.restart()
        }
    }
    // Without motion every effect stands at its end, the greeting at 90 %.
    function settleAll() {
        powerUp.stop(); flicker.stop(); statsFlicker.stop(); settleIn.stop(); growth.stop()
        screen.power = 1
        screen.contrast = 1
        lines.flicker = 1
        lines.statsFlicker = 1
        messageLine.settle = 1
        welcomeLine.opacity = 1
        welcomeLine.scale = Style.reducedMotion ? Style.welcomeReducedScale : Style.welcomeEndScale
        welcomeLine.brightness = Style.reducedMotion ? 1 : Style.welcomeEndBrightness
    }
    // A colour as a brightness filter leaves it: each channel times `factor`.
    function brightened(c, factor) {
        return Qt.rgba(Math.min(1, c.r * factor), Math.min(1, c.g * factor), Math.min(1, c.b * factor), c.a)
    }
    Connections {
        target: Style
        function onReducedMotionChanged() { if (Style.reducedMotion) lcd.settleAll(); else { welcomeLine.scale = Style.welcomeEndScale; welcomeLine.brightness = Style.welcomeEndBrightness } }
    }
    onDrawSerialChanged: replayDraw()
    onBootPhaseChanged: startPhase()
    Component.onCompleted: startPhase()

    Glow {
        anchors.fill: parent
        visible: lcd.lit
        color: Style.lcdLitGlow
        size: Style.lcdLitGlowSize
        cornerRadius: Style.lcdRadius
    }

    Rectangle {
        id: screen
        property real power: 1
        property real contrast: 1
        anchors.fill: parent
        radius: Style.lcdRadius
        clip: true
        gradient: Gradient {
            GradientStop { position: 0; color: Style.lcdFaceTop }
            GradientStop { position: 1; color: Style.lcdFaceBottom }
        }

        // The backlight's bright spot near the top left.
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                startX: 0; startY: 0
                fillGradient: RadialGradient {
                    centerX: screen.width * 0.18; centerY: 0
                    focalX: centerX; focalY: centerY
                    centerRadius: screen.width * 0.36
                    GradientStop { position: 0; color: Style.lcdHighlight }
                    GradientStop { position: 1; color: "transparent" }
                }
                PathLine { x: screen.width; y: 0 }
                PathLine { x: screen.width; y: screen.height }
                PathLine { x: 0; y: screen.height }
                PathLine { x: 0; y: 0 }
            }
        }

        // The pixel matrix: fine horizontal and vertical lines.
        Item {
            anchors.fill: parent
            opacity: Style.lcdPatternOpacity
            Repeater {
                model: Math.ceil(screen.height / Style.lcdLineHEvery)
                Rectangle { y: index * Style.lcdLineHEvery; width: screen.width; height: 1; color: Style.lcdLineH }
            }
            Repeater {
                model: Math.ceil(screen.width / Style.lcdLineVEvery)
                Rectangle { x: index * Style.lcdLineVEvery; width: 1; height: screen.height; color: Style.lcdLineV }
            }
        }

        // A slanted band of light that now and then sweeps across the glass.
        Item {
            id: band
            property real shift: -0.92
            anchors.fill: parent
            opacity: Style.lcdBandOpacity
            visible: sweep.running
            Rectangle {
                width: screen.width
                height: screen.height * 3
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: band.shift * screen.width
                rotation: Style.lcdBandAngle - 90
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.32; color: "transparent" }
                    GradientStop { position: 0.45; color: Style.lcdBand }
                    GradientStop { position: 0.58; color: "transparent" }
                }
            }
            SequentialAnimation {
                id: sweep
                running: !Style.reducedMotion
                loops: Animation.Infinite
                PropertyAction { target: band; property: "shift"; value: -0.92 }
                PauseAnimation { duration: Style.lcdSweepMs * 0.72 }
                NumberAnimation { target: band; property: "shift"; to: 0.92; duration: Style.lcdSweepMs * 0.16; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeInOutCurve }
                PauseAnimation { duration: Style.lcdSweepMs * 0.12 }
            }
        }

        InnerShade {
            anchors.fill: parent
            color: Style.lcdShade
            size: 10
            cornerRadius: Style.lcdRadius
        }
        Rectangle { x: 1; y: 1; width: parent.width - 2; height: 1; color: Style.lcdInnerTop }

        // The four lines of the status display.
        Item {
            id: lines
            anchors.fill: parent
            anchors.topMargin: Style.lcdPadV
            anchors.bottomMargin: Style.lcdPadV
            anchors.leftMargin: Style.lcdPadH
            anchors.rightMargin: Style.lcdPadH
            visible: !lcd.welcome
            property real flicker: 1
            property real statsFlicker: 1

            Text {
                id: titleLine
                objectName: "lcdTitle"
                width: parent.width
                text: lcd.title
                opacity: lines.flicker
                font.family: Style.monoFamily
                font.pixelSize: Style.lcdTitleSize
                font.weight: Style.lcdTitleWeight
                font.capitalization: Font.AllUppercase
                lineHeight: 1.1
                color: Style.lcdText
                style: Text.Raised
                styleColor: Style.lcdTextHighlight
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item {
                id: messageLine
                property real settle: 1
                y: titleLine.height + 5 + (1 - messageLine.settle)
                width: parent.width
                height: Math.max(18, messageText.implicitHeight)
                opacity: lines.flicker * (1 - 0.38 * (1 - messageLine.settle))
                Text {
                    id: messageText
                    objectName: "lcdMessage"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - cursor.width - 3)
                    text: lcd.message
                    font.family: Style.monoFamily
                    font.pixelSize: Style.lcdMessageSize
                    font.weight: Style.lcdMessageWeight
                    font.capitalization: Font.AllUppercase
                    lineHeight: 1.15
                    color: Style.lcdText
                    style: Text.Raised
                    styleColor: Style.lcdTextHighlight
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                LcdCursor {
                    id: cursor
                    objectName: "lcdCursor"
                    anchors.left: messageText.right
                    anchors.leftMargin: 3
                    anchors.verticalCenter: parent.verticalCenter
                    blinking: !Style.reducedMotion
                }
            }
            Rectangle {
                id: rule
                y: titleLine.height + 5 + messageLine.height + 14
                width: parent.width
                height: 1
                color: Style.lcdRule
            }
            Item {
                y: rule.y + 1 + 9
                width: parent.width
                height: Math.max(statsLeftText.implicitHeight, statsRightText.implicitHeight)
                opacity: lines.statsFlicker
                Text {
                    id: statsLeftText
                    objectName: "lcdStatsLeft"
                    anchors.left: parent.left
                    width: Math.min(implicitWidth, parent.width - statsRightText.width - 12)
                    text: lcd.statsLeft
                    font.family: Style.monoFamily
                    font.pixelSize: Style.lcdStatsSize
                    lineHeight: 1.1
                    color: Style.lcdText
                    style: Text.Raised
                    styleColor: Style.lcdTextHighlight
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    id: statsRightText
                    objectName: "lcdStatsRight"
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, parent.width * 0.5)
                    text: lcd.statsRight
                    horizontalAlignment: Text.AlignRight
                    font.family: Style.monoFamily
                    font.pixelSize: Style.lcdStatsSize
                    lineHeight: 1.1
                    color: Style.lcdText
                    style: Text.Raised
                    styleColor: Style.lcdTextHighlight
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        // The greeting.
        Item {
            id: welcomeLine
            objectName: "lcdWelcome"
            anchors.centerIn: parent
            width: welcomeRow.width
            height: welcomeRow.height
            visible: lcd.welcome
            scale: Style.welcomeEndScale
            property real brightness: Style.welcomeEndBrightness
            Row {
                id: welcomeRow
                spacing: 4
                Text {
                    id: welcomeLabel
                    objectName: "lcdWelcomeText"
                    text: lcd.welcomeText
                    font.family: Style.textFamily
                    font.pixelSize: Style.welcomeSize
                    font.weight: Style.welcomeWeight
                    lineHeight: 1
                    color: lcd.brightened(Style.welcomeText, welcomeLine.brightness)
                    style: Text.Raised
                    styleColor: lcd.brightened(Style.welcomeHighlight, welcomeLine.brightness)
                }
                LcdCursor {
                    id: welcomeCursor
                    objectName: "lcdWelcomeCursor"
                    anchors.bottom: welcomeLabel.bottom
                    anchors.bottomMargin: 6
                    blinking: !Style.reducedMotion
                }
            }
        }

        Brightness { factor: screen.power }
        // A contrast filter is exactly a mid-grey laid over at 1 − contrast.
        Rectangle {
            anchors.fill: parent
            radius: Style.lcdRadius
            color: Style.contrastGrey
            opacity: 1 - screen.contrast
            visible: screen.contrast < 1
        }
    }

    // Power-up: the backlight comes up from 42 % through 72 % to full while
    // the contrast firms from 84 % through 92 %; each stretch eases out.
    ParallelAnimation {
        id: powerUp
        SequentialAnimation {
            NumberAnimation { target: screen; property: "power"; from: Style.powerUpBrightness; to: Style.powerUpMidBrightness
                              duration: Style.lcdPowerUpMs * Style.powerUpMidShare; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeOutCurve }
            NumberAnimation { target: screen; property: "power"; to: 1
                              duration: Style.lcdPowerUpMs * (1 - Style.powerUpMidShare); easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeOutCurve }
        }
        SequentialAnimation {
            NumberAnimation { target: screen; property: "contrast"; from: Style.powerUpContrast; to: Style.powerUpMidContrast
                              duration: Style.lcdPowerUpMs * Style.powerUpMidShare; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeOutCurve }
            NumberAnimation { target: screen; property: "contrast"; to: 1
                              duration: Style.lcdPowerUpMs * (1 - Style.powerUpMidShare); easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeOutCurve }
        }
    }
    // Lines flicker in with two hard steps between each stage.
    SequentialAnimation {
        id: flicker
        PropertyAction { target: lines; property: "flicker"; value: 0.30 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.175 }
        PropertyAction { target: lines; property: "flicker"; value: 0.59 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.175 }
        PropertyAction { target: lines; property: "flicker"; value: 0.88 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.10 }
        PropertyAction { target: lines; property: "flicker"; value: 0.68 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.10 }
        PropertyAction { target: lines; property: "flicker"; value: 0.48 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.225 }
        PropertyAction { target: lines; property: "flicker"; value: 0.74 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.225 }
        PropertyAction { target: lines; property: "flicker"; value: 1 }
    }
    SequentialAnimation {
        id: statsFlicker
        PropertyAction { target: lines; property: "statsFlicker"; value: 0.30 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.175 }
        PropertyAction { target: lines; property: "statsFlicker"; value: 0.59 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.175 }
        PropertyAction { target: lines; property: "statsFlicker"; value: 0.88 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.10 }
        PropertyAction { target: lines; property: "statsFlicker"; value: 0.68 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.10 }
        PropertyAction { target: lines; property: "statsFlicker"; value: 0.48 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.225 }
        PropertyAction { target: lines; property: "statsFlicker"; value: 0.74 }
        PauseAnimation { duration: Style.bootFlickerMs * 0.225 }
        PropertyAction { target: lines; property: "statsFlicker"; value: 1 }
    }
    // The message slides up 1 px and brightens into place.
    NumberAnimation {
        id: settleIn
        target: messageLine; property: "settle"; from: 0; to: 1
        duration: Style.messageSettleMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeOutCurve
    }
    // The greeting grows, brightens and firms up over the whole phase.
    ParallelAnimation {
        id: growth
        NumberAnimation { target: welcomeLine; property: "scale"; from: Style.welcomeStartScale; to: Style.welcomeEndScale
                          duration: Style.welcomeGrowthMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeOutCurve }
        NumberAnimation { target: welcomeLine; property: "brightness"; from: Style.welcomeStartBrightness; to: Style.welcomeEndBrightness
                          duration: Style.welcomeGrowthMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeOutCurve }
        SequentialAnimation {
            NumberAnimation { target: welcomeLine; property: "opacity"; from: Style.welcomeStartOpacity; to: Style.welcomeMidOpacity
                              duration: Style.welcomeGrowthMs * Style.welcomeMidShare; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeOutCurve }
            NumberAnimation { target: welcomeLine; property: "opacity"; to: 1
                              duration: Style.welcomeGrowthMs * (1 - Style.welcomeMidShare); easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeOutCurve }
        }
    }
}

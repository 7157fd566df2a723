// An export-center key: icon column, label over a smaller sub line, and a
// vertical LED strip that is green when the action is available and amber
// when it is not. An active key (its work runs, or anything is busy) gets a
// green-tinted border and a pulsing strip. A disabled action key keeps its
// full look; it only stops reacting.
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"

Item {
    id: key

    property string text
    property string subText
    property url iconSource
    property string toolTip
    property bool available: true
    property bool active: false

    signal activated()

    readonly property bool hovered: area.containsMouse && enabled
    readonly property bool pressed: area.pressed && enabled
    readonly property string stripState: available ? "green" : "amber"
    // The strip of an active key pulses even when motion is reduced: it is
    // the one sign that work is running.
    readonly property bool stripPulsing: stripPulse.animating

    implicitWidth: 300
    implicitHeight: Math.max(54, texts.implicitHeight + 16)
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: toolTip !== "" ? toolTip : subText
    Accessible.onPressAction: if (key.enabled) key.activated()
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            key.activated()
        }
    }
    ToolTip.visible: toolTip !== "" && area.containsMouse
    ToolTip.delay: Style.toolTipDelayMs
    ToolTip.text: toolTip

    Item {
        id: cap
        width: parent.width
        height: parent.height
        y: key.pressed ? 1 : 0
        Behavior on y { NumberAnimation { duration: Style.keyMoveMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }

        Glow {
            anchors.fill: parent
            visible: !key.pressed
            color: Style.keyShadow
            size: Style.keyShadowBlur / 2
            offsetY: Style.keyShadowY
            cornerRadius: Style.keyRadius
        }
        Glow {
            anchors.fill: parent
            opacity: key.active || key.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
            color: key.active ? Style.actionActiveGlow : Style.actionHoverGlow
            size: key.active ? Style.actionActiveGlowSize : 9
            cornerRadius: Style.keyRadius
        }
        Rectangle {
            visible: !key.pressed
            width: parent.width
            height: parent.height
            y: 2
            radius: Style.keyRadius
            color: Style.keyDrop
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: Style.keyRadius
            border.width: 1
            border.color: key.active ? Style.actionActiveBorder : key.hovered ? Style.actionHoverBorder : Style.keyBorder
            Behavior on border.color { ColorAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
            gradient: Gradient {
                GradientStop { position: 0; color: Style.keyFaceTop }
                GradientStop { position: 1; color: Style.keyFaceBottom }
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                gradient: Gradient {
                    GradientStop { position: 0; color: Style.keySheen[0][1] }
                    GradientStop { position: Style.keySheen[1][0]; color: Style.keySheen[1][1] }
                    GradientStop { position: 1; color: Style.keySheen[2][1] }
                }
            }
            Brightness {
                radius: parent.radius
                factor: key.hovered ? Style.actionHoverBrightness : 1
            }
            Rectangle {
                x: 1; y: 1
                width: parent.width - 2
                height: 1
                visible: !key.pressed
                color: key.active ? Style.actionActiveInnerTop : key.hovered ? Style.actionHoverInnerTop : Style.keyInnerTop
            }
            Rectangle {
                x: 1
                y: parent.height - 2
                width: parent.width - 2
                height: 1
                visible: !key.pressed
                color: key.active ? Style.actionActiveInnerBottom : key.hovered ? Style.actionHoverInnerBottom : Style.keyInnerBottom
            }
            InnerShade {
                anchors.fill: parent
                visible: key.pressed
                color: Style.keyPressedShade
                size: Style.keyPressedShadeBlur
                cornerRadius: Style.keyRadius
            }
        }

        Item {
            id: iconColumn
            x: 13
            width: 38
            height: parent.height
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: 27
                height: 27
                source: key.iconSource
                sourceSize: Qt.size(54, 54)
                fillMode: Image.PreserveAspectFit
                opacity: 0.9
                smooth: true
            }
        }

        Column {
            id: texts
            anchors.left: iconColumn.right
            anchors.right: parent.right
            anchors.rightMargin: 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3.3
            Text {
                width: parent.width
                text: key.text
                font.family: Style.textFamily
                font.pixelSize: Style.actionLabelSize
                font.weight: Style.actionLabelWeight
                font.capitalization: Font.AllUppercase
                color: Style.actionLabel
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                width: parent.width
                text: key.subText
                visible: text !== ""
                font.family: Style.textFamily
                font.pixelSize: Style.actionSubSize
                font.weight: Style.actionSubWeight
                color: Style.actionSub
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        // The LED strip, fully rounded, with its own glow and a light on top.
        Item {
            id: strip
            objectName: "actionStrip"
            width: 5
            height: 42
            anchors.right: parent.right
            anchors.rightMargin: 13
            anchors.verticalCenter: parent.verticalCenter
            Pulse {
                id: stripPulse
                running: key.active
                duration: Style.stripPulseMs
            }
            Glow {
                anchors.fill: parent
                color: key.available ? Style.stripAvailableGlow : Style.stripUnavailableGlow
                size: key.available ? 6 : 5
                cornerRadius: 2.5
                opacity: Math.min(1, stripPulse.value)
            }
            Rectangle {
                anchors.fill: parent
                radius: 2.5
                gradient: Gradient {
                    GradientStop { position: 0; color: key.available ? Style.stripAvailable[0][1] : Style.stripUnavailable[0][1] }
                    GradientStop { position: 0.48; color: key.available ? Style.stripAvailable[1][1] : Style.stripUnavailable[1][1] }
                    GradientStop { position: 1; color: key.available ? Style.stripAvailable[2][1] : Style.stripUnavailable[2][1] }
                }
                Rectangle {
                    x: 1; y: 1.5
                    width: 1.5
                    height: parent.height * 0.45
                    radius: 0.75
                    color: key.available ? Style.stripAvailableLight : Style.stripUnavailableLight
                }
                Brightness {
                    radius: parent.radius
                    factor: stripPulse.value
                }
            }
        }
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: -4
        radius: Style.keyRadius + 4
        color: "transparent"
        border.width: Style.focusRingWidth
        border.color: Style.focusRing
        visible: key.activeFocus
        Rectangle {
            anchors.fill: parent
            anchors.margins: -Style.focusRingWidth
            radius: parent.radius + Style.focusRingWidth
            color: "transparent"
            border.width: Style.focusRingWidth
            border.color: Style.focusRingHalo
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        // A disabled key still answers the pointer with "not allowed".
        cursorShape: key.enabled ? Qt.PointingHandCursor : Qt.ForbiddenCursor
        onClicked: key.activated()
    }
}

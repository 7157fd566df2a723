// A front-panel key: a dark bevelled cap with an optional icon and a label
// that may wrap. It reports activation (pointer, Space, Enter) and nothing
// else; the owner decides what it does and when it is enabled or lit.
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"

Item {
    id: key

    property string text
    property url iconSource
    property real iconSize: 14
    property string toolTip
    // "ordinary": the plain key; "panel": source, tool and log keys, which
    // brighten when pointed at; "page" and "language": panel keys with their
    // lit looks; "header": the browser's header and toolbar keys.
    property string variant: "ordinary"
    property bool lit: false
    property real fontPixelSize: Style.pageKeySize
    property int fontWeight: Style.pageKeyWeight
    property bool uppercase: true
    property bool wrap: false
    property real minimumHeight: Style.pageKeyHeight
    property real horizontalPadding: 10
    property int horizontalAlignment: Text.AlignHCenter

    signal activated()

    // The label's face, for an owner that measures the text before laying keys out.
    readonly property alias labelFont: label.font

    readonly property bool hovered: area.containsMouse && enabled
    readonly property bool pressed: area.pressed && enabled
    readonly property bool header: variant === "header"
    readonly property bool brightens: variant === "panel" || variant === "page" || variant === "language"
    readonly property bool showLit: lit && !header

    implicitWidth: label.implicitWidth + (icon.visible ? iconSize + 6 : 0) + 2 * horizontalPadding
    implicitHeight: Math.max(minimumHeight, content.implicitHeight + 10)
    activeFocusOnTab: true
    opacity: enabled ? 1 : Style.keyDisabledOpacity
    Behavior on opacity { NumberAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: toolTip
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

        // Soft shadow, lit glow and the 2 px hard drop sit under the cap.
        Glow {
            anchors.fill: parent
            visible: !key.pressed && !key.header
            color: Style.keyShadow
            size: Style.keyShadowBlur / 2
            offsetY: Style.keyShadowY
            cornerRadius: Style.keyRadius
        }
        Glow {
            anchors.fill: parent
            opacity: key.showLit || (key.hovered && key.brightens) ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
            color: key.showLit ? (key.variant === "language" ? Style.languageLitGlow : Style.pageLitGlow) : Style.keyHoverGlow
            size: key.showLit ? (key.variant === "language" ? Style.languageLitGlowSize : Style.pageLitGlowSize) : 8
            cornerRadius: Style.keyRadius
        }
        Rectangle {
            visible: !key.pressed && !key.header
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
            clip: true
            border.width: 1
            border.color: key.header ? Style.headerKeyBorder
                        : key.hovered && !key.brightens && !key.showLit ? Style.keyHoverBorder : Style.keyBorder
            Behavior on border.color { ColorAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
            gradient: Gradient {
                GradientStop { position: 0; color: key.header ? Style.headerKeyFace : Style.keyFaceTop }
                GradientStop { position: 1; color: key.header ? Style.headerKeyFace : Style.keyFaceBottom }
            }

            // The hovered face of the ordinary key fades in over the rest.
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                opacity: key.hovered && !key.brightens && !key.header ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
                gradient: Gradient {
                    GradientStop { position: 0; color: Style.keyHoverFaceTop }
                    GradientStop { position: 1; color: Style.keyHoverFaceBottom }
                }
            }
            // Lit face.
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                opacity: key.showLit ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
                gradient: Gradient {
                    GradientStop { position: 0; color: key.variant === "language" ? Style.languageLitTop : Style.pageLitTop }
                    GradientStop { position: 1; color: key.variant === "language" ? Style.languageLitBottom : Style.pageLitBottom }
                }
            }
            // Sheen: the curved top of the cap catching the light.
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                visible: !key.showLit
                gradient: Gradient {
                    GradientStop { position: 0; color: key.header ? Style.headerKeySheen[0][1] : key.hovered && !key.brightens ? Style.keyHoverSheen[0][1] : Style.keySheen[0][1] }
                    GradientStop { position: key.header ? Style.headerKeySheen[1][0] : Style.keySheen[1][0]; color: key.header ? Style.headerKeySheen[1][1] : key.hovered && !key.brightens ? Style.keyHoverSheen[1][1] : Style.keySheen[1][1] }
                    GradientStop { position: 1; color: key.header ? Style.headerKeySheen[2][1] : key.hovered && !key.brightens ? Style.keyHoverSheen[2][1] : Style.keySheen[2][1] }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                visible: key.showLit
                gradient: Gradient {
                    GradientStop { position: 0; color: Style.pageLitSheen }
                    GradientStop { position: Style.pageLitSheenEnd; color: "transparent" }
                }
            }
            Brightness {
                radius: parent.radius
                factor: key.hovered && key.brightens ? Style.keyHoverBrightness : 1
            }
            // Bevel lines.
            Rectangle {
                x: 1; y: 1
                width: parent.width - 2
                height: 1
                visible: !key.pressed && !key.header
                color: key.showLit ? (key.variant === "language" ? Style.languageLitInnerTop : Style.pageLitInnerTop)
                     : key.hovered && key.brightens ? Style.keyHoverInnerTop : Style.keyInnerTop
            }
            Rectangle {
                x: 1
                width: parent.width - 2
                height: key.showLit && key.variant !== "language" ? 2 : 1
                y: parent.height - height - 1
                visible: !key.pressed && !key.header
                color: key.showLit ? (key.variant === "language" ? Style.languageLitInnerBottom : Style.pageLitInnerBottom)
                     : Style.keyInnerBottom
            }
            InnerShade {
                anchors.fill: parent
                visible: key.pressed
                color: Style.keyPressedShade
                size: Style.keyPressedShadeBlur
                cornerRadius: Style.keyRadius
            }
        }

        Row {
            id: content
            anchors.centerIn: parent
            width: Math.min(implicitWidth, key.width - 2 * key.horizontalPadding)
            spacing: key.iconSource.toString() !== "" && key.text !== "" ? 6 : 0
            Image {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                visible: key.iconSource.toString() !== ""
                source: key.iconSource
                width: visible ? key.iconSize : 0
                height: key.iconSize
                sourceSize: Qt.size(key.iconSize * 2, key.iconSize * 2)
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, key.width - 2 * key.horizontalPadding - icon.width - content.spacing)
                text: key.text
                font.family: Style.textFamily
                font.pixelSize: key.fontPixelSize
                font.weight: key.fontWeight
                font.capitalization: key.uppercase ? Font.AllUppercase : Font.MixedCase
                font.letterSpacing: key.fontPixelSize * 0.02
                lineHeight: 1.08
                color: key.showLit ? Style.pageLitText
                     : key.header ? Style.headerKeyText
                     : key.hovered && !key.brightens ? Style.keyHoverText
                     : key.variant === "page" ? Style.keyUnlitText : Style.keyText
                Behavior on color { ColorAnimation { duration: Style.keyFadeMs; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeCurve } }
                wrapMode: key.wrap ? Text.Wrap : Text.NoWrap
                maximumLineCount: key.wrap ? 2 : 1
                elide: Text.ElideRight
                horizontalAlignment: key.horizontalAlignment
            }
        }
    }

    // Focus ring for keyboard users.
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

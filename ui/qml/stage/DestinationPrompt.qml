// Asks where the disk package goes: choose a folder, use the last one, or cancel.
import QtQuick
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Rectangle {
    id: prompt
    objectName: "destinationPrompt"
    property Item stage
    readonly property QtObject controller: stage ? stage.controller : null

    height: content.implicitHeight + 2 * 14.4
    radius: 4.4
    color: Style.promptFace
    border.width: 1
    border.color: Style.promptBorder
    Accessible.role: Accessible.Dialog
    Accessible.name: stage ? stage.tr("prompt.title") : ""

    Glow { anchors.fill: parent; z: -1; color: Style.promptShadow; size: 16; offsetY: 17.8; cornerRadius: parent.radius }
    Rectangle {
        anchors.fill: parent; anchors.margins: 1
        radius: parent.radius
        gradient: Gradient {
            GradientStop { position: 0.0; color: Style.promptTintTop }
            GradientStop { position: 1.0; color: Style.promptTintBottom }
        }
    }

    Column {
        id: content
        x: 14.4; y: 14.4
        width: prompt.width - 28.8
        spacing: 10
        Text {
            width: parent.width
            text: prompt.stage.tr("prompt.title")
            wrapMode: Text.WordWrap
            color: Style.promptTitle
            font.family: Style.textFamily
            font.pixelSize: Style.promptTitleSize
            font.bold: true
            font.capitalization: Font.AllUppercase
        }
        Text {
            width: parent.width
            text: prompt.stage.tr("prompt.body")
            wrapMode: Text.WordWrap
            lineHeight: 1.35
            color: Style.promptBody
            font.family: Style.textFamily
            font.pixelSize: Style.promptBodySize
        }
        // The three keys share the row by the length of their texts, so a
        // longer language widens the key that needs it instead of cutting it.
        Row {
            id: keyRow
            spacing: 8
            width: parent.width
            // Measured apart from the keys: a wrapped key's own width would feed back.
            readonly property var naturals: [natural0.advanceWidth, natural1.advanceWidth, natural2.advanceWidth]
                .map(w => w + 2 * choose.horizontalPadding + 2)
            TextMetrics { id: natural0; text: choose.text.toUpperCase(); font: choose.labelFont }
            TextMetrics { id: natural1; text: useLast.text.toUpperCase(); font: useLast.labelFont }
            TextMetrics { id: natural2; text: cancel.text.toUpperCase(); font: cancel.labelFont }
            readonly property real room: width - 2 * spacing
            readonly property real natural: naturals[0] + naturals[1] + naturals[2]
            function share(i) { return natural > 0 ? naturals[i] + Math.max(0, room - natural) * naturals[i] / natural : 0 }
            // Too long together even so: the longest text wraps onto two lines
            // in what the others leave; the others keep their whole words.
            readonly property bool crowded: natural > room
            readonly property int longest: naturals.indexOf(Math.max(naturals[0], naturals[1], naturals[2]))
            PanelKey {
                id: choose
                objectName: "prompt.choose"
                width: keyRow.crowdedWidth(0); height: Math.max(28.9, implicitHeight); minimumHeight: 28.9
                variant: "panel"
                wrap: keyRow.crowded && keyRow.longest === 0
                text: prompt.stage.tr("prompt.choose")
                enabled: !prompt.stage.busy
                onActivated: prompt.controller.chooseOutputFolder()
            }
            PanelKey {
                id: useLast
                objectName: "prompt.useLast"
                width: keyRow.crowdedWidth(1); height: Math.max(28.9, implicitHeight); minimumHeight: 28.9
                variant: "panel"
                wrap: keyRow.crowded && keyRow.longest === 1
                text: prompt.stage.tr("prompt.useLast")
                enabled: prompt.stage.panel ? prompt.stage.panel.promptUseLastEnabled : false
                onActivated: prompt.controller.resolveOutputFolder()
            }
            PanelKey {
                id: cancel
                objectName: "prompt.cancel"
                width: keyRow.crowdedWidth(2); height: Math.max(28.9, implicitHeight); minimumHeight: 28.9
                variant: "panel"
                wrap: keyRow.crowded && keyRow.longest === 2
                text: prompt.stage.tr("prompt.cancel")
                onActivated: prompt.controller.closeDestinationPrompt()
            }
            function crowdedWidth(i) {
                if (!crowded)
                    return share(i)
                return i === longest ? room - (natural - naturals[i]) : naturals[i]
            }
        }
    }
}

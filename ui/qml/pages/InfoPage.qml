// The INFO page: the About cards — product, version and the read-only note —
// in a grid filling the page bay (318 px left column, 160 px top row, 11 px gaps).
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Item {
    id: page

    property QtObject controller
    property url iconRoot: "qrc:/Halvorn/icons/"

    function tr(key) { return controller ? (controller.language, controller.text(key)) : key }

    readonly property real leftWidth: 318
    readonly property real topHeight: 160
    readonly property real gap: 11

    width: 820
    height: 540

    component Card: Rectangle {
        radius: Style.panelRadius
        color: Style.aboutFace
        border.width: 1
        border.color: Style.panelBorder
        clip: true
        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: 0; color: Style.aboutSheen }
                GradientStop { position: 0.3; color: "transparent" }
            }
        }
        Rectangle { x: 2; y: 1; width: parent.width - 4; height: 1; color: Style.panelInnerTop }
    }

    Card {
        objectName: "productCard"
        x: 0; y: 0
        width: page.leftWidth; height: page.topHeight
        Column {
            x: 14; y: 11
            width: parent.width - 28
            spacing: 4
            Text {
                text: page.tr("info.product")
                font.family: Style.textFamily
                font.pixelSize: Style.panelTitleSize
                font.weight: Style.panelTitleWeight
                font.capitalization: Font.AllUppercase
                color: Style.panelTitle
            }
            Text {
                objectName: "productName"
                text: "Halvorn"
                font.family: Style.textFamily
                font.pixelSize: Style.aboutProductSize
                font.weight: Font.Black
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 2
                color: Style.aboutProduct
            }
            Text {
                width: parent.width
                text: page.tr("info.subtitle")
                wrapMode: Text.Wrap
                font.family: Style.textFamily
                font.pixelSize: Style.aboutTextSize
                font.weight: Font.Bold
                font.capitalization: Font.AllUppercase
                color: Style.aboutSubtitle
            }
            Text {
                width: parent.width
                text: page.tr("info.purpose")
                wrapMode: Text.Wrap
                font.family: Style.textFamily
                font.pixelSize: Style.aboutTextSize
                font.weight: Style.aboutTextWeight
                color: Style.aboutText
            }
            Text {
                width: parent.width
                text: page.tr("info.disclaimer")
                wrapMode: Text.Wrap
                // The card keeps its height: the lines that fit, the last one
                // ended with an ellipsis, rather than a line cut in half.
                height: Math.max(0, page.topHeight - 11 - 8 - y)
                elide: Text.ElideRight
                font.family: Style.textFamily
                font.pixelSize: Style.aboutNoteSize
                color: Style.aboutDisclaimer
                opacity: 0.8
            }
        }
    }

    Card {
        objectName: "versionCard"
        x: 0; y: page.topHeight + page.gap
        width: page.leftWidth; height: page.height - y
        Flickable {
            anchors.fill: parent
            anchors.margins: 14
            contentHeight: versions.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: versions
                width: parent.width
                spacing: 4
                InfoRow { width: parent.width; label: page.tr("info.version"); value: "1.0.0"; wrapValue: true }
                InfoRow { width: parent.width; label: page.tr("info.build"); value: "1.0.0"; wrapValue: true }
            }
        }
    }

    Card {
        objectName: "readOnlyCard"
        x: page.leftWidth + page.gap; y: page.topHeight + page.gap
        width: page.width - x; height: page.height - y
        color: Style.aboutNoteCard
        Rectangle { anchors.fill: parent; anchors.margins: 1; radius: parent.radius; color: Style.aboutNoteTint }

        Rectangle {
            objectName: "readOnlyNote"
            x: 10
            width: parent.width - 20
            height: Math.min(156, noteColumn.implicitHeight + 24)
            y: parent.height - 10 - height
            radius: Style.keyRadius
            color: Style.aboutNoteBox
            border.width: 1
            border.color: Style.aboutNoteBorder
            clip: true
            Column {
                id: noteColumn
                x: 12; y: 12
                width: parent.width - 24
                spacing: 6
                Text {
                    text: page.tr("info.readOnlyTitle")
                    font.family: Style.textFamily
                    font.pixelSize: Style.panelTitleSize
                    font.weight: Style.panelTitleWeight
                    color: Style.aboutNoteHeading
                }
                Text {
                    width: parent.width
                    text: page.tr("info.readOnlyText")
                    wrapMode: Text.Wrap
                    font.family: Style.textFamily
                    font.pixelSize: Style.aboutNoteSize
                    lineHeight: 1.2
                    color: Style.aboutNoteText
                }
            }
        }
    }
}

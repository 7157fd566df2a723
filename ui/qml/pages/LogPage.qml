// The LOG page: the session log in a scrolling box that follows its end, and
// the Copy, SAVE LOG, Clear and SAVE REPORT keys. Fills the page bay.
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Item {
    id: page

    property QtObject controller
    property url iconRoot: "qrc:/Halvorn/icons/"

    function tr(key) { return controller ? (controller.language, controller.text(key)) : key }
    function icon(name) { return iconRoot + name + ".svg" }

    readonly property var keys: controller ? controller.pageKeys : ({})

    width: 820
    height: 540

    component LogKey: PanelKey {
        width: parent ? (parent.width - 3 * 8) / 4 : 0
        height: Style.logKeyHeight
        variant: "panel"
        iconSize: 14
        fontPixelSize: Style.toolKeySize
        minimumHeight: Style.logKeyHeight
    }

    PanelFrame {
        objectName: "logPanel"
        anchors.fill: parent
        title: page.tr("panel.log")
    }

    // The log box, 34 px from the top, 12 from the sides and 44 from the bottom.
        Rectangle {
            x: 12; y: 34
            width: page.width - 24
            height: page.height - 34 - 44
            radius: Style.keyRadius
            color: Style.logFace
            border.width: 1
            border.color: Style.logBorder
            Rectangle { anchors.fill: parent; anchors.margins: 1; radius: parent.radius; color: Style.logTint }

            Flickable {
                id: logBox
                objectName: "logBox"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                contentWidth: width
                contentHeight: logText.height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                Accessible.role: Accessible.StaticText
                Accessible.name: page.tr("panel.log")

                function followEnd() { contentY = Math.max(0, contentHeight - height) }
                onContentHeightChanged: followEnd()
                onHeightChanged: followEnd()

                Text {
                    id: logText
                    objectName: "logText"
                    width: logBox.width
                    text: page.controller ? page.controller.logText : ""
                    // At word boundaries; a path longer than the line breaks where it must.
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    color: Style.logText
                    font.family: Style.monoFamily
                    font.pixelSize: Style.logSize
                    lineHeight: Style.logLineHeight
                    onTextChanged: logBox.followEnd()
                }
                Component.onCompleted: followEnd()
            }
        }

    Row {
        id: keys
        x: 12
        y: page.height - 8 - Style.logKeyHeight
        width: page.width - 24
        spacing: 8
        LogKey {
            objectName: "copyLogKey"
            text: page.keys.copyLabel || ""
            iconSource: page.icon("clipboard")
            onActivated: page.controller.copyLog()
        }
        LogKey {
            objectName: "saveLogKey"
            text: page.tr("log.save")
            iconSource: page.icon("save")
            enabled: page.keys.saveLog === true
            onActivated: page.controller.saveLog()
        }
        LogKey {
            objectName: "clearLogKey"
            text: page.tr("log.clear")
            iconSource: page.icon("trash-2")
            onActivated: page.controller.clearLog()
        }
        LogKey {
            objectName: "saveReportKey"
            text: page.tr("actions.generateReport.label")
            iconSource: page.icon("download")
            enabled: page.keys.saveReport === true
            onActivated: page.controller.saveReport()
        }
    }
}

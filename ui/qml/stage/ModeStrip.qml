// The five page keys under the LCD; the current page's key is lit. Never disabled.
import QtQuick
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Row {
    id: strip
    property Item stage
    readonly property var pages: ["rescue", "data", "test", "log", "info"]

    spacing: 7
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Mode pages"

    Repeater {
        model: strip.pages
        PanelKey {
            required property string modelData
            objectName: "page." + modelData
            width: (strip.width - 4 * strip.spacing) / 5
            height: strip.height
            variant: "page"
            // The longest page name (Russian RESCUE) needs nearly the whole key.
            horizontalPadding: 4
            text: strip.stage.tr("page." + modelData)
            lit: strip.stage.pageName === modelData
            onActivated: strip.stage.controller.showPage(modelData)
        }
    }
}

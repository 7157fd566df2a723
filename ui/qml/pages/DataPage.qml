// The DATA page: the item-tree browser over the page bay and the selection
// panel in the selection info window. Everything shown is the controller's;
// choices go back to it. Placed in stage pixels from the bay's origin (388, 304).
import QtQuick
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Item {
    id: page

    property QtObject controller
    property url iconRoot: "qrc:/Halvorn/icons/"

    function tr(key) { return controller ? (controller.language, controller.text(key)) : key }
    function icon(name) { return iconRoot + name + ".svg" }

    readonly property bool detached: controller ? controller.browserDetached : false

    width: 820
    height: 540

    BrowserPanel {
        id: browser
        objectName: "dataBrowser"
        x: 0; y: 0
        width: 820; height: 390
        title: page.tr("panel.fileBrowser")
        emptyText: page.tr("empty.category")
        rows: page.controller ? page.controller.rowsModel : null
        categories: page.controller ? page.controller.countersModel : null
        chips: page.controller ? page.controller.chipsModel : null
        chipIcon: page.icon("shield-check")
        categoryIcon: page.icon("volume-2")
        emptyIcon: page.icon("list-filter")
        onFilterRequested: function(key) { page.controller.setFilter(key) }
        onActivateRequested: function(id) { page.controller.activateNode(id) }
        headerItems: [
                PanelKey {
                    objectName: "detachKey"
                    variant: "header"
                    text: page.controller ? page.controller.pageKeys.browserKeyLabel : ""
                    toolTip: "Open browser in separate window"
                    iconSource: page.icon("external-link")
                    iconSize: 12
                    fontPixelSize: Style.headerKeySize
                    fontWeight: Style.headerKeyWeight
                    minimumHeight: Style.headerKeyHeight
                    onActivated: page.controller.browserKeyActivated()
                },
                PanelKey {
                    objectName: "dockKey"
                    visible: page.detached
                    variant: "header"
                    text: "DOCK"
                    toolTip: "Dock browser back into main window"
                    fontPixelSize: Style.headerKeySize
                    fontWeight: Style.headerKeyWeight
                    minimumHeight: Style.headerKeyHeight
                    onActivated: page.controller.dockBrowser()
                }
        ]
    }

    // Beside the selection window, under the browser: the selected song.
    SongPanel {
        objectName: "songPanel"
        x: 0; y: 398
        width: 578; height: 142
        visible: page.controller ? page.controller.browserSong.shown === true : false
        song: page.controller ? page.controller.browserSong : ({})
    }

    SelectionPanel {
        objectName: "selectionPanel"
        x: 978 - 388; y: 728 - 304
        width: 590; height: 106
        title: page.tr("panel.selectionInfo")
        selection: page.controller ? page.controller.browserSelection : ({})
        emptyText: page.tr("empty.selection")
        emptyIcon: page.icon("radar")
    }
}

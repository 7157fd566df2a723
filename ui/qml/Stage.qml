// The front panel drawn at 1600 × 900 stage pixels: the painted panel with the
// live controls laid over their painted places — LCD, mode strip, utility
// block, status LEDs, source block, export center, the page bay and the
// destination prompt. Every value comes from the controller and its front
// panel part; keys only forward to the controller.
import QtQuick
import QtQuick.Window
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"
import "stage"

Item {
    id: stage

    property QtObject controller
    // The scale the stage is drawn at, so the painted panel is rasterised sharp.
    property real scaleFactor: 1
    readonly property QtObject panel: controller ? controller.panel : null
    readonly property bool busy: controller ? controller.busy : false
    readonly property string pageName: controller ? controller.page : "rescue"

    // Reading the language makes every text binding follow a language change.
    function tr(key) { return controller ? (controller.language, controller.text(key)) : key }
    function icon(name) { return "qrc:/Halvorn/icons/" + name + ".svg" }

    width: 1600
    height: 900
    Accessible.role: Accessible.Pane
    Accessible.name: "Halvorn instrument panel"

    Rectangle { anchors.fill: parent; color: Style.stageGround }

    Image {
        objectName: "panelPicture"
        anchors.fill: parent
        source: "qrc:/Halvorn/panel/panel.svg"
        // Rasterised at the size it is shown, so it stays sharp at every scale
        // and device pixel ratio.
        readonly property real pixelRatio: Screen.devicePixelRatio
        sourceSize: Qt.size(Math.ceil(1600 * stage.scaleFactor * pixelRatio), Math.ceil(900 * stage.scaleFactor * pixelRatio))
        fillMode: Image.PreserveAspectFit
        smooth: true
        asynchronous: false
        cache: false
    }
    // The soft side shading over the picture.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: Style.stageShadeLeft }
            GradientStop { position: 0.18; color: "transparent" }
            GradientStop { position: 0.82; color: "transparent" }
            GradientStop { position: 1.0; color: Style.stageShadeRight }
        }
    }

    Lcd {
        objectName: "lcd"
        x: 600; y: 88; width: 322; height: 114
        Accessible.name: "Disk status display"
        title: stage.panel ? stage.panel.lcdTitle : ""
        message: stage.panel ? stage.panel.lcdMessage : ""
        statsLeft: stage.panel ? stage.panel.lcdLeft : ""
        statsRight: stage.panel ? stage.panel.lcdRight : ""
        welcomeText: stage.panel ? stage.panel.welcomeText : ""
        bootPhase: stage.controller ? stage.controller.bootPhase : "ready"
        lit: stage.panel ? stage.panel.lcdLit : false
        drawSerial: stage.panel ? stage.panel.lcdDrawSerial : 0
    }

    ModeStrip {
        x: 602; y: 223; width: 388; height: 30
        stage: stage
    }

    UtilityBlock {
        x: 1390; y: 82; width: 150
        stage: stage
    }

    StatusLeds {
        x: 1295; y: 89; width: 10
        z: 3
        leds: stage.panel ? stage.panel.statusLeds : []
    }

    SourceBlock {
        x: 56; y: 386; width: 282
        z: 2
        stage: stage
    }

    ExportCenter {
        x: 1227; y: 296; width: 322; height: 432
        z: 2
        stage: stage
    }

    // The current page only; a page not built yet leaves the bay empty.
    Loader {
        id: bay
        objectName: "pageBay"
        x: 388; y: 304; width: 820; height: 540
        z: 1
        source: "pages/" + stage.pageName.charAt(0).toUpperCase() + stage.pageName.slice(1) + "Page.qml"
        onLoaded: item.controller = Qt.binding(function() { return stage.controller })
    }

    DestinationPrompt {
        x: 490; y: 360; width: 430
        z: 5
        visible: stage.controller ? stage.controller.destinationPromptOpen : false
        stage: stage
    }
}

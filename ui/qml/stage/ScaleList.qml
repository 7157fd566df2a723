// The scale drop-down: a dark list key showing the current UI scale's label.
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

ComboBox {
    id: list
    property var options: []
    property string current: "fit"
    signal chosen(string value)

    model: options
    textRole: "label"
    valueRole: "value"
    // Set from the controller's value, also after the list changed it itself.
    function sync() {
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === current) { currentIndex = i; return }
        currentIndex = 0
    }
    onCurrentChanged: sync()
    onOptionsChanged: sync()
    Component.onCompleted: sync()
    onActivated: function(index) { list.chosen(options[index].value) }
    Accessible.name: "Scale"
    hoverEnabled: true
    font.family: Style.textFamily
    font.pixelSize: Style.scaleListSize
    font.weight: Style.scaleWeight

    background: Rectangle {
        radius: Style.keyRadius
        color: Style.scaleListFace
        border.width: 1
        border.color: list.hovered ? Style.scaleListHoverBorder : Style.scaleListBorder
        Rectangle {
            anchors.fill: parent; anchors.margins: 1
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: 0.0; color: Style.scaleListSheen }
                GradientStop { position: 0.38; color: "transparent" }
            }
        }
        Rectangle {
            anchors.fill: parent; anchors.margins: -3
            radius: Style.keyRadius + 3
            color: "transparent"
            border.width: Style.focusRingWidth
            border.color: Style.focusRing
            visible: list.visualFocus
        }
    }
    contentItem: Text {
        leftPadding: 9
        rightPadding: list.indicator.width
        text: list.displayText
        font: list.font
        color: Style.keyText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: Text {
        x: list.width - width - 7
        anchors.verticalCenter: parent.verticalCenter
        text: "\u25BE"
        color: Style.keyText
        font.pixelSize: 10
    }
    delegate: ItemDelegate {
        required property var modelData
        required property int index
        width: list.width
        height: 28
        highlighted: list.highlightedIndex === index
        contentItem: Text {
            text: modelData.label
            font: list.font
            color: highlighted ? Style.pageLitText : Style.keyText
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle { color: highlighted ? Style.pageLitTop : Style.scaleListFace }
    }
    popup: Popup {
        y: list.height + 2
        width: list.width
        padding: 1
        implicitHeight: contentItem.implicitHeight + 2
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: list.popup.visible ? list.delegateModel : null
            currentIndex: list.highlightedIndex
        }
        background: Rectangle { color: Style.scaleListFace; border.color: Style.scaleListBorder; radius: Style.keyRadius }
    }
}

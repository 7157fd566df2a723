// The five status LEDs beside their painted labels, DRIVE to ERROR, 30 px
// apart. They take no pointer input.
import QtQuick
import "qrc:/Halvorn/style"
import "qrc:/Halvorn/panels"

Item {
    id: column
    property var leds: []

    height: 4 * 30 + 8
    enabled: false
    Accessible.role: Accessible.Grouping
    Accessible.name: "Live status LEDs"

    Repeater {
        model: column.leds
        Led {
            required property var modelData
            required property int index
            objectName: "led." + modelData.name
            x: 0; y: index * 30
            diameter: 8
            ledState: modelData.state
            Accessible.name: modelData.name
            Accessible.description: modelData.description
        }
    }
}

// The LCD's block cursor: on for just over half of each beat, dim for the
// rest; steady when it does not blink.
import QtQuick
import "qrc:/Halvorn/style"

Rectangle {
    id: cursor
    property bool blinking: true
    readonly property bool animating: blink.running
    width: 7
    height: 12
    color: Style.lcdCursor
    opacity: Style.cursorOnOpacity
    SequentialAnimation on opacity {
        id: blink
        running: cursor.blinking && cursor.visible
        loops: Animation.Infinite
        PropertyAction { value: Style.cursorOnOpacity }
        PauseAnimation { duration: Style.cursorBlinkMs * Style.cursorOnShare }
        PropertyAction { value: Style.cursorOffOpacity }
        PauseAnimation { duration: Style.cursorBlinkMs * (1 - Style.cursorOnShare) }
        onStopped: cursor.opacity = Style.cursorOnOpacity
    }
}

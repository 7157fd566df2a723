// The breathing of a lit lamp: a brightness factor that swings 90 % → 115 % →
// 90 % while running and rests at 100 % otherwise.
import QtQuick
import "qrc:/Halvorn/style"

QtObject {
    id: pulse
    property bool running: false
    property int duration: Style.ledPulseGreenMs
    property real value: 1
    readonly property bool animating: animation.running

    property SequentialAnimation animation: SequentialAnimation {
        running: pulse.running
        loops: Animation.Infinite
        alwaysRunToEnd: false
        NumberAnimation { id: rise; target: pulse; property: "value"; from: Style.pulseLow; to: Style.pulseHigh
                          duration: pulse.duration / 2; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeInOutCurve }
        NumberAnimation { id: fall; target: pulse; property: "value"; from: Style.pulseHigh; to: Style.pulseLow
                          duration: pulse.duration / 2; easing.type: Easing.BezierSpline; easing.bezierCurve: Style.easeInOutCurve }
        onStopped: pulse.value = 1
    }
    onRunningChanged: if (!running) value = 1
    // A running animation keeps the durations it started with: a lamp that
    // changes colour (or lights, before its colour's pace is bound) starts over.
    onDurationChanged: {
        rise.duration = duration / 2
        fall.duration = duration / 2
        if (animation.running)
            animation.restart()
    }
}

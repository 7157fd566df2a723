// A label/value row: the label in a fixed upper-case column (on one line,
// or up to labelLines lines), the value beside it, cut with an ellipsis on
// one line or (wrapValue) wrapped between words, and inside a word only
// when the word alone is wider than the column.
import QtQuick
import "qrc:/Halvorn/style"

Item {
    id: row

    property string label
    property string value
    property real labelWidth: 93.3
    property bool wrapValue: false
    property int labelLines: 1
    property real fontPixelSize: Style.infoSize
    // The DEST / PACKAGE strip sets its own type; info-rows keep one size.
    property real labelPixelSize: fontPixelSize
    property real valuePixelSize: fontPixelSize
    property int labelWeight: Font.Normal
    property int valueWeight: Style.infoValueWeight
    property color labelColor: Style.infoLabel
    property color valueColor: Style.infoValue
    property string valueFamily: Style.textFamily

    implicitWidth: labelWidth + valueText.implicitWidth
    implicitHeight: Math.max(20, labelText.implicitHeight, valueText.implicitHeight)
    Accessible.role: Accessible.StaticText
    Accessible.name: label
    Accessible.description: value

    Text {
        id: labelText
        width: row.labelWidth
        text: row.label
        font.family: Style.textFamily
        font.pixelSize: row.labelPixelSize
        font.weight: row.labelWeight
        font.capitalization: Font.AllUppercase
        lineHeight: 1.3
        color: row.labelColor
        elide: Text.ElideRight
        wrapMode: row.labelLines > 1 ? Text.Wrap : Text.NoWrap
        maximumLineCount: row.labelLines
    }
    Text {
        id: valueText
        x: row.labelWidth
        width: Math.max(0, row.width - row.labelWidth)
        text: row.value
        font.family: row.valueFamily
        font.pixelSize: row.valuePixelSize
        font.weight: row.valueWeight
        lineHeight: 1.3
        color: row.valueColor
        wrapMode: row.wrapValue ? Text.Wrap : Text.NoWrap
        elide: row.wrapValue ? Text.ElideNone : Text.ElideRight
        maximumLineCount: row.wrapValue ? 1000 : 1
    }
}

// The selected file's song: its name and size in the title row, its track
// list, and beside it the piano roll the MIDI export writes, scrolled sideways
// when the song is long; a song block that did not convert shows its reason. The owner passes `song` as the controller builds it:
//   shown, heading (the title row), reason (why a song block did not convert),
//   tracks: list of { name, channel, notes }, pianoRoll (an image URL).
import QtQuick
import QtQuick.Controls
import "qrc:/Halvorn/style"

PanelFrame {
    id: panel

    property var song: ({})
    property real trackListWidth: 170

    readonly property var tracks: song && song.tracks ? song.tracks : []
    readonly property string pianoRoll: song && song.pianoRoll ? song.pianoRoll : ""

    title: song && song.heading ? song.heading : ""
    Accessible.name: title

    Text {
        id: summary
        objectName: "songSummary"
        x: 11.1
        y: 6
        width: parent.width - 22.2
        visible: text !== ""
        text: panel.song && panel.song.reason ? panel.song.reason : ""
        wrapMode: Text.Wrap
        font.family: Style.textFamily
        font.pixelSize: Style.infoSize
        color: Style.infoLabel
        elide: Text.ElideRight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: trackList
        objectName: "songTracks"
        x: 11.1
        y: summary.visible ? summary.y + summary.height + 4 : 6
        width: panel.trackListWidth
        height: parent.height - y - 8
        clip: true
        model: panel.tracks
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: trackList.contentHeight > trackList.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        Accessible.role: Accessible.List
        Accessible.name: "Tracks"
        delegate: Item {
            width: trackList.width - 8
            height: 17
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.name + " " + modelData.channel + " " + modelData.notes
            Text {
                width: parent.width * 0.56
                text: modelData.name
                font.family: Style.textFamily
                font.pixelSize: Style.infoSize
                color: Style.infoValue
                elide: Text.ElideRight
            }
            Text {
                x: parent.width * 0.56
                width: parent.width * 0.24
                text: modelData.channel
                font.family: Style.monoFamily
                font.pixelSize: Style.infoSize
                color: Style.infoLabel
            }
            Text {
                x: parent.width * 0.8
                width: parent.width * 0.2
                horizontalAlignment: Text.AlignRight
                text: modelData.notes
                font.family: Style.monoFamily
                font.pixelSize: Style.infoSize
                color: Style.infoValue
            }
        }
    }

    Rectangle {
        id: rollFrame
        x: trackList.x + trackList.width + 8
        y: trackList.y
        width: parent.width - x - 11.1
        height: trackList.height
        radius: Style.keyRadius
        color: Style.hexFace
        border.width: 1
        border.color: Style.panelRule
        visible: panel.pianoRoll !== ""

        Flickable {
            id: roll
            objectName: "pianoRollScroller"
            anchors.fill: parent
            anchors.margins: 2
            clip: true
            contentWidth: picture.width
            contentHeight: height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.horizontal: ScrollBar { policy: roll.contentWidth > roll.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

            Image {
                id: picture
                objectName: "pianoRoll"
                height: roll.height
                width: implicitHeight > 0 ? implicitWidth * height / implicitHeight : 0
                source: panel.pianoRoll
                sourceSize.height: roll.height * 2
                fillMode: Image.PreserveAspectFit
                smooth: true
                asynchronous: false
                Accessible.role: Accessible.Graphic
                Accessible.name: "Piano roll"
            }
        }
    }
}

// Rows, categories, chips and selections shaped like the controller's, for
// the gallery and the tests.
import QtQuick

QtObject {
    property ListModel rows: ListModel {}
    readonly property var rowList: [
        { id: "container:mock-3", name: "DEMO_ALL.T01", kind: "container", depth: 0, hasChildren: true, expanded: true, selected: false, kindText: "Container", offsetText: "file", sizeText: "12 KB", statusText: "Opened", exportText: "Rescue / SysEx / MIDI pending", typeLabel: "Yamaha SY All Data container", offsetTitle: "", sizeTitle: "12288", status: "Yamaha All Data container - opened / Sequence found / SysEx found", exportTitle: "Rescue package", rowTitle: "DEMO_ALL.T01 — Yamaha All Data container - opened / Sequence found / SysEx found" },
        { id: "group:mock-3:songs", name: "Songs / Sequences", kind: "folder", depth: 1, hasChildren: true, expanded: true, selected: true, kindText: "Folder", offsetText: "", sizeText: "5", statusText: "Sequence", exportText: "MIDI pending", typeLabel: "Folder", offsetTitle: "", sizeTitle: "5", status: "Sequence data found", exportTitle: "MIDI pending", rowTitle: "Songs / Sequences — Sequence data found" },
        { id: "marker:mock-3:10:SY80_SEQALL:1", name: "Sequencer All Header/Table", kind: "sequencer-header", depth: 2, hasChildren: false, expanded: false, selected: false, kindText: "SY80_SEQALL", offsetText: "10", sizeText: "", statusText: "MIDI pending", exportText: "MIDI pending", typeLabel: "SY80_SEQALL", offsetTitle: "10", sizeTitle: "", status: "Native Yamaha sequence found - MIDI conversion pending", exportTitle: "MIDI pending", rowTitle: "Sequencer All Header/Table — Native Yamaha sequence found - MIDI conversion pending" },
        { id: "marker:mock-3:21:COM-KSEQ:2", name: "KSEQ Sequence Container", kind: "sequence-container", depth: 2, hasChildren: false, expanded: false, selected: false, kindText: "COM-KSEQ", offsetText: "21", sizeText: "", statusText: "MIDI pending", exportText: "MIDI pending", typeLabel: "COM-KSEQ", offsetTitle: "21", sizeTitle: "", status: "Native Yamaha sequence found - MIDI conversion pending", exportTitle: "MIDI pending", rowTitle: "" },
        { id: "group:mock-3:sysex", name: "SysEx", kind: "folder", depth: 1, hasChildren: true, expanded: false, selected: false, kindText: "Folder", offsetText: "", sizeText: "1", statusText: "Yamaha SysEx", exportText: "SysEx", typeLabel: "Folder", offsetTitle: "", sizeTitle: "1", status: "Yamaha SysEx data found", exportTitle: "SysEx ready", rowTitle: "" },
        { id: "file:mock-1", name: "SONG01.MID", kind: "file", depth: 0, hasChildren: false, expanded: false, selected: false, kindText: "File", offsetText: "file", sizeText: "2 KB", statusText: "MIDI ready", exportText: "MIDI", typeLabel: "Standard MIDI File", offsetTitle: "", sizeTitle: "1536", status: "Found", exportTitle: "MIDI ready", rowTitle: "" },
        { id: "file:mock-2", name: "VOICES.T02", kind: "file", depth: 0, hasChildren: false, expanded: false, selected: false, kindText: "File", offsetText: "file", sizeText: "49 KB", statusText: "SysEx ready", exportText: "SysEx", typeLabel: "Yamaha SY1 Synthesizer All", offsetTitle: "", sizeTitle: "50176", status: "Voice SysEx ready - SY2TG77-safe voice bank", exportTitle: "SysEx ready", rowTitle: "" },
        { id: "file:mock-4", name: "STRANGE.BIN", kind: "file", depth: 0, hasChildren: false, expanded: false, selected: false, kindText: "File", offsetText: "file", sizeText: "1023 B", statusText: "Pending", exportText: "Raw", typeLabel: "Unknown binary", offsetTitle: "", sizeTitle: "1023", status: "Not convertible yet", exportTitle: "Raw", rowTitle: "" }
    ]
    Component.onCompleted: {
        for (let i = 0; i < rowList.length; ++i)
            rows.append(rowList[i])
    }
    property ListModel categories: ListModel {
        ListElement { key: "all"; label: "All Items"; count: "1 containers / 9 items"; active: true; title: "All Items: 1 containers / 9 items" }
        ListElement { key: "containers"; label: "Containers"; count: "1"; active: false; title: "Containers: 1" }
        ListElement { key: "sequences"; label: "Songs / Sequences"; count: "5"; active: false; title: "Songs / Sequences: 5" }
        ListElement { key: "sysex"; label: "SysEx"; count: "1"; active: false; title: "SysEx: 1" }
        ListElement { key: "sounds"; label: "Voices / Sounds"; count: "0"; active: false; title: "Voices / Sounds: 0" }
        ListElement { key: "midi-ready"; label: "MIDI Ready"; count: "1"; active: false; title: "MIDI Ready: 1" }
        ListElement { key: "midi-pending"; label: "MIDI Pending"; count: "5"; active: false; title: "MIDI Pending: 5" }
        ListElement { key: "raw"; label: "Technical / Raw"; count: "4"; active: false; title: "Technical / Raw: 4" }
        ListElement { key: "unknown"; label: "Unknown"; count: "0"; active: false; title: "Unknown: 0" }
    }
    property ListModel chips: ListModel {
        ListElement { key: "all"; text: "All Items 1 containers / 9 items"; lit: false }
        ListElement { key: "containers"; text: "Containers 1"; lit: true }
        ListElement { key: "sequences"; text: "Songs / Sequences 5"; lit: true }
        ListElement { key: "sysex"; text: "SysEx 1"; lit: true }
        ListElement { key: "sounds"; text: "Voices / Sounds 0"; lit: false }
    }
    property var nodeSelection: ({
        rows: [
            { key: "item", label: "ITEM", value: "Songs / Sequences (5)" },
            { key: "type", label: "TYPE", value: "Folder" },
            { key: "status", label: "STATUS", value: "Native Yamaha sequence data found" },
            { key: "midi", label: "MIDI", value: "Pending native decoder support" },
            { key: "sysex", label: "SYSEX", value: "Not applicable" },
            { key: "available", label: "AVAILABLE", value: "Save rescue package / save raw sequence blocks" },
            { key: "parent", label: "PARENT", value: "DISK01/DEMO_ALL.T01" },
            { key: "note", label: "NOTE", value: "5 sequence-related item(s) grouped from this Yamaha container." }
        ],
        hex: "53 59 38 30 20 41 4C 4C 00 00 53 59 38 30 5F 53 45 51 41 4C 4C 00 43 4F 4D 2D 4B 53 45 51 00 4B 53 45 51"
    })
    property var fileSelection: ({
        rows: [
            { key: "file", label: "FILE", value: "STRANGE_AND_VERY_LONG_FILE_NAME_WITHOUT_BREAKS_0123456789.BIN" },
            { key: "type", label: "TYPE", value: "Unknown binary" },
            { key: "size", label: "SIZE", value: "1023 B" },
            { key: "ext", label: "EXT", value: "None" }
        ],
        hex: "No preview bytes available."
    })
}

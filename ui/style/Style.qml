// The front panel's look in one place: every colour, gradient stop, radius,
// size, type weight and motion timing the views use. Colours are written in
// the web's #rrggbbaa order (alpha last) through css(), so they can be read
// against the panel artwork's notes; Qt itself wants alpha first.
pragma Singleton
import QtQuick

QtObject {
    id: style

    // Set by the application when the desktop asks for less motion. The
    // listed animations stop; the active action strip keeps its pulse.
    property bool reducedMotion: false

    function css(hex) {
        if (hex.length === 9)
            return "#" + hex.substring(7, 9) + hex.substring(1, 7)
        return hex
    }
    function rgba(r, g, b, a) { return Qt.rgba(r / 255, g / 255, b / 255, a) }

    // --- Typefaces -------------------------------------------------------
    readonly property bool mac: Qt.platform.os === "osx"
    function firstFamily(candidates) {
        const known = Qt.fontFamilies()
        for (let i = 0; i < candidates.length; ++i)
            if (known.indexOf(candidates[i]) >= 0)
                return candidates[i]
        return candidates[candidates.length - 1]
    }
    // macOS keeps its own interface faces; elsewhere the two bundled faces
    // make every machine draw the panel the same.
    readonly property string textFamily: mac
        ? firstFamily([".AppleSystemUIFont", "SF Pro Text", "Helvetica Neue", "Arial", "Helvetica"])
        : "Inter"
    readonly property string monoFamily: mac
        ? firstFamily(["SF Mono", "Menlo", "Monaco", "Courier New"])
        : "JetBrains Mono"
    // The hex box leaves Courier New out of the macOS order.
    readonly property string hexFamily: mac
        ? firstFamily(["SF Mono", "Menlo", "Monaco"])
        : "JetBrains Mono"

    // --- Ground and text -------------------------------------------------
    readonly property color text: "#e7e4d7"
    readonly property color windowGround: "#0a0b0a"
    readonly property var groundStops: [[0.0, "#171918"], [0.55, "#050606"], [1.0, "#1a1c1a"]]
    readonly property color groundGlow: rgba(190, 202, 154, 0.16)
    readonly property color viewportGlow: rgba(190, 202, 154, 0.12)
    readonly property color stageGround: "#050606"
    readonly property var browserGroundStops: [[0.0, "#171918"], [0.58, "#060706"], [1.0, "#171a17"]]
    readonly property color browserGroundGlow: rgba(126, 173, 83, 0.13)
    readonly property color emptyText: "#909289"
    // The keyboard focus ring: bright and thick enough to find on every key.
    readonly property color focusRing: "#d8f79a"
    readonly property real focusRingWidth: 2.5
    readonly property color focusRingHalo: rgba(216, 247, 154, 0.28)
    // Overlays that brighten or darken what lies under them, and the
    // mid-grey of a contrast filter.
    readonly property color brightenTint: "#ffffff"
    readonly property color darkenTint: "#000000"
    readonly property color contrastGrey: "#808080"
    // The soft side shading over the panel picture.
    readonly property color stageShadeLeft: rgba(0, 0, 0, 0.06)
    readonly property color stageShadeRight: rgba(0, 0, 0, 0.08)
    readonly property color disclosureArrow: "#dcdcd0"
    // A hover text waits this long before it shows; table rows a little longer.
    readonly property int toolTipDelayMs: 600
    readonly property int rowToolTipDelayMs: 700
    readonly property color ledSheen: rgba(255, 255, 255, 0.10)
    readonly property color scaleListSheen: rgba(255, 255, 255, 0.08)
    readonly property color exportTitleShadow: rgba(0, 0, 0, 0.7)
    // The two screw heads of the progress panel.
    readonly property color screwTop: "#5a5f58"
    readonly property color screwBottom: "#1b1e1b"
    readonly property color screwBorder: "#050605"
    readonly property color screwSlot: "#0b0c0b"

    // --- Keys --------------------------------------------------------------
    readonly property real keyRadius: 3.3
    readonly property color keyFaceTop: "#2f3330"
    readonly property color keyFaceBottom: "#101211"
    readonly property var keySheen: [[0.0, css("#ffffff1a")], [0.38, css("#ffffff04")], [1.0, css("#00000052")]]
    readonly property color keyText: "#eeece1"
    readonly property color keyBorder: "#080908"
    readonly property color keyInnerTop: css("#ffffff1c")
    readonly property color keyInnerBottom: css("#000000b8")
    readonly property color keyDrop: "#050605"
    readonly property color keyShadow: css("#00000052")
    readonly property real keyShadowBlur: 11.1
    readonly property real keyShadowY: 5.6
    readonly property color keyHoverFaceTop: "#3a3f3b"
    readonly property color keyHoverFaceBottom: "#141716"
    readonly property var keyHoverSheen: [[0.0, rgba(255, 255, 255, 0.13)], [0.40, rgba(255, 255, 255, 0)], [1.0, rgba(0, 0, 0, 0.36)]]
    readonly property color keyHoverText: "#f6f4e8"
    readonly property color keyHoverBorder: "#50554e"
    readonly property real keyHoverBrightness: 1.08
    readonly property color keyHoverGlow: css("#aeca711f")
    readonly property color keyHoverInnerTop: css("#ffffff26")
    readonly property color keyPressedShade: css("#000000c2")
    readonly property real keyPressedShadeBlur: 8.9
    readonly property real keyDisabledOpacity: 0.42
    readonly property color keyUnlitText: "#c8c7bc"
    // Lit page key
    readonly property color pageLitTop: "#c0cb8d"
    readonly property color pageLitBottom: "#7f8e59"
    readonly property color pageLitSheen: rgba(255, 255, 255, 0.18)
    readonly property real pageLitSheenEnd: 0.35
    readonly property color pageLitText: "#151912"
    readonly property color pageLitInnerTop: css("#ffffff47")
    readonly property color pageLitInnerBottom: css("#00000066")
    readonly property color pageLitGlow: css("#aeca7133")
    readonly property real pageLitGlowSize: 8
    // Lit language key
    readonly property color languageLitTop: "#c4cf90"
    readonly property color languageLitBottom: "#7c8b59"
    readonly property color languageLitInnerTop: css("#ffffff4d")
    readonly property color languageLitInnerBottom: css("#00000061")
    readonly property color languageLitGlow: css("#b7d57238")
    readonly property real languageLitGlowSize: 7
    // Browser header keys and the browser window's toolbar keys
    readonly property color headerKeyFace: css("#121812eb")
    readonly property var headerKeySheen: [[0.0, rgba(255, 255, 255, 0.075)], [0.40, rgba(255, 255, 255, 0)], [1.0, rgba(0, 0, 0, 0.25)]]
    readonly property color headerKeyText: "#dff0cf"
    readonly property color headerKeyBorder: css("#5f76518c")
    // Scale list
    readonly property color scaleListFace: "#171a18"
    readonly property color scaleListBorder: "#070807"
    readonly property color scaleListHoverBorder: "#555a52"
    readonly property color scaleListHoverGlow: css("#aeca7121")
    readonly property color scaleLabel: "#d4d2c5"

    // --- Export center and action keys -----------------------------------
    readonly property color exportBoxFace: css("#040605f0")
    readonly property var exportBoxSheen: [[0.0, css("#ffffff09")], [0.09, css("#ffffff03")], [1.0, css("#00000042")]]
    readonly property color exportBoxBorder: rgba(95, 101, 88, 0.36)
    readonly property real exportBoxRadius: 4
    readonly property color exportBoxShade: css("#000000c7")
    readonly property color exportTitle: "#dedcd0"
    readonly property color actionLabel: "#f1f0e7"
    readonly property color actionSub: "#b4b3aa"
    readonly property color actionIconTint: css("#eeece1e6")
    readonly property color actionHoverBorder: css("#686f62e6")
    readonly property color actionHoverInnerTop: css("#ffffff24")
    readonly property color actionHoverInnerBottom: css("#000000c2")
    readonly property color actionHoverGlow: css("#b1d2721a")
    readonly property real actionHoverBrightness: 1.07
    readonly property color actionActiveBorder: css("#a5c55d9e")
    readonly property color actionActiveInnerTop: css("#ffffff21")
    readonly property color actionActiveInnerBottom: css("#000000c7")
    readonly property color actionActiveGlow: css("#96cd5829")
    readonly property real actionActiveGlowSize: 12
    readonly property var stripAvailable: [[0.0, "#93f887"], [0.48, "#45d75d"], [1.0, "#178b31"]]
    readonly property color stripAvailableGlow: css("#52d7608c")
    readonly property color stripAvailableLight: css("#ffffff59")
    readonly property var stripUnavailable: [[0.0, "#e5b766"], [0.48, "#c7862d"], [1.0, "#794d17"]]
    readonly property color stripUnavailableGlow: css("#cd84276b")
    readonly property color stripUnavailableLight: css("#ffe6ae4d")

    // --- LEDs --------------------------------------------------------------
    readonly property color ledOff: "#0c0f0c"
    readonly property color ledOffShade: css("#000000e6")
    readonly property color ledRing: css("#00000073")
    readonly property color ledGreen: "#52df5f"
    readonly property color ledGreenGlow: css("#52df5fb3")
    readonly property color ledYellow: "#d7dc42"
    readonly property color ledYellowGlow: css("#d7dc42a6")
    readonly property color ledRed: "#e74742"
    readonly property color ledRedGlow: css("#e74742b8")
    readonly property color ledLight: css("#ffffff59")
    readonly property color ledRedLight: css("#ffffff52")
    readonly property real ledGlowSize: 7
    readonly property real ledSize: 8

    // --- LCD ---------------------------------------------------------------
    readonly property color lcdFaceTop: css("#adb781f2")
    readonly property color lcdFaceBottom: css("#89945ff2")
    readonly property color lcdHighlight: rgba(237, 242, 187, 0.28)
    readonly property color lcdText: css("#1f2819e0")
    readonly property color lcdTextHighlight: rgba(233, 238, 186, 0.16)
    readonly property real lcdRadius: 2
    readonly property color lcdShade: css("#0000007a")
    readonly property color lcdInnerTop: css("#ffffff29")
    readonly property color lcdLitGlow: css("#afcb6c29")
    readonly property real lcdLitGlowSize: 12
    readonly property color lcdCursor: css("#26301fc7")
    readonly property color lcdRule: rgba(39, 48, 30, 0.36)
    readonly property color welcomeText: css("#1b2618e6")
    readonly property color welcomeHighlight: rgba(235, 240, 185, 0.26)
    readonly property color welcomeGlow: rgba(57, 78, 40, 0.14)
    readonly property color lcdLineH: rgba(25, 35, 22, 0.36)
    readonly property real lcdLineHEvery: 4
    readonly property color lcdLineV: rgba(239, 246, 187, 0.08)
    readonly property real lcdLineVEvery: 6
    readonly property real lcdPatternOpacity: 0.18
    readonly property color lcdBand: rgba(244, 251, 193, 0.22)
    readonly property real lcdBandOpacity: 0.22
    readonly property real lcdBandAngle: 105
    readonly property real lcdPadV: 16
    readonly property real lcdPadH: 22

    // --- Panels and boxes ------------------------------------------------
    readonly property color panelFace: css("#050706db")
    readonly property color panelSheen: rgba(255, 255, 255, 0.035)
    readonly property real panelSheenEnd: 0.18
    readonly property color panelBorder: rgba(66, 70, 64, 0.66)
    readonly property real panelRadius: 4.4
    readonly property color panelInnerTop: css("#ffffff0d")
    readonly property color panelInnerBottom: css("#000000b3")
    readonly property color panelTitle: "#e8e6db"
    readonly property color panelRule: rgba(62, 66, 60, 0.72)
    readonly property real panelTitleRowHeight: 27.8
    readonly property color readoutFace: css("#030504c7")
    readonly property color readoutSheen: rgba(255, 255, 255, 0.025)
    readonly property color readoutBorder: rgba(78, 82, 72, 0.54)
    readonly property color readoutShade: css("#00000085")
    readonly property color readoutBottomLight: css("#ffffff09")
    readonly property color progressFace: css("#050706ed")
    readonly property var progressSheen: [[0.0, css("#ffffff0e")], [0.11, css("#ffffff03")], [1.0, css("#00000038")]]
    readonly property color progressTitle: "#f0eee3"
    readonly property color progressBorder: rgba(94, 101, 91, 0.70)
    readonly property real progressRadius: 7
    readonly property color progressShade: css("#000000ad")
    readonly property color progressInnerFrame: rgba(145, 153, 137, 0.18)
    readonly property color counterFace: css("#0c0e0ceb")
    readonly property var counterSheen: [[0.0, css("#ffffff0e")], [0.30, css("#ffffff03")], [1.0, css("#00000052")]]
    readonly property color counterLabel: "#dedbd0"
    readonly property color counterBorder: rgba(86, 91, 82, 0.72)
    readonly property real counterRadius: 4
    readonly property color counterWindow: "#020402"
    readonly property color counterWindowTint: rgba(118, 184, 73, 0.12)
    readonly property color counterDigits: "#cef891"
    readonly property color counterDigitsGlow: rgba(169, 238, 113, 0.38)
    readonly property color counterDigitsOutline: rgba(169, 238, 113, 0.25)
    readonly property color counterWindowBorder: rgba(39, 43, 37, 0.90)
    readonly property color counterWindowShade: css("#000000e0")
    readonly property color counterDot: rgba(203, 239, 142, 0.72)
    readonly property real counterDotEvery: 9
    readonly property color stripFace: css("#020403c7")
    readonly property color stripLabel: "#c9c6ba"
    readonly property color stripValue: "#c7f68e"
    readonly property color scanModeValue: "#d7d4c7"
    readonly property color stripBorder: rgba(76, 82, 72, 0.75)
    readonly property color lamp: "#b8f77a"
    readonly property color lampGlow: css("#b8f77a8c")
    readonly property color activityFace: css("#040504db")
    readonly property color activityTitle: "#dedcd0"
    readonly property color activityMarks: "#d9d6ca"
    readonly property color activityStatus: "#f0eee5"
    readonly property color activityNumbers: "#e7e4d7"
    readonly property color activityBorder: rgba(84, 91, 80, 0.78)
    readonly property color meterWell: "#020302"
    readonly property color meterWellBorder: rgba(51, 56, 48, 0.86)
    readonly property color meterWellShade: css("#000000db")
    readonly property real meterWellShadeSize: 16
    readonly property color segmentUnlit: "#151815"
    readonly property color segmentUnlitSheen: rgba(255, 255, 255, 0.05)
    readonly property color segmentUnlitBorder: rgba(69, 73, 64, 0.72)
    readonly property var segmentLit: [[0.0, "#e1ff9d"], [0.48, "#a4f46f"], [1.0, "#47bb3f"]]
    readonly property color segmentLitBorder: css("#b0f07794")
    readonly property color segmentLitGlow: css("#98f26257")
    readonly property color segmentLitInnerTop: css("#ffffff6b")
    readonly property color promptFace: css("#060c06f5")
    readonly property color promptTintTop: css("#8dab5e33")
    readonly property color promptTintBottom: css("#0000002e")
    readonly property color promptTitle: "#e7f3c6"
    readonly property color promptBody: "#bdc7a3"
    readonly property color promptBorder: rgba(153, 185, 101, 0.68)
    readonly property color promptShadow: css("#0000007a")

    // --- Browser and selection panels ------------------------------------
    readonly property color chipFace: css("#030504b8")
    readonly property color chipText: "#858982"
    readonly property color chipBorder: "#333735"
    readonly property color chipLitFace: css("#62914433")
    readonly property color chipLitText: "#dff6b4"
    readonly property color chipLitBorder: css("#7ec45e94")
    readonly property color chipRow: css("#0a0d0ba3")
    readonly property color categoryFace: css("#040605b3")
    readonly property color categoryText: "#d2d2c8"
    readonly property color categoryLitText: "#dcf2aa"
    readonly property color categoryLitFade: rgba(140, 185, 83, 0.28)
    readonly property color tableHead: css("#1b1e1de0")
    readonly property color tableHeadText: "#d9d8cb"
    readonly property color rowFace: css("#00000033")
    readonly property color rowAlternate: css("#ffffff08")
    readonly property color rowText: "#dcdcd0"
    readonly property color rowLine: rgba(255, 255, 255, 0.035)
    readonly property color rowSelected: css("#7eab492b")
    readonly property color childRowSelected: css("#66954633")
    readonly property color rowSelectedText: "#dff4a8"
    readonly property color childRowFace: css("#070a0894")
    readonly property color childRowText: "#cfd7c4"
    readonly property color folderRowFace: css("#090c0ac2")
    readonly property color folderRowFadeFrom: css("#668b4c2e")
    readonly property color folderRowFadeTo: css("#0609076b")
    readonly property color folderRowText: "#e4e9d8"
    readonly property color infoLabel: "#aaa99e"
    readonly property color infoValue: "#c8e89f"
    readonly property color hexFace: css("#030504c7")
    readonly property color hexText: "#91d971"
    readonly property color logFace: css("#020403e0")
    readonly property color logTint: rgba(22, 33, 20, 0.38)
    readonly property color logText: "#65e25c"
    readonly property color logBorder: "#050606"
    readonly property color checkAccent: "#9cd67d"
    readonly property color listFace: "#111413"
    readonly property color listText: "#f1f1e6"
    readonly property color settingsText: "#d6d5ca"
    readonly property color aboutFace: css("#050706e6")
    readonly property color aboutSheen: rgba(255, 255, 255, 0.04)
    readonly property color aboutText: "#d2d0c3"
    readonly property color aboutProduct: "#f1efe4"
    readonly property color aboutSubtitle: "#c9f08d"
    readonly property color aboutDisclaimer: "#bdbbac"
    readonly property color aboutShade: css("#0000008c")
    readonly property color aboutNoteCard: css("#060907f2")
    readonly property color aboutNoteTint: rgba(143, 187, 94, 0.08)
    readonly property color aboutNoteBox: css("#010302ad")
    readonly property color aboutNoteHeading: "#eeece0"
    readonly property color aboutNoteText: "#c9c7bb"
    readonly property color aboutNoteBorder: rgba(77, 86, 68, 0.70)
    readonly property color toolbarFace: css("#080a09db")
    readonly property color toolbarTitle: "#f1f0e6"
    readonly property color toolbarSubtitle: "#aeb4a7"
    readonly property color toolbarRule: rgba(74, 82, 68, 0.76)
    readonly property color statusBarFace: css("#050706eb")
    readonly property color statusBarText: "#98a093"

    // --- Type scale (pixel sizes and weights) ----------------------------
    readonly property real lcdTitleSize: 20
    readonly property int lcdTitleWeight: 850
    readonly property real lcdMessageSize: 12
    readonly property int lcdMessageWeight: 800
    readonly property real lcdStatsSize: 11
    readonly property real welcomeSize: 31
    readonly property int welcomeWeight: 900
    readonly property real pageKeySize: 10
    readonly property int pageKeyWeight: 850
    readonly property real pageKeyHeight: 28
    readonly property real languageKeySize: 11.1
    readonly property int languageKeyWeight: 900
    readonly property real languageKeyHeight: 31.1
    readonly property real scaleLabelSize: 10
    readonly property real scaleListSize: 11.1
    readonly property int scaleWeight: 850
    readonly property real sourceKeySize: 9
    readonly property int sourceKeyWeight: 850
    readonly property real toolKeySize: 10
    readonly property real toolKeyHeight: 32.2
    readonly property real logKeyHeight: 28
    readonly property real exportTitleSize: 14
    readonly property int exportTitleWeight: 750
    readonly property real actionLabelSize: 13.3
    readonly property int actionLabelWeight: 850
    readonly property real actionSubSize: 8.9
    readonly property int actionSubWeight: 650
    readonly property real panelTitleSize: 11.1
    readonly property int panelTitleWeight: 850
    readonly property real progressTitleSize: 16
    readonly property int progressTitleWeight: 820
    readonly property real counterLabelSize: 10.5
    readonly property real counterDigitsSize: 28
    readonly property int counterDigitsWeight: 900
    readonly property real activityTitleSize: 10
    readonly property int activityTitleWeight: 820
    readonly property real activityMarksSize: 9
    readonly property int activityMarksWeight: 780
    readonly property real activityStatusSize: 12
    readonly property int activityStatusWeight: 720
    readonly property real stripLabelSize: 11
    readonly property int stripLabelWeight: 700
    readonly property real stripValueSize: 11.5
    readonly property int stripValueWeight: 800
    readonly property real scanModeLabelSize: 9
    readonly property real scanModeValueSize: 10
    readonly property int scanModeValueWeight: 760
    readonly property real promptTitleSize: 12.2
    readonly property real promptBodySize: 11.1
    readonly property real chipSize: 10
    readonly property int chipWeight: 800
    readonly property real chipHeight: 23.3
    readonly property real headerKeySize: 9
    readonly property int headerKeyWeight: 900
    readonly property real headerKeyHeight: 20
    readonly property real categorySize: 11.1
    readonly property real categoryHeight: 34.4
    readonly property real tableHeadSize: 10
    readonly property int tableHeadWeight: 850
    readonly property real rowSize: 11.1
    readonly property real childRowSize: 10.2
    readonly property int folderRowWeight: 820
    readonly property real infoSize: 11.1
    readonly property int infoValueWeight: 760
    readonly property real hexSize: 10
    readonly property real logSize: 11.1
    readonly property real logLineHeight: 1.45
    readonly property real aboutProductSize: 21
    readonly property real aboutTextSize: 11
    readonly property int aboutTextWeight: 620
    readonly property real aboutNoteSize: 10.2
    readonly property real browserTitleSize: 15
    readonly property real browserSubtitleSize: 11
    readonly property real statusBarSize: 10.5
    readonly property real emptySize: 12.2

    // --- Motion (milliseconds) -------------------------------------------
    readonly property int keyFadeMs: 120
    readonly property int keyMoveMs: 80
    readonly property int lcdSweepMs: 8500
    readonly property int lcdPowerUpMs: 1500
    readonly property int bootFlickerMs: 360
    readonly property int welcomeGrowthMs: 5000
    readonly property int messageSettleMs: 180
    readonly property int cursorBlinkMs: 1350
    readonly property real cursorOnShare: 0.53
    readonly property real cursorOnOpacity: 0.72
    readonly property real cursorOffOpacity: 0.12
    readonly property int ledPulseGreenMs: 2800
    readonly property int ledPulseYellowMs: 1500
    readonly property int ledPulseRedMs: 1200
    readonly property int stripPulseMs: 1200
    readonly property real pulseLow: 0.90
    readonly property real pulseHigh: 1.15
    readonly property real welcomeReducedScale: 0.90
    // The power-up's and the greeting's start and middle values (a fraction of full).
    readonly property real powerUpBrightness: 0.42
    readonly property real powerUpMidBrightness: 0.72
    readonly property real powerUpContrast: 0.84
    readonly property real powerUpMidContrast: 0.92
    readonly property real powerUpMidShare: 0.40
    readonly property real welcomeStartScale: 0.88
    readonly property real welcomeEndScale: 1.07
    readonly property real welcomeStartOpacity: 0.68
    readonly property real welcomeMidOpacity: 0.96
    readonly property real welcomeMidShare: 0.35
    readonly property real welcomeStartBrightness: 0.90
    readonly property real welcomeEndBrightness: 1.03
    // The usual timing curves of style sheets, as cubic Bézier control points
    // for Easing.BezierSpline: "ease", "ease-out" and "ease-in-out".
    readonly property var easeCurve: [0.25, 0.1, 0.25, 1, 1, 1]
    readonly property var easeOutCurve: [0, 0, 0.58, 1, 1, 1]
    readonly property var easeInOutCurve: [0.42, 0, 0.58, 1, 1, 1]
}

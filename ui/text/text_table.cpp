/*
 * Holds the interface texts in English and Russian and turns a language and a key into a finished
 * text. Two hand-written row lists are the source; the compiler copies each into an array sorted
 * by key, and the build stops when a key occurs twice within one language. A lookup searches the
 * Russian array if that language is asked for, then the English one, then settles for the key
 * itself, and last fills named placeholders in its own copy of the text. The hand-written order is
 * kept for callers that list the texts. The tables are constant, so the functions may be called in
 * any order.
 */
#include "ui/text/text_table.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace halvorn {
namespace {

// Both languages list the same keys in the same groups and order. One row per line,
// long texts unbroken, so a row reads and diffs as a whole.
// clang-format off
constexpr TextEntry kEnglishRows[] = {
    // Brand lines
    {"brand.subtitle", "SY-77 / SY-99 preservation utility"},
    {"brand.readOnly", "read-only disk access"},
    // LCD status and activity texts
    {"lcd.title", "HALVORN"},
    {"lcd.noSource", "NO SOURCE"},
    {"lcd.fileCount", "{count} FILES"},
    {"lcd.insertDisk", "INSERT DISK / SELECT IMAGE"},
    {"lcd.sourceSelected", "SOURCE SELECTED"},
    {"lcd.scanningFiles", "SCANNING FILES"},
    {"lcd.chooseSaveLocation", "CHOOSE SAVE LOCATION"},
    {"lcd.backupComplete", "BACKUP COMPLETE"},
    {"lcd.exportComplete", "EXPORT COMPLETE"},
    {"lcd.reportSaved", "REPORT SAVED"},
    {"lcd.unsupportedFormat", "UNSUPPORTED FORMAT"},
    {"lcd.backupFailed", "BACKUP FAILED"},
    {"lcd.kseqExperimental", "KSEQ EXPERIMENTAL"},
    {"lcd.diskPackageCreated", "DISK PACKAGE CREATED"},
    {"lcd.packageDamaged", "PACKAGE HOLDS DAMAGE"},
    {"lcd.activity.selectingSource", "SELECTING SOURCE"},
    {"lcd.activity.readingSource", "READING SOURCE"},
    {"lcd.activity.refreshingSource", "REFRESHING SOURCE"},
    {"lcd.activity.scanningDisk", "SCANNING DISK"},
    {"lcd.activity.analyzingAllData", "ANALYZING ALL DATA"},
    {"lcd.activity.analyzingFiles", "ANALYZING FILES"},
    {"lcd.activity.creatingPackage", "CREATING PACKAGE"},
    {"lcd.activity.copyingFiles", "COPYING FILES"},
    {"lcd.activity.preservingRaw", "PRESERVING RAW"},
    {"lcd.activity.decodingKxx", "DECODING KXX"},
    {"lcd.activity.exportingMidi", "EXPORTING MIDI"},
    {"lcd.activity.exportingSysex", "EXPORTING SYSEX"},
    {"lcd.activity.convertingVoices", "CONVERTING VOICES"},
    {"lcd.activity.convertingSystem", "CONVERTING SYSTEM"},
    {"lcd.activity.mappingVoices", "MAPPING VOICES"},
    {"lcd.activity.convertingSysex", "CONVERTING SYSEX"},
    {"lcd.activity.rawPreserved", "RAW PRESERVED"},
    {"lcd.activity.writingSysex", "WRITING SYSEX"},
    {"lcd.activity.writingReport", "WRITING REPORT"},
    {"lcd.activity.writingLog", "WRITING LOG"},
    {"lcd.activity.openingMidiFolder", "OPENING MIDI FOLDER"},
    {"lcd.activity.sourceReady", "SOURCE READY"},
    {"lcd.activity.scanComplete", "SCAN COMPLETE"},
    {"lcd.activity.packageCreated", "PACKAGE CREATED"},
    {"lcd.activity.packageDamaged", "COMPLETED WITH DAMAGE"},
    {"lcd.activity.backupComplete", "BACKUP COMPLETE"},
    {"lcd.activity.midiExportComplete", "MIDI EXPORT COMPLETE"},
    {"lcd.activity.midiFolderOpened", "MIDI FOLDER OPENED"},
    {"lcd.activity.noMidiExported", "NO MIDI EXPORTED"},
    {"lcd.activity.noSysexFound", "NO SYSEX FOUND"},
    {"lcd.activity.noValidSysex", "NO VALID SYSEX"},
    {"lcd.activity.sysexExportComplete", "SYSEX EXPORT COMPLETE"},
    {"lcd.activity.fullExportComplete", "FULL EXPORT COMPLETE"},
    {"lcd.activity.pleaseWait", "PLEASE WAIT"},
    {"lcd.activity.operationInProgress", "OPERATION IN PROGRESS"},
    {"lcd.activity.done", "DONE"},
    {"lcd.activity.error", "ERROR"},
    {"lcd.activity.selectSourceFirst", "SELECT SOURCE FIRST"},
    {"lcd.activity.openFolderFailed", "OPEN FOLDER FAILED"},
    {"lcd.activity.folderEmpty", "FOLDER EMPTY"},
    {"lcd.activity.folderUnreadable", "FOLDER UNREADABLE"},
    // Boot screens
    {"boot.powerOn", "POWER ON"},
    {"boot.systemCheck", "SYSTEM CHECK..."},
    {"boot.lcd", "LCD READY"},
    {"boot.diskUtility", "DISK UTILITY"},
    {"boot.readOnly", "READ-ONLY"},
    {"boot.readOnlyMode", "READ-ONLY MODE"},
    {"boot.safeBackupReady", "SAFE BACKUP READY"},
    {"boot.mediaProtect", "MEDIA PROTECT"},
    {"boot.version", "VERSION {version}"},
    {"boot.build", "BUILD {build}"},
    {"boot.ready", "READY"},
    {"boot.standby", "STANDBY"},
    {"boot.welcome", "Welcome!"},
    // Panel titles
    {"panel.drive", "Drive"},
    {"panel.fileBrowser", "File Browser - Disk Contents"},
    {"panel.exportCenter", "Export Center"},
    {"panel.log", "Log"},
    {"panel.selectionInfo", "Selection Info"},
    {"panel.counterFiles", "Files read from the source."},
    {"panel.counterMidi", "Standard MIDI files, and MIDI blocks found inside containers."},
    {"panel.counterSeq", "Files that hold sequences, each file once; DATA lists the songs inside them one by one."},
    {"panel.counterSysex", "What the voice SysEx export takes: ready SysEx dumps and blocks, and SY1 voice bank files; DATA shows them under SysEx and Voices / Sounds."},
    {"panel.counterT01", "All Data container files."},
    {"panel.counterRaw", "Files kept as raw copies only, not decoded."},
    {"panel.chipReadySysex", "Ready SysEx files and SysEx blocks; voice data is counted under Voices / Sounds."},
    // Source block and readouts
    {"source.source", "SOURCE"},
    {"source.label", "LABEL"},
    {"source.output", "OUTPUT"},
    {"source.files", "FILES"},
    {"source.mode", "MODE"},
    {"source.destination", "DEST"},
    {"source.package", "PACKAGE"},
    {"source.rawImage", "RAW IMG"},
    {"source.none", "NONE"},
    {"source.noDisk", "No disk"},
    {"source.chooseFolder", "Choose folder"},
    {"source.notCreated", "Not created"},
    {"source.readOnly", "READ ONLY"},
    {"source.workflowHint", "1 Select Source → 2 Choose Destination → 3 Backup or Export"},
    // MIDI texts
    {"midi.experimentalExport", "Experimental MIDI Export"},
    {"midi.exported", "MIDI exported"},
    {"midi.decodeFailed", "MIDI decode failed"},
    {"midi.notExported", "MIDI not exported"},
    {"midi.rawPreserved", "Raw file preserved"},
    {"midi.openMidiFolder", "Open MIDI Folder"},
    {"midi.openDebugFolder", "Open Debug Folder"},
    {"midi.openPackageFolder", "Open Package"},
    {"midi.decodeConfidence", "Decode confidence"},
    {"midi.kxxFilesFound", "Kxx files found"},
    {"midi.filesExported", "MIDI files exported"},
    // SysEx texts
    {"sysex.noFilesFound", "No real Yamaha SysEx frames found."},
    {"sysex.voiceSoundFound", "Voice/Sound data found"},
    {"sysex.extractionNotImplemented", "SysEx extraction not implemented yet"},
    {"sysex.rawPreserved", "Raw data preserved"},
    {"sysex.convertVoiceSound", "Voice SysEx Bank (.syx)"},
    {"sysex.experimentalExport", "Experimental SysEx export"},
    {"sysex.exported", "SysEx exported"},
    {"sysex.voiceSoundConverted", "Voice/Sound converted to SysEx"},
    {"sysex.noValidCreated", "No valid SysEx could be created"},
    {"sysex.readyTooltip", "Exports SY77/TG77-compatible voice SysEx from supported SY1 ALL / SY1 SYNALL disk files."},
    {"sysex.noReadyTooltip", "No real Yamaha SysEx frames found. Native Voice/Sound data will be preserved as raw."},
    {"sysex.lcdNoSysexFound", "NO SYSEX FOUND"},
    {"sysex.lcdRawPreserved", "RAW DATA PRESERVED"},
    {"sysex.lcdWritten", "{banks} BANKS {voices} VOICES {refused} REFUSED"},
    // Export texts
    {"export.fullExport", "Full Export"},
    {"export.exportAll", "Export All"},
    {"export.voiceSoundToSysex", "Voice SysEx Bank (.syx)"},
    {"export.performanceSystemToSysex", "Performance/System to SysEx"},
    {"export.mappingVoiceBanks", "Mapping Voice Banks"},
    {"export.convertingVoiceData", "Converting Voice Data"},
    {"export.convertingPerformanceData", "Converting Performance Data"},
    {"export.convertingSystemData", "Converting System Data"},
    {"export.experimentalSysexConversion", "Experimental SysEx conversion"},
    {"export.exported", "Exported"},
    {"export.unsupportedPreservedRaw", "Unsupported preserved as raw"},
    {"export.noValidSysexCreated", "No valid SysEx created"},
    {"export.fullExportComplete", "Full export complete"},
    // Source inputs and options
    {"input.folder", "Source Folder"},
    {"input.folderTitle", "Choose Yamaha disk files to read"},
    {"input.image", "Disk Image"},
    {"input.imageTitle", "Open a disk image file"},
    {"input.output", "OUTPUT FOLDER"},
    {"input.outputTitle", "Choose where exports are saved"},
    {"input.mock", "Mock Disk"},
    {"input.mockTitle", "Load synthetic test data"},
    {"input.openImageContents", "Open Image Contents"},
    {"input.openImageContentsTitle", "Read the files inside the disk image's MS-DOS file system"},
    {"input.destination", "Destination"},
    {"input.saveImage", "Save Image"},
    {"input.reveal", "Reveal in Finder"},
    {"input.recursive", "Recursive scan"},
    // Backup modes
    {"backup.file", "File Backup"},
    {"backup.filePlusRaw", "File Backup + Raw Image if available"},
    // Destination prompt
    {"prompt.title", "Choose where to save recovered disk data"},
    {"prompt.body", "Backups, reports, exports, and logs will be kept together in one disk package."},
    {"prompt.choose", "Choose Folder"},
    {"prompt.useLast", "Use Last Destination"},
    {"prompt.cancel", "Cancel"},
    {"prompt.lastUnavailable", "Last destination needs to be selected again in this browser session."},
    {"prompt.quitTitle", "Work in progress"},
    {"prompt.quitQuestion", "{operation} is still running. Stop it and quit Halvorn?"},
    {"prompt.quitStop", "Stop and Quit"},
    {"prompt.quitKeep", "Keep Working"},
    // Chips
    {"chip.sourceSelected", "Source selected"},
    {"chip.backupReady", "Backup ready"},
    // Table heads
    {"table.name", "Name"},
    {"table.type", "Type"},
    {"table.size", "Size"},
    {"table.confidence", "Confidence"},
    // Empty states
    {"empty.category", "No files in this category."},
    {"empty.selection", "Awaiting disk scan."},
    // Export center actions
    {"actions.readDisk.label", "REFRESH SOURCE"},
    {"actions.readDisk.sub", "Reload current source without changing destination"},
    {"actions.backupDisk.label", "BACKUP DISK"},
    {"actions.backupDisk.sub", "Create structured backup folder"},
    {"actions.scanDisk.label", "SCAN DISK"},
    {"actions.scanDisk.sub", "Classify files without writing to source"},
    {"actions.exportMidi.label", "EXPORT MIDI"},
    {"actions.exportMidi.sub", "Copy or convert supported MIDI data"},
    {"actions.exportSysex.label", "Voice SysEx Bank (.syx)"},
    {"actions.exportSysex.sub", "Exports SY77/TG77-compatible voice SysEx from supported SY1 ALL / SY1 SYNALL disk files."},
    {"actions.generateReport.label", "SAVE REPORT"},
    {"actions.generateReport.sub", "Choose where to save report"},
    // Report save messages
    {"report.saveDialogTitle", "Save Halvorn report"},
    {"report.saved", "Report saved: {path}"},
    {"report.saveCancelled", "Report save cancelled."},
    {"report.saveFailed", "Report save failed: {reason}"},
    // Log panel and log messages
    {"log.ready", "Ready. Select a folder, image, or mock disk."},
    {"log.readOnly", "Read-only mode is active."},
    {"log.copied", "Log copied"},
    {"log.copy", "Copy"},
    {"log.save", "SAVE LOG"},
    {"log.clear", "Clear"},
    {"log.cleared", "[log cleared]"},
    {"log.sourceFolderSelected", "Source selected: folder {label}"},
    {"log.sourceImageSelected", "Source selected: image {label}"},
    {"log.sourceImageContentsSelected", "Source selected: files inside image {label}"},
    {"log.imageHoldsFileSystem",
     "Disk image holds an MS-DOS file system: {count} files. Use Open Image Contents to read them."},
    {"log.fluxDecoded", "Decoded {summary}."},
    {"page.diskMap", "Disk map"},
    {"page.diskMapCounts", "{good} good, {bad} bad CRC, {missing} missing, {disagreeing} disagreeing"},
    {"log.sourceMockSelected", "Source selected: mock disk {label}"},
    {"log.filesDiscovered", "Files discovered: {count}"},
    {"log.fileClassifiedUnsupported", "{name} — Yamaha SY All Data container — scanned for embedded sequencer data"},
    {"log.fileClassified", "{name} — {label} — {status}"},
    {"log.scanStarted", "Scan started."},
    {"log.scanningFiles", "Scanning {count} files..."},
    {"log.scanCompleteSummary", "Scan complete: {sequence} sequence candidates, {midi} MIDI files, {sysex} SysEx files, {unknown} unknown."},
    {"log.t01DeepScanMissing", "Deep .T01 marker scan is not implemented yet. Next step: locate SY80_SEQALL / COM-KSEQ / SY1_SEQ blocks."},
    {"log.midiExportNoSource", "MIDI export cancelled: no source selected."},
    {"log.midiExportT01Unavailable", "MIDI export unavailable: Yamaha SY .T01 sequence candidates were found, but MIDI event decoding is not implemented yet."},
    {"panel.song", "Song"},
    {"song.summary", "{tracks} track(s), {notes} note(s), {measures} measure(s), {tempo} BPM"},
    {"song.notConverted", "Song block not converted: {reason}"},
    {"song.noName", "(no name)"},
    {"song.track", "Track {number}"},
    {"song.patternTrack", "Pattern track"},
    {"log.songDecoded", "Song decoder: {path} -> {midi}: {notes} note(s) on {tracks} track(s), {measures} measure(s)."},
    {"log.songNotDecoded", "Song decoder: {path} not converted: {reason}"},
    {"log.midiExportNextStep", "Next decoder step: implement .T01 marker extraction for SY80_SEQALL / COM-KSEQ / SY1_SEQ, then decode events to Standard MIDI."},
    {"log.midiExportNoSupportedData", "MIDI export unavailable: no supported MIDI or sequence data found."},
    {"log.sysexExportNoSource", "SysEx export cancelled: no source selected."},
    {"log.sysexExportSkipped", "SysEx export skipped: no real Yamaha SysEx frames found."},
    {"log.sysexVoiceSoundCandidates", "Voice/Sound candidates found: {count}. Native records are not wrapped as SysEx."},
    {"log.sysexRawPreserved", "Raw files preserved."},
    {"log.sysexExportWritten", "SysEx export wrote {banks} bank(s) holding {voices} voice(s); {refused} frame(s) refused."},
    {"log.reportGenerated", "Report generated."},
    {"log.reportGenerationFailed", "Report generation failed: {reason}"},
    {"log.logCleared", "Log cleared."},
    {"log.logCopied", "Log copied."},
    {"log.saveDialogTitle", "Save Halvorn log"},
    {"log.saveCancelled", "Log save cancelled."},
    {"log.saveFailed", "Log save failed: {reason}"},
    {"log.saved", "Log saved: {path}"},
    // Selection panel
    {"selection.file", "FILE"},
    {"selection.type", "TYPE"},
    {"selection.size", "SIZE"},
    {"selection.path", "PATH"},
    {"selection.ext", "EXT"},
    {"selection.modified", "MODIFIED"},
    {"selection.conf", "CONF"},
    {"selection.sig", "SIG"},
    {"selection.note", "NOTE"},
    {"selection.voices", "VOICES"},
    {"selection.noPreview", "No preview bytes available."},
    {"selection.kseqNote", "EXPORT MIDI converts KSEQ songs with the song decoder; Kxx files also get the experimental decode. Raw file is always preserved."},
    {"selection.preserveRaw", "Preserve raw"},
    {"selection.exportable", "Exportable"},
    // Language keys
    {"language.english", "EN"},
    {"language.russian", "RU"},
    // Pages
    {"page.rescue", "RESCUE"},
    {"page.data", "DATA"},
    {"page.test", "TEST"},
    {"page.log", "LOG"},
    {"page.info", "INFO"},
    {"page.output", "Output"},
    {"page.detected", "Detected Data"},
    {"page.testTools", "Test Tools"},
    {"page.diagnostics", "Diagnostics"},
    // Settings
    {"settings.scale", "Scale"},
    // About page
    {"info.product", "Product"},
    {"info.subtitle", "Yamaha SY-Series Disk Preservation Utility"},
    {"info.purpose", "For Yamaha SY-77 / SY-99 disk backup, preservation, scan, and data rescue workflows."},
    {"info.disclaimer", "Halvorn is an independent preservation utility for recovering user-created song and sequence data from legacy SY-series disk files. Not affiliated with, endorsed by, or sponsored by Yamaha Corporation. Yamaha, SY77, SY99, TG77 and related names are trademarks of their respective owners."},
    {"info.version", "Version"},
    {"info.build", "Build"},
    {"info.readOnlyTitle", "Read-only philosophy"},
    {"info.readOnlyText", "Halvorn is designed to preserve original media. The app should never write to the original floppy disk during normal rescue/backup operations."},
};

// A translation is tied to its English row by the key alone: a misspelt key still compiles, unless
// it collides with another, and the Russian interface then shows the English text. Placeholder
// names stay as in the English row because they are matched by name, while their place is free:
// "Scanning {count} files..." becomes "Сканирование файлов: {count}...". A translated name inside
// the braces would not be filled. A text equal in both languages, such as source.rawImage, still
// needs its row, because textEntries hands out this list without falling back to English.
constexpr TextEntry kRussianRows[] = {
    // Brand lines
    {"brand.subtitle", "утилита сохранения дисков SY-77 / SY-99"},
    {"brand.readOnly", "доступ к диску только для чтения"},
    // LCD status and activity texts
    {"lcd.title", "HALVORN"},
    {"lcd.noSource", "ИСТОЧНИК НЕ ВЫБРАН"},
    {"lcd.fileCount", "{count} ФАЙЛ."},
    {"lcd.insertDisk", "ВСТАВЬТЕ ДИСК / ВЫБЕРИТЕ ОБРАЗ"},
    {"lcd.sourceSelected", "ИСТОЧНИК ВЫБРАН"},
    {"lcd.scanningFiles", "СКАНИРОВАНИЕ ФАЙЛОВ"},
    {"lcd.chooseSaveLocation", "ВЫБЕРИТЕ МЕСТО СОХРАНЕНИЯ"},
    {"lcd.backupComplete", "РЕЗЕРВНАЯ КОПИЯ ГОТОВА"},
    {"lcd.exportComplete", "ЭКСПОРТ ЗАВЕРШЕН"},
    {"lcd.reportSaved", "ОТЧЕТ СОХРАНЕН"},
    {"lcd.unsupportedFormat", "ФОРМАТ НЕ ПОДДЕРЖИВАЕТСЯ"},
    {"lcd.backupFailed", "ОШИБКА КОПИРОВАНИЯ"},
    {"lcd.kseqExperimental", "KSEQ ЭКСПЕРИМЕНТАЛЬНО"},
    {"lcd.diskPackageCreated", "ПАКЕТ ДИСКА СОЗДАН"},
    {"lcd.packageDamaged", "В ПАКЕТЕ ЕСТЬ ПОВРЕЖДЕНИЯ"},
    {"lcd.activity.selectingSource", "ВЫБОР ИСТОЧНИКА"},
    {"lcd.activity.readingSource", "ЧТЕНИЕ ИСТОЧНИКА"},
    {"lcd.activity.refreshingSource", "ОБНОВЛЕНИЕ ИСТОЧНИКА"},
    {"lcd.activity.scanningDisk", "СКАНИРОВАНИЕ"},
    {"lcd.activity.analyzingAllData", "АНАЛИЗ ALL DATA"},
    {"lcd.activity.analyzingFiles", "АНАЛИЗ ФАЙЛОВ"},
    {"lcd.activity.creatingPackage", "СОЗДАНИЕ ПАКЕТА"},
    {"lcd.activity.copyingFiles", "КОПИРОВАНИЕ ФАЙЛОВ"},
    {"lcd.activity.preservingRaw", "СОХРАНЕНИЕ RAW"},
    {"lcd.activity.decodingKxx", "ДЕКОДИРОВАНИЕ KXX"},
    {"lcd.activity.exportingMidi", "ЭКСПОРТ MIDI"},
    {"lcd.activity.exportingSysex", "ЭКСПОРТ SYSEX"},
    {"lcd.activity.convertingVoices", "КОНВЕРТАЦИЯ VOICES"},
    {"lcd.activity.convertingSystem", "КОНВЕРТАЦИЯ SYSTEM"},
    {"lcd.activity.mappingVoices", "КАРТА VOICES"},
    {"lcd.activity.convertingSysex", "КОНВЕРТАЦИЯ SYSEX"},
    {"lcd.activity.rawPreserved", "RAW СОХРАНЁН"},
    {"lcd.activity.writingSysex", "ЗАПИСЬ SYSEX"},
    {"lcd.activity.writingReport", "ЗАПИСЬ ОТЧЁТА"},
    {"lcd.activity.writingLog", "ЗАПИСЬ ЛОГА"},
    {"lcd.activity.openingMidiFolder", "ОТКРЫТИЕ ПАПКИ MIDI"},
    {"lcd.activity.sourceReady", "ИСТОЧНИК ГОТОВ"},
    {"lcd.activity.scanComplete", "СКАНИРОВАНИЕ ЗАВЕРШЕНО"},
    {"lcd.activity.packageCreated", "ПАКЕТ СОЗДАН"},
    {"lcd.activity.packageDamaged", "ГОТОВО С ПОВРЕЖДЕНИЯМИ"},
    {"lcd.activity.backupComplete", "КОПИЯ СОЗДАНА"},
    {"lcd.activity.midiExportComplete", "ЭКСПОРТ MIDI ЗАВЕРШЁН"},
    {"lcd.activity.midiFolderOpened", "ПАПКА MIDI ОТКРЫТА"},
    {"lcd.activity.noMidiExported", "MIDI НЕ ЭКСПОРТИРОВАН"},
    {"lcd.activity.noSysexFound", "SYSEX НЕ НАЙДЕН"},
    {"lcd.activity.noValidSysex", "ВАЛИДНЫЙ SYSEX НЕ НАЙДЕН"},
    {"lcd.activity.sysexExportComplete", "ЭКСПОРТ SYSEX ЗАВЕРШЁН"},
    {"lcd.activity.fullExportComplete", "ПОЛНЫЙ ЭКСПОРТ ЗАВЕРШЁН"},
    {"lcd.activity.pleaseWait", "ПОДОЖДИТЕ"},
    {"lcd.activity.operationInProgress", "ИДЁТ ОПЕРАЦИЯ"},
    {"lcd.activity.done", "ГОТОВО"},
    {"lcd.activity.error", "ОШИБКА"},
    {"lcd.activity.selectSourceFirst", "СНАЧАЛА ВЫБЕРИТЕ ИСТОЧНИК"},
    {"lcd.activity.openFolderFailed", "ПАПКУ ОТКРЫТЬ НЕ УДАЛОСЬ"},
    {"lcd.activity.folderEmpty", "ПАПКА ПУСТА"},
    {"lcd.activity.folderUnreadable", "ПАПКА НЕ ЧИТАЕТСЯ"},
    // Boot screens
    {"boot.powerOn", "ПИТАНИЕ ВКЛ"},
    {"boot.systemCheck", "ПРОВЕРКА СИСТЕМЫ..."},
    {"boot.lcd", "LCD ГОТОВ"},
    {"boot.diskUtility", "ДИСКОВАЯ УТИЛИТА"},
    {"boot.readOnly", "ТОЛЬКО ЧТЕНИЕ"},
    {"boot.readOnlyMode", "ТОЛЬКО ЧТЕНИЕ"},
    {"boot.safeBackupReady", "БЕЗОПАСНОЕ КОПИРОВАНИЕ"},
    {"boot.mediaProtect", "ЗАЩИТА НОСИТЕЛЯ"},
    {"boot.version", "ВЕРСИЯ {version}"},
    {"boot.build", "СБОРКА {build}"},
    {"boot.ready", "ГОТОВО"},
    {"boot.standby", "ОЖИДАНИЕ"},
    {"boot.welcome", "Добро пожаловать!"},
    // Panel titles
    {"panel.drive", "Диск"},
    {"panel.fileBrowser", "Файлы диска"},
    {"panel.exportCenter", "Экспорт"},
    {"panel.log", "Журнал"},
    {"panel.selectionInfo", "Выбранный файл"},
    {"panel.counterFiles", "Файлы, прочитанные из источника."},
    {"panel.counterMidi", "Файлы Standard MIDI и блоки MIDI внутри контейнеров."},
    {"panel.counterSeq", "Файлы с секвенциями, каждый один раз; в разделе ДАННЫЕ песни внутри них перечислены по одной."},
    {"panel.counterSysex", "То, что берёт экспорт голосов SysEx: готовые дампы и блоки SysEx и банки голосов SY1; в разделе ДАННЫЕ они разделены на SysEx и Voices / Sounds."},
    {"panel.counterT01", "Файлы-контейнеры All Data."},
    {"panel.counterRaw", "Файлы, сохраняемые только как сырые копии, без декодирования."},
    {"panel.chipReadySysex", "Готовые файлы и блоки SysEx; данные голосов учтены в Voices / Sounds."},
    // Source block and readouts
    {"source.source", "ИСТОЧНИК"},
    {"source.label", "МЕТКА"},
    {"source.output", "ВЫВОД"},
    {"source.files", "ФАЙЛЫ"},
    {"source.mode", "РЕЖИМ"},
    {"source.destination", "КУДА"},
    {"source.package", "ПАКЕТ"},
    {"source.rawImage", "RAW IMG"},
    {"source.none", "НЕТ"},
    {"source.noDisk", "Нет диска"},
    {"source.chooseFolder", "Выберите папку"},
    {"source.notCreated", "Не создан"},
    {"source.readOnly", "ТОЛЬКО ЧТЕНИЕ"},
    {"source.workflowHint", "1 Источник → 2 Куда сохранить → 3 Копия или экспорт"},
    // MIDI texts
    {"midi.experimentalExport", "Экспериментальный экспорт MIDI"},
    {"midi.exported", "MIDI экспортирован"},
    {"midi.decodeFailed", "Ошибка декодирования MIDI"},
    {"midi.notExported", "MIDI не экспортирован"},
    {"midi.rawPreserved", "Исходный файл сохранён"},
    {"midi.openMidiFolder", "Открыть папку MIDI"},
    {"midi.openDebugFolder", "Открыть папку отладки"},
    {"midi.openPackageFolder", "Открыть пакет"},
    {"midi.decodeConfidence", "Достоверность декодирования"},
    {"midi.kxxFilesFound", "Найдено файлов Kxx"},
    {"midi.filesExported", "Экспортировано файлов MIDI"},
    // SysEx texts
    {"sysex.noFilesFound", "Настоящие SysEx-сообщения Yamaha не найдены."},
    {"sysex.voiceSoundFound", "Найдены данные Voice/Sound"},
    {"sysex.extractionNotImplemented", "Извлечение SysEx пока не реализовано"},
    {"sysex.rawPreserved", "Исходные данные сохранены"},
    {"sysex.convertVoiceSound", "Банк голосов SysEx (.syx)"},
    {"sysex.experimentalExport", "Экспериментальный экспорт SysEx"},
    {"sysex.exported", "SysEx экспортирован"},
    {"sysex.voiceSoundConverted", "Voice/Sound преобразованы в SysEx"},
    {"sysex.noValidCreated", "Не удалось создать корректный SysEx"},
    {"sysex.readyTooltip", "Экспортирует совместимый с SY77/TG77 банк голосов SysEx из поддерживаемых файлов дисков SY1 ALL / SY1 SYNALL."},
    {"sysex.noReadyTooltip", "Настоящие SysEx-сообщения Yamaha не найдены. Данные Voice/Sound в собственном формате будут сохранены как raw."},
    {"sysex.lcdNoSysexFound", "SYSEX НЕ НАЙДЕН"},
    {"sysex.lcdRawPreserved", "RAW-ДАННЫЕ СОХРАНЕНЫ"},
    {"sysex.lcdWritten", "{banks} БАНК. {voices} ГОЛ. {refused} ОТКЛ."},
    // Export texts
    {"export.fullExport", "Полный экспорт"},
    {"export.exportAll", "Экспортировать всё"},
    {"export.voiceSoundToSysex", "Банк голосов SysEx (.syx)"},
    {"export.performanceSystemToSysex", "Performance/System в SysEx"},
    {"export.mappingVoiceBanks", "Сопоставление банков голосов"},
    {"export.convertingVoiceData", "Конвертация данных голосов"},
    {"export.convertingPerformanceData", "Конвертация данных Performance"},
    {"export.convertingSystemData", "Конвертация системных данных"},
    {"export.experimentalSysexConversion", "Экспериментальная конвертация SysEx"},
    {"export.exported", "Экспортировано"},
    {"export.unsupportedPreservedRaw", "Неподдерживаемые данные сохранены как raw"},
    {"export.noValidSysexCreated", "Корректный SysEx не создан"},
    {"export.fullExportComplete", "Полный экспорт завершён"},
    // Source inputs and options
    {"input.folder", "Папка-источник"},
    {"input.folderTitle", "Выбрать файлы дискеты Yamaha"},
    {"input.image", "Образ диска"},
    {"input.imageTitle", "Открыть файл образа диска"},
    {"input.output", "ПАПКА ВЫВОДА"},
    {"input.outputTitle", "Куда сохранять экспорт"},
    {"input.mock", "Тестовый диск"},
    {"input.mockTitle", "Загрузить тестовые данные"},
    {"input.openImageContents", "Открыть содержимое образа"},
    {"input.openImageContentsTitle", "Прочитать файлы из файловой системы MS-DOS внутри образа диска"},
    {"input.destination", "Куда сохранить"},
    {"input.saveImage", "Сохранить образ"},
    {"input.reveal", "Показать в Finder"},
    {"input.recursive", "Сканировать вложенные папки"},
    // Backup modes
    {"backup.file", "Файловая копия"},
    {"backup.filePlusRaw", "Файловая копия + raw-образ если доступен"},
    // Destination prompt
    {"prompt.title", "Выберите, куда сохранить данные с дискеты"},
    {"prompt.body", "Копии, отчеты, экспорт и журнал будут сохранены вместе в одном пакете диска."},
    {"prompt.choose", "Выбрать папку"},
    {"prompt.useLast", "Использовать последнюю папку"},
    {"prompt.cancel", "Отмена"},
    {"prompt.lastUnavailable", "Последнюю папку нужно выбрать заново в этой сессии браузера."},
    {"prompt.quitTitle", "Идёт работа"},
    {"prompt.quitQuestion", "{operation} ещё выполняется. Остановить и закрыть Halvorn?"},
    {"prompt.quitStop", "Остановить и выйти"},
    {"prompt.quitKeep", "Продолжить работу"},
    // Chips
    {"chip.sourceSelected", "Источник выбран"},
    {"chip.backupReady", "Готово к копии"},
    // Table heads
    {"table.name", "Имя"},
    {"table.type", "Тип"},
    {"table.size", "Размер"},
    {"table.confidence", "Уверенность"},
    // Empty states
    {"empty.category", "В этой категории нет файлов."},
    {"empty.selection", "Ожидание сканирования."},
    // Export center actions
    {"actions.readDisk.label", "ОБНОВИТЬ ИСТОЧНИК"},
    {"actions.readDisk.sub", "Перечитать текущий источник без выбора папки"},
    {"actions.backupDisk.label", "КОПИЯ ДИСКА"},
    {"actions.backupDisk.sub", "Создать структурированный пакет"},
    {"actions.scanDisk.label", "СКАН ДИСКА"},
    {"actions.scanDisk.sub", "Классификация без записи на источник"},
    {"actions.exportMidi.label", "ЭКСПОРТ MIDI"},
    {"actions.exportMidi.sub", "Копировать или конвертировать MIDI"},
    {"actions.exportSysex.label", "Банк голосов SysEx (.syx)"},
    {"actions.exportSysex.sub", "Экспортирует совместимый с SY77/TG77 банк голосов SysEx из поддерживаемых файлов SY1 ALL / SY1 SYNALL."},
    {"actions.generateReport.label", "СОХРАНИТЬ ОТЧЕТ"},
    {"actions.generateReport.sub", "Выбрать место сохранения отчета"},
    // Report save messages
    {"report.saveDialogTitle", "Сохранить отчёт Halvorn"},
    {"report.saved", "Отчёт сохранён: {path}"},
    {"report.saveCancelled", "Сохранение отчёта отменено."},
    {"report.saveFailed", "Не удалось сохранить отчёт: {reason}"},
    // Log panel and log messages
    {"log.ready", "Готово. Выберите папку, образ или тестовый диск."},
    {"log.readOnly", "Включён режим только для чтения."},
    {"log.copied", "Журнал скопирован"},
    {"log.copy", "Копировать"},
    {"log.save", "СОХРАНИТЬ ЖУРНАЛ"},
    {"log.clear", "Очистить"},
    {"log.cleared", "[журнал очищен]"},
    {"log.sourceFolderSelected", "Выбран источник: папка {label}"},
    {"log.sourceImageSelected", "Выбран источник: образ {label}"},
    {"log.sourceImageContentsSelected", "Выбран источник: файлы внутри образа {label}"},
    {"log.imageHoldsFileSystem",
     "Образ диска содержит файловую систему MS-DOS: файлов — {count}. Чтобы прочитать их, нажмите «Открыть содержимое образа»."},
    {"log.fluxDecoded", "Декодировано: {summary}."},
    {"page.diskMap", "Карта диска"},
    {"page.diskMapCounts", "исправных: {good}, с ошибкой CRC: {bad}, отсутствует: {missing}, расхождений: {disagreeing}"},
    {"log.sourceMockSelected", "Выбран источник: тестовый диск {label}"},
    {"log.filesDiscovered", "Найдено файлов: {count}"},
    {"log.fileClassifiedUnsupported", "{name} — контейнер Yamaha SY All Data — проверен на встроенные данные секвенсора"},
    {"log.fileClassified", "{name} — {label} — {status}"},
    {"log.scanStarted", "Сканирование начато."},
    {"log.scanningFiles", "Сканирование файлов: {count}..."},
    {"log.scanCompleteSummary", "Сканирование завершено: кандидатов в секвенции — {sequence}, файлов MIDI — {midi}, файлов SysEx — {sysex}, неизвестных — {unknown}."},
    {"log.t01DeepScanMissing", "Глубокое сканирование маркеров .T01 пока не реализовано. Следующий шаг: найти блоки SY80_SEQALL / COM-KSEQ / SY1_SEQ."},
    {"log.midiExportNoSource", "Экспорт MIDI отменён: источник не выбран."},
    {"log.midiExportT01Unavailable", "Экспорт MIDI недоступен: найдены кандидаты в секвенции Yamaha SY .T01, но декодирование MIDI-событий пока не реализовано."},
    {"panel.song", "Песня"},
    {"song.summary", "дорожек {tracks}, нот {notes}, тактов {measures}, {tempo} BPM"},
    {"song.notConverted", "Блок песни не преобразован: {reason}"},
    {"song.noName", "(без названия)"},
    {"song.track", "Дорожка {number}"},
    {"song.patternTrack", "Дорожка паттернов"},
    {"log.songDecoded", "Декодер песен: {path} -> {midi}: нот {notes}, дорожек {tracks}, тактов {measures}."},
    {"log.songNotDecoded", "Декодер песен: {path} не преобразован: {reason}"},
    {"log.midiExportNextStep", "Следующий шаг декодера: реализовать извлечение маркеров .T01 для SY80_SEQALL / COM-KSEQ / SY1_SEQ, затем декодировать события в Standard MIDI."},
    {"log.midiExportNoSupportedData", "Экспорт MIDI недоступен: поддерживаемые данные MIDI или секвенций не найдены."},
    {"log.sysexExportNoSource", "Экспорт SysEx отменён: источник не выбран."},
    {"log.sysexExportSkipped", "Экспорт SysEx пропущен: настоящие SysEx-сообщения Yamaha не найдены."},
    {"log.sysexVoiceSoundCandidates", "Найдено кандидатов Voice/Sound: {count}. Собственные записи не упаковываются в SysEx."},
    {"log.sysexRawPreserved", "Исходные файлы сохранены."},
    {"log.sysexExportWritten", "Экспорт SysEx записал банков: {banks}, голосов в них: {voices}; отклонено кадров: {refused}."},
    {"log.reportGenerated", "Отчёт создан."},
    {"log.reportGenerationFailed", "Не удалось создать отчёт: {reason}"},
    {"log.logCleared", "Журнал очищен."},
    {"log.logCopied", "Журнал скопирован."},
    {"log.saveDialogTitle", "Сохранить журнал Halvorn"},
    {"log.saveCancelled", "Сохранение журнала отменено."},
    {"log.saveFailed", "Не удалось сохранить журнал: {reason}"},
    {"log.saved", "Журнал сохранён: {path}"},
    // Selection panel
    {"selection.file", "ФАЙЛ"},
    {"selection.type", "ТИП"},
    {"selection.size", "РАЗМЕР"},
    {"selection.path", "ПУТЬ"},
    {"selection.ext", "РАСШ."},
    {"selection.modified", "ИЗМЕНЕН"},
    {"selection.conf", "УВЕР."},
    {"selection.sig", "СИГН."},
    {"selection.note", "ЗАМЕТКА"},
    {"selection.voices", "ГОЛОСА"},
    {"selection.noPreview", "Нет байтов для предпросмотра."},
    {"selection.kseqNote", "ЭКСПОРТ MIDI преобразует песни KSEQ декодером песен; файлы Kxx также проходят экспериментальное декодирование. Исходный файл всегда сохраняется."},
    {"selection.preserveRaw", "Сохранить raw"},
    {"selection.exportable", "Можно экспортировать"},
    // Language keys
    {"language.english", "EN"},
    {"language.russian", "RU"},
    // Pages
    {"page.rescue", "СПАСЕНИЕ"},
    {"page.data", "ДАННЫЕ"},
    {"page.test", "ТЕСТ"},
    {"page.log", "ЛОГ"},
    {"page.info", "ИНФО"},
    {"page.output", "Вывод"},
    {"page.detected", "Найденные данные"},
    {"page.testTools", "Тесты"},
    {"page.diagnostics", "Диагностика"},
    // Settings
    {"settings.scale", "Масштаб"},
    // About page
    {"info.product", "Продукт"},
    {"info.subtitle", "Утилита сохранения дисков Yamaha SY-серии"},
    {"info.purpose", "Для резервного копирования, сохранения, сканирования и восстановления данных с дисков Yamaha SY-77 / SY-99."},
    {"info.disclaimer", "Halvorn — независимая утилита сохранения и восстановления пользовательских песен и секвенсорных данных из файлов дисков legacy SY-серии. Не является продуктом Yamaha Corporation, не одобрена и не спонсируется Yamaha Corporation. Yamaha, SY77, SY99, TG77 и связанные названия являются товарными знаками соответствующих владельцев."},
    {"info.version", "Версия"},
    {"info.build", "Сборка"},
    {"info.readOnlyTitle", "Принцип read-only"},
    {"info.readOnlyText", "Halvorn создан для сохранения оригинальных носителей. В обычном режиме программа не должна записывать данные на исходную дискету."},
};
// clang-format on

constexpr bool keyLess(const TextEntry& a, const TextEntry& b) {
    // Compares the keys alone, byte by byte, so the order depends neither on the locale nor on the
    // texts. Capitals come before small letters and a prefix before its longer form:
    // export.exportAll precedes export.exported because 'A' (65) is less than 'e' (101), and
    // boot.readOnly precedes boot.readOnlyMode. The sort, findText and hasTextKey have to share
    // this one order; a search by another comparison could miss keys that are in the array. As the
    // text is ignored, a search can pass an entry whose text is empty.
    return a.key < b.key;
}

// Sorted once at compile time, so a lookup is a binary search and needs no
// start-up work or shared mutable state.
template <std::size_t N>
constexpr std::array<TextEntry, N> sortedByKey(const TextEntry (&rows)[N]) {
    // A copy is sorted because the rows must keep their written order, in which textEntries hands
    // them out. N is deduced from the row list, so adding a row needs no count to be changed. The
    // copied entries still refer to the same string literals, so the long texts are not stored a
    // second time for the sorted array.
    std::array<TextEntry, N> sorted = std::to_array(rows);
    // std::sort can run in a constant expression since C++20, which lets the compiler do this
    // step. It does not keep equal elements in their old order, but that cannot matter here: two
    // entries are equal under keyLess only when they have the same key, and the assertions below
    // reject that. As an example, log.copy, log.save and log.clear follow each other in the rows;
    // sorted, they become log.clear, log.copy, log.save, with other keys in between.
    std::sort(sorted.begin(), sorted.end(), keyLess);
    return sorted;
}

// constexpr forces the sort into the compiler. With plain const, a sort that could not be
// evaluated there would quietly move to program start, and a lookup made while another file's
// globals are being built could then read the array before it is filled. This array serves both as
// the English table and as the fallback for Russian.
constexpr auto kEnglishByKey = sortedByKey(kEnglishRows);
// The length comes from the Russian rows alone, so this array has another type than the English
// one whenever the two counts differ. The lookup takes spans, which leave the length out of the
// type, so one findText serves both arrays and neither has to match the other in size.
constexpr auto kRussianByKey = sortedByKey(kRussianRows);

// Relies on the order that sortedByKey gives: equal keys then stand side by side, so comparing
// neighbours is enough. On the plain rows it would miss a pair with another row in between, such
// as a second log.copy placed after log.save.
template <std::size_t N>
constexpr bool keysAreUnique(const std::array<TextEntry, N>& sorted) {
    // adjacent_find returns the first of two matching neighbours, or the end when there is no such
    // pair, so being equal to the end means that the keys are unique. Only keys are compared.
    // Texts may repeat, and do: lcd.backupComplete and lcd.activity.backupComplete both read
    // BACKUP COMPLETE.
    return std::adjacent_find(sorted.begin(), sorted.end(),
                              [](const TextEntry& a, const TextEntry& b) { return a.key == b.key; }) == sorted.end();
}

// Stops the build when a row is pasted in twice or a new key is already taken. Without it, a
// repeated key would leave two entries for one lookup, and which of the two texts appears would
// depend on where the sort happened to put them.
static_assert(keysAreUnique(kEnglishByKey), "a key appears twice in the English texts");
// Each language is checked only against itself, so a key present in just one list still compiles.
// If only English has it, Russian shows the English text; if only Russian has it, English shows
// the bare key and hasTextKey answers false. A new or renamed key therefore has to be entered in
// both lists together.
static_assert(keysAreUnique(kRussianByKey), "a key appears twice in the Russian texts");

// The single test by which both lookupTextIn and textEntries choose a table. Everything that does
// not match counts as English, an unknown code included, so callers have no language error to
// handle. A third language would need more than another row list: this yes-or-no choice and the
// parameters of lookupTextIn would have to change as well.
bool isRussian(std::string_view language) {
    // The match is exact: a code in other capitals, or one with a region added, is not taken as
    // Russian. A system language tag therefore has to go through resolveLanguage first, which
    // reduces it to one of the two languages.
    return language == kLanguageRussian;
}

// The text of `key`, or an empty view when the key is absent; an empty text
// counts as absent anyway.
std::string_view findText(std::span<const TextEntry> sorted, std::string_view key) {
    // Binary search for the first entry whose key is not less than the wanted one. The span must
    // already be sorted by keyLess; passing the plain rows would compile, yet the search would
    // then miss keys that are there. The probe entry gets an empty text because keyLess looks only
    // at the key.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), TextEntry{key, {}}, keyLess);
    // lower_bound gives a position, not a match, so both checks are needed. A key greater than
    // every entry, such as table.zzz, yields the end, which must be ruled out before `it` is
    // dereferenced. A key that falls between entries yields the next larger one: log.cop lands on
    // log.copied, and the comparison turns that into "absent" instead of returning the wrong text.
    if (it == sorted.end() || it->key != key) return {};
    // The view refers to the table's own text, not to a copy. For the built-in tables that is a
    // literal that lives as long as the program. For other spans given to lookupTextIn it is good
    // only as long as the caller's data, which is enough because that function copies the text
    // before it returns.
    return it->text;
}

// Replaces every occurrence in place, from left to right. The placeholder must not be empty: find
// would then match at every position and the loop would not end. The call in lookupTextIn puts
// braces around the name, so at least two characters are always passed. Neither view may point
// into `text`, since a replacement can move or overwrite its characters while the views are still
// in use.
void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
    std::size_t from = 0;
    // A text without the placeholder is left alone, because the first search already gives npos.
    // When an inserted value ends the text, `from` equals the text's size; find accepts that
    // position, finds nothing there and ends the loop, so no bounds check is needed.
    while ((from = text.find(placeholder, from)) != std::string::npos) {
        // With {count} as 12, "{count} FILES" matches at 0: seven characters go, two come in, the
        // text becomes "12 FILES" and the next search starts at 2. An empty value simply removes
        // the placeholder; the position then stays where it is, but the loop still ends because
        // each round has shortened the text.
        text.replace(from, placeholder.size(), value);
        // Resume after the inserted value so a value holding its own placeholder
        // is not expanded again.
        from += value.size();
    }
}

}  // namespace

namespace detail {

// Finds the text in up to three steps (Russian if asked for, English, the key itself) and then
// fills in the values. A missing text is thus not reported as an error but becomes visible in the
// result. Both spans must be sorted by keyLess, which is not checked here. The tables come in as
// parameters, so the same steps work over tables other than the built-in ones. With the built-in
// tables an empty key matches no row and gives an empty text.
std::string lookupTextIn(std::span<const TextEntry> englishByKey, std::span<const TextEntry> russianByKey,
                         std::string_view language, std::string_view key, const TextValues& values) {
    // Starts empty, which is also how findText says that it has no text. The following steps can
    // therefore share one condition, and a later one runs only when the earlier ones have left
    // nothing.
    std::string_view found;
    // Skipped for every other language, which leaves `found` empty and makes the English search
    // below the first one. There is no fallback the other way: a text that only the Russian table
    // holds is not shown to an English user.
    if (isRussian(language)) found = findText(russianByKey, key);
    // Serves as the main search for English and as the fallback for Russian. Because emptiness is
    // the test, a Russian row with an empty text is passed over like a missing one, so a text
    // cannot be blanked for Russian alone by leaving its row empty.
    if (found.empty()) found = findText(englishByKey, key);
    // Shows the key in place of the text, so a missing row can be recognised on screen by its
    // dotted name. A row whose text is empty in both languages ends here too and shows its key,
    // not a blank. From here on `found` may view the caller's key instead of table data.
    if (found.empty()) found = key;

    // The replacements need a string of their own: the table texts are constant, and the key
    // belongs to the caller. The copy also means that the result does not depend on how long
    // either of them lives.
    std::string text(found);
    // The values are applied in list order, each over the whole text as the earlier ones left it.
    // A value whose name does not occur changes nothing. A placeholder for which no value was
    // given stays in the result with its braces, so lcd.fileCount looked up without values reads
    // "{count} FILES".
    for (const TextValue& value : values) {
        // Callers pass the bare name, good and not {good}; the braces are added here. They keep a
        // name from matching ordinary words: in "{good} good, {bad} bad CRC" a value of 70 for
        // good changes only the part in braces and leaves the word after it. Name and placeholder
        // must agree exactly, capitals included. The joined string is a temporary that lives until
        // the call has returned, as long as replaceAll needs its view.
        replaceAll(text, "{" + value.name + "}", value.value);
    }
    return text;
}

}  // namespace detail

// The result is a separate string with the values already filled in. It can be kept for as long as
// needed, but it does not follow a later change of language or of a value: text on display has to
// be looked up again after either.
std::string lookupText(std::string_view language, std::string_view key, const TextValues& values) {
    // Both table parameters have the same type, so exchanging them would compile and give each
    // language the other one's texts. The same goes for passing the plain row lists, which also
    // convert to spans but are not in the order that the binary search needs.
    return detail::lookupTextIn(kEnglishByKey, kRussianByKey, language, key, values);
}

// Hands out the rows as written, grouped by part of the interface, with their placeholders
// unfilled. That suits listing or comparing the tables but not findText, which needs key order.
// The span refers to constant data that exists for the whole run, so it may be stored without a
// copy.
std::span<const TextEntry> textEntries(std::string_view language) {
    // Nothing is added from English here, unlike in a lookup: a key without a Russian row is
    // simply absent from the list. Comparing this list with the English one therefore shows which
    // translations are missing, which lookupText would cover up with its fallback.
    if (isRussian(language)) return kRussianRows;
    // An unknown language code gets the English rows, the same choice that lookupTextIn makes, so
    // a list and single lookups made with one code agree.
    return kEnglishRows;
}

// Answers what the result of lookupText cannot show by itself: for an unknown key that function
// returns the key, which looks like any other text. A caller that builds keys from parts can ask
// here before it relies on one.
bool hasTextKey(std::string_view key) {
    // Only the English table is searched, because it is the last one tried before a lookup settles
    // for the key, whatever the language. The whole key must match: "log" alone is not a key,
    // although many keys begin with it. The text is not looked at, so a row with an empty text
    // still counts as present here, while a lookup would pass over it. As in findText, the search
    // depends on the array being sorted by keyLess.
    return std::binary_search(kEnglishByKey.begin(), kEnglishByKey.end(), TextEntry{key, {}}, keyLess);
}

}  // namespace halvorn

#pragma once
// The source the main window works on: loading a folder, a disk image or the
// mock disk (read on the worker, answered on this object's thread), refreshing
// it, scanning it, and the mock scan's meter test. Every load gets the next
// source-load generation; an answer from an older load is dropped.

#include <QMetaObject>
#include <QObject>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/item_tree_records.h"
#include "core/intake/image_contents.h"
#include "core/intake/records.h"
#include "core/intake/source_intake.h"
#include "core/package/decoded_disk.h"
#include "core/package/report_records.h"
#include "ui/main_window/main_window_parts.h"
#include "ui/main_window/progress_state.h"

namespace halvorn {

inline constexpr int kMockScanSteps = 48;

// What follows from a file list alone: the item tree with its category
// counters, and the summaries and counts the panels show. Worked out once per
// load, with the read: for a large source it takes far longer than a frame.
struct SourceFacts {
    std::shared_ptr<const std::vector<BrowserNode>> tree = std::make_shared<const std::vector<BrowserNode>>();
    std::vector<CategoryCounter> categories;
    FileSummary fileSummary;
    SysexExportSummary sysexSummary;
    int voiceBankFiles = 0;
    int unsupported = 0;
    int kxx = 0;
    int sequenceLike = 0;
};
[[nodiscard]] SourceFacts sourceFacts(const std::vector<ScannedFile>& files);
inline constexpr std::chrono::milliseconds kMockScanInterval{125};

// The RESCUE page's line once a load has ended.
[[nodiscard]] std::string loadedPanelMessage(std::int64_t files, std::size_t unreadable);

class SourceSession : public QObject {
    Q_OBJECT

public:
    explicit SourceSession(MainWindowParts& parts);

    [[nodiscard]] bool hasSource() const { return source_.has_value(); }
    [[nodiscard]] const std::optional<SourceDescriptor>& descriptor() const { return source_; }
    [[nodiscard]] const std::vector<ScannedFile>& files() const { return *files_; }
    [[nodiscard]] const std::vector<SourceEntry>& entries() const { return *entries_; }
    // The same lists, shared with work that outlives this call (the worker).
    [[nodiscard]] std::shared_ptr<const std::vector<ScannedFile>> sharedFiles() const { return files_; }
    [[nodiscard]] std::shared_ptr<const std::vector<SourceEntry>> sharedEntries() const { return entries_; }
    // The image file of an image source, kept for a refresh and for the raw image of a back-up.
    [[nodiscard]] const std::optional<HandedOverFile>& image() const { return image_; }
    // The image a source of the files inside an image reads from, scanned
    // whole: a back-up keeps it beside those files.
    [[nodiscard]] const std::optional<SourceEntry>& containingImage() const { return containingImage_; }
    // Files of the current source that could not be read at all: a back-up lacks them.
    [[nodiscard]] const std::vector<UnreadableFile>& unreadable() const { return unreadable_; }
    // A flux or emulator image's decoded disk, once the worker has decoded it:
    // a back-up adds its sector image and maps.
    [[nodiscard]] const std::shared_ptr<const DecodedDiskOutput>& decodedDisk() const { return decodedDisk_; }
    // The disk map picture of the decoded disk, as a file; empty without one.
    [[nodiscard]] const std::string& diskMapFile() const { return diskMapFile_; }
    // A loaded image whose MS-DOS file system can be opened as the source.
    [[nodiscard]] bool canOpenImageContents() const { return imageFileSystemFiles_.has_value(); }
    [[nodiscard]] int generation() const { return generation_; }
    [[nodiscard]] bool canUseSource() const { return source_ && !files_->empty(); }
    [[nodiscard]] const FileSummary& fileSummary() const { return facts_.fileSummary; }
    [[nodiscard]] const SysexExportSummary& sysexSummary() const { return facts_.sysexSummary; }
    [[nodiscard]] bool canRunSysexExport() const { return facts_.sysexSummary.canExport || facts_.voiceBankFiles > 0; }
    [[nodiscard]] int voiceBankFiles() const { return facts_.voiceBankFiles; }
    [[nodiscard]] int unsupportedCount() const { return facts_.unsupported; }
    [[nodiscard]] int kxxCount() const { return facts_.kxx; }
    [[nodiscard]] int sequenceLikeCount() const { return facts_.sequenceLike; }

    // The folder and image pickers hand over a path; a folder is listed here
    // (names and sizes only) and read on the worker.
    void loadFolder(const std::string& folderPath);
    void loadImage(const std::string& imagePath);
    // `listingProblems`: files the folder walk could not list, logged with the load.
    void loadFolderSource(std::vector<HandedOverFile> files, bool isRefresh,
                          std::vector<UnreadableFile> listingProblems = {});
    void loadImageSource(std::optional<HandedOverFile> image, bool isRefresh);
    void loadMockSource(bool isRefresh);
    // The files inside the loaded image's file system become the source.
    void openImageContents();
    void refresh();
    void scan();
    void runMockScan();
    void stopMockScan();
    // The running read (or mock scan) no longer applies: its activity fails with `reason`.
    void abandonLoad(const std::string& reason);

signals:
    void changed();

private:
    struct LoadTicket {
        int generation = 0;
        ActivityToken token = 0;
    };
    // A read list with what follows from it, both made on the worker.
    struct ReadList {
        ReadSourceResult read;
        SourceFacts facts;
    };
    using LoadFinisher = void (SourceSession::*)(LoadTicket, std::shared_ptr<ReadList>, const std::string&);

    LoadTicket beginLoad(SourceDescriptor descriptor, const std::string& panelMessage, bool isRefresh);
    [[nodiscard]] bool isCurrentLoad(int generation) const { return generation == generation_; }
    void setSource(std::optional<SourceDescriptor> source, std::vector<ScannedFile> files,
                   std::vector<SourceEntry> entries, SourceFacts facts);
    void applyLoadedList(ReadList list);
    // Runs work on the worker and hands its result, or its failure text, to
    // finish on this object's thread.
    template <typename Result>
    void inBackground(std::function<Result()> work,
                      std::function<void(std::shared_ptr<Result>, const std::string&)> finish) {
        parts_.services->runner->run([this, work = std::move(work), finish = std::move(finish)] {
            auto result = std::make_shared<Result>();
            std::string error;
            try {
                *result = work();
            } catch (const std::exception& e) {
                error = e.what();
            }
            QMetaObject::invokeMethod(
                this, [result, error, finish] { finish(result, error); }, Qt::QueuedConnection);
        });
    }
    struct FolderListing {
        std::vector<HandedOverFile> files;
        std::vector<UnreadableFile> problems;
    };
    void readInBackground(LoadTicket ticket, std::function<ReadSourceResult()> read, LoadFinisher finish);
    void finishFolderLoad(LoadTicket ticket, std::shared_ptr<ReadList> result, const std::string& error);
    void finishImageLoad(LoadTicket ticket, std::shared_ptr<ReadList> result, const std::string& error);
    void lookForFileSystem(int generation, HandedOverFile image);
    void loadImageContentsSource(HandedOverFile image, bool isRefresh);
    struct ContentsRead {
        ImageContentsResult contents;
        SourceFacts facts;
    };
    void finishImageContentsLoad(LoadTicket ticket, HandedOverFile image, std::shared_ptr<ContentsRead> read,
                                 const std::string& error);
    struct LoadLogLines {
        bool selection = true;  // "Source selected: …"
        bool summary = true;    // "Scan complete: …"
    };
    // Takes a read list as the source and logs it: the lines asked for, every
    // file with its class, damaged and unreadable files.
    void finishLoadedList(LoadTicket ticket, ReadList list, LoadLogLines lines);
    void failLoad(LoadTicket ticket, const std::string& error);
    void logUnreadable(const std::vector<UnreadableFile>& unreadable);
    void mockScanTick();

    MainWindowParts& parts_;
    std::optional<SourceDescriptor> source_;
    std::shared_ptr<const std::vector<ScannedFile>> files_ = std::make_shared<const std::vector<ScannedFile>>();
    std::shared_ptr<const std::vector<SourceEntry>> entries_ = std::make_shared<const std::vector<SourceEntry>>();
    std::optional<HandedOverFile> image_;
    std::optional<SourceEntry> containingImage_;
    std::vector<UnreadableFile> unreadable_;
    // Files in the loaded image's file system, once the worker has found one.
    std::optional<std::size_t> imageFileSystemFiles_;
    std::shared_ptr<const DecodedDiskOutput> decodedDisk_;
    QTemporaryDir diskMapFolder_;
    std::string diskMapFile_;
    std::optional<std::filesystem::path> fluxFolder_;  // the loaded folder, when it is a KryoFlux stream set
    void setDecodedDisk(std::shared_ptr<const DecodedDiskOutput> disk, int generation);
    void decodeFluxFolder(int generation, std::filesystem::path folder);
    int generation_ = 0;
    TimerId mockTimer_ = 0;
    int mockStep_ = 0;
    ActivityToken mockToken_ = 0;

    // Derived from files_, replaced with them.
    SourceFacts facts_;
};

}  // namespace halvorn

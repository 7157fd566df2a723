/*
 * Moves the window from one source to the next. A load runs beginLoad, which raises generation_,
 * empties the state of the last source and starts an activity; a worker then reads the files and
 * derives their facts, and a finish method back on this object's thread publishes the list and
 * completes the activity. A worker's answer compares its generation with generation_ before it
 * touches a member, so a late one changes nothing. Image and stream-folder loads may follow with a
 * second worker job under the same number. refresh() rebuilds the input from what the last load
 * kept and enters the same load methods. scan() works on the list already in memory.
 */
#include "ui/main_window/source_session.h"

#include <QMetaObject>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/analysis/item_tree.h"
#include "core/flux/kryoflux.h"
#include "core/intake/mock_disk.h"
#include "core/package/report_summary.h"
#include "ui/main_window/activity_tracker.h"
#include "ui/main_window/browser_state.h"
#include "ui/main_window/main_window_texts.h"
#include "ui/main_window/output_folder.h"
#include "ui/main_window/package_actions.h"
#include "ui/main_window/panel_display.h"
#include "ui/main_window/session_log.h"
#include "ui/main_window/window_preferences.h"
#include "ui/text/source_load_log.h"
#include "ui/text/text_table.h"

namespace halvorn {

namespace fs = std::filesystem;

namespace {
// The file clock may count from another epoch than the system clock, so the time is converted
// before it becomes milliseconds. Fractions are cut off, not rounded: 1.9996 s gives 1999.
std::int64_t toMillis(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
}
}  // namespace

// Takes its input from the list and touches no session member, so background jobs can call it off
// this object's thread. An empty list is valid and gives the facts of an empty source.
SourceFacts sourceFacts(const std::vector<ScannedFile>& files) {
    SourceFacts facts;
    facts.tree = std::make_shared<const std::vector<BrowserNode>>(buildItemTree(files));
    // Counted from the finished tree, so the tree has to be built first.
    facts.categories = categoryCounters(*facts.tree);
    facts.fileSummary = summarizeFiles(files);
    facts.sysexSummary = summarizeSysexExport(files);
    // Each test walks the whole list by itself, so a file that passes two tests is counted in both
    // numbers.
    const auto count = [&files](auto&& test) {
        return static_cast<int>(std::count_if(files.begin(), files.end(), test));
    };
    facts.voiceBankFiles = count(isVoiceBankRouteFile);
    facts.unsupported = count([](const ScannedFile& f) { return f.detection.unsupported; });
    facts.kxx = count(isKxxFile);
    facts.sequenceLike = count(isSequenceLike);
    return facts;
}

namespace {
std::string folderName(const std::string& folderPath) {
    fs::path path(folderPath);
    // For "/a/Disk1/" filename() is empty and the parent is "/a/Disk1", which yields "Disk1". The
    // root "/" is its own parent, so it still gives an empty name.
    if (path.filename().empty()) path = path.parent_path();  // a path ending in "/"
    return path.filename().string();
}
}  // namespace

// One file with two unreadable ones gives "Source ready: 1 file. 2 unreadable, skipped."; zero
// files takes the plural, and the second sentence is left out when nothing was unreadable.
std::string loadedPanelMessage(std::int64_t files, std::size_t unreadable) {
    std::string message = "Source ready: " + std::to_string(files) + (files == 1 ? " file." : " files.");
    if (unreadable > 0) message += " " + std::to_string(unreadable) + " unreadable, skipped.";
    return message;
}

// The facts of an empty list are made by the same function as those of a load, so the count and
// summary getters are valid before a source is chosen.
SourceSession::SourceSession(MainWindowParts& parts) : parts_(parts), facts_(sourceFacts({})) {}

// Replaces the descriptor, both lists and the facts in one go, because the facts are derived from
// the list and must not be seen beside another one. Called twice per worker load: with empty lists
// at the start and with the read lists at the end.
void SourceSession::setSource(std::optional<SourceDescriptor> source, std::vector<ScannedFile> files,
                              std::vector<SourceEntry> entries, SourceFacts facts) {
    source_ = std::move(source);
    // The old lists of a large source take long to free: they die on the worker.
    auto previous = std::make_shared<std::pair<decltype(files_), decltype(entries_)>>(
        std::exchange(files_, std::make_shared<const std::vector<ScannedFile>>(std::move(files))),
        std::exchange(entries_, std::make_shared<const std::vector<SourceEntry>>(std::move(entries))));
    parts_.browser->setTree(facts.tree, std::move(facts.categories));
    // Drops this object's share of the tree so that it does not keep the tree alive. What facts_
    // holds from here on is the summaries and counts; the tree and the categories have gone to the
    // browser.
    facts.tree.reset();
    facts_ = std::move(facts);
    // Emitted after all members are replaced, so a slot called directly sees the new list together
    // with its own facts.
    emit changed();
    parts_.browser->writeSnapshotIfChanged();
    // Empty lists cost nothing to free, so no worker job is spent on them; this is the usual case
    // when a load's result replaces the empty lists set by beginLoad.
    if (!previous->first->empty() || !previous->second->empty()) {
        // The job owns the last reference held here and releases it on the worker. Work that still
        // holds a list from sharedFiles() or sharedEntries() keeps that list alive until it lets
        // go.
        parts_.services->runner->run([previous = std::move(previous)]() mutable { previous.reset(); });
    }
}

// --- loading ----------------------------------------------------------------------

SourceSession::LoadTicket SourceSession::beginLoad(SourceDescriptor descriptor, const std::string& panelMessage,
                                                   bool isRefresh) {
    stopMockScan();
    // From here on, answers from earlier loads fail isCurrentLoad() and are dropped, even if their
    // worker jobs are still running.
    const int generation = ++generation_;
    // Copied now because the descriptor is moved away before the label is needed for the activity.
    const std::string label = descriptor.label;
    // Clears what belonged to the last source. A loader that needs image_ or fluxFolder_ must
    // therefore set it after beginLoad returns, and an argument must not refer to a member reset
    // here.
    image_.reset();
    containingImage_.reset();
    unreadable_.clear();
    imageFileSystemFiles_.reset();
    decodedDisk_.reset();
    diskMapFile_.clear();
    fluxFolder_.reset();
    parts_.package->resetForLoad();
    parts_.browser->resetForLoad();
    // The new descriptor is shown at once with empty lists, so hasSource() is true but
    // canUseSource() stays false until the files arrive.
    setSource(std::move(descriptor), {}, {}, sourceFacts({}));
    parts_.display->setPanelProgress({"scan", 0, 0, panelMessage});
    parts_.display->setLcdStatus("scanningFiles");
    const ActivityToken token = parts_.activity->startActivity(isRefresh ? "refreshingSource" : "readingSource",
                                                               std::nullopt, std::nullopt, shortenPath(label));
    return {generation, token};
}

void SourceSession::applyLoadedList(ReadList list) {
    // The id is taken before the list is moved away below. An empty list leaves it unset, and the
    // browser gets no selection.
    std::optional<std::string> first;
    if (!list.read.files.empty()) first = nodeIdForFile(list.read.files.front());
    // source_ was already set by beginLoad or by the contents load. It is passed by value, so
    // putting it back into source_ works on a copy.
    setSource(source_, std::move(list.read.files), std::move(list.read.entries), std::move(list.facts));
    parts_.browser->setSelection(std::move(first), {});
    OutputFolder& output = *parts_.output;
    parts_.display->setLcdStatus(lcdStatusAfterLoad(files(), output.hasFolder()));
    if (!output.hasFolder()) output.setPromptOpen(true);
}

void SourceSession::logUnreadable(const std::vector<UnreadableFile>& unreadable) {
    for (const auto& file : unreadable)
        parts_.log->append("Unreadable file skipped: " + file.path + " (" + file.reason + ")");
}

// beginLoad has already emptied the lists, so after a failure the new descriptor stands without
// files and the previous source does not come back.
void SourceSession::failLoad(LoadTicket ticket, const std::string& error) {
    parts_.log->append("Source could not be read: " + error);
    parts_.display->setPanelProgress({"failed", 0, 0, "Source could not be read."});
    parts_.display->setLcdStatus("insertDisk");
    parts_.activity->failActivity(ticket.token, error);
}

// Listing a folder of thousands of files takes long enough to hold the
// window, so the walk runs on the worker; the window is busy meanwhile, so
// nothing else starts before the load does.
void SourceSession::loadFolder(const std::string& folderPath) {
    // The walk takes a generation of its own, so a load started or abandoned meanwhile makes its
    // listing stale. A successful walk then takes another in beginLoad: 5 for the walk, 6 for the
    // read.
    const int generation = ++generation_;
    const ActivityToken token =
        parts_.activity->startActivity("readingSource", std::nullopt, std::nullopt, shortenPath(folderPath));
    // Read before the status is overwritten, so that a folder with nothing to load can put it
    // back.
    const std::string lcdBefore = parts_.display->lcdStatus();
    parts_.display->setLcdStatus("scanningFiles");
    // A folder with nothing to load leaves the loaded source as it was, and
    // says why on the LCD and in the log.
    auto nothingLoaded = [this, token, lcdBefore, folderPath](const std::string& completion, const std::string& line) {
        parts_.log->append(line);
        parts_.display->setLcdStatus(lcdBefore);
        // The LCD's detail line is short: the folder's own name fits, its path would not.
        parts_.activity->completeActivity(token, completion, {.detail = folderName(folderPath)});
    };
    inBackground<FolderListing>(
        [folderPath] {
            FolderListing listing;
            listing.files = gatherFolderFiles(folderPath, listing.problems);
            return listing;
        },
        [this, generation, folderPath, nothingLoaded](std::shared_ptr<FolderListing> listing,
                                                      const std::string& error) {
            if (!isCurrentLoad(generation)) return;
            // An error here is an exception from the walk itself. Files that could not be listed
            // come back in listing->problems instead and do not stop the others.
            if (!error.empty()) {
                nothingLoaded("folderUnreadable", "Source folder could not be read: " + error);
                return;
            }
            if (listing->files.empty()) {
                logUnreadable(listing->problems);
                // An empty listing has two meanings: without problems the folder holds nothing to
                // load, with problems it had files but none could be listed. The second is
                // reported as unreadable, after its files are logged.
                if (listing->problems.empty()) {
                    nothingLoaded("folderEmpty", "Source folder has no files to load: " + folderPath);
                } else {
                    nothingLoaded("folderUnreadable", "Source folder has no readable files: " + folderPath);
                }
                return;
            }
            // Files the walk could not even list are reported with the load's other unreadable files.
            loadFolderSource(std::move(listing->files), false, std::move(listing->problems));
        });
}

void SourceSession::loadFolderSource(std::vector<HandedOverFile> list, bool isRefresh,
                                     std::vector<UnreadableFile> listingProblems) {
    // The code below takes the first file to find the folder, so the list must not be empty.
    // Returning here leaves the loaded source as it was.
    if (list.empty()) return;
    SourceDescriptor descriptor = describeFolderSource(list);
    // Handed to the worker, not copied: a large folder lists thousands of paths.
    auto files = std::make_shared<const std::vector<HandedOverFile>>(std::move(list));
    const LoadTicket ticket =
        beginLoad(descriptor, isRefresh ? "Refreshing source folder." : "Loading source folder.", isRefresh);
    parts_.log->append(sourceSelectedMessage(parts_.preferences->language(), descriptor));
    // Read on this thread and captured by value, so the worker does not touch the preferences.
    const bool recursive = parts_.preferences->recursiveScan();
    // A folder of nothing but KryoFlux stream files is one disk read: once
    // loaded, it is decoded too, so its map shows and a back-up holds its sectors.
    const std::filesystem::path folder = files->front().file.parent_path();
    // Every file must sit directly in the first file's folder and have a stream file's name. One
    // text file, or one stream in a subfolder, makes the whole folder an ordinary source.
    const bool streams = std::all_of(files->begin(), files->end(), [&](const HandedOverFile& f) {
        return f.file.parent_path() == folder && kryoFluxTrackOfName(f.name).has_value();
    });
    // Set after beginLoad, which clears it; finishFolderLoad reads it to decide whether to decode.
    if (streams) fluxFolder_ = folder;
    readInBackground(
        ticket,
        [files, recursive, listingProblems] {
            ReadSourceResult result = readSourceFiles(*files, ReadOptions{.recursive = recursive});
            // Problems from the walk go in front of those from the read, so the log shows them in
            // the order they arose.
            result.unreadable.insert(result.unreadable.begin(), listingProblems.begin(), listingProblems.end());
            return result;
        },
        &SourceSession::finishFolderLoad);
}

// Reads and derives the facts in one worker job, then calls the given finish method on this
// object's thread. The generation is not checked here: each finisher has to do that first, and
// then test the error, because after a failure the result is an empty list.
void SourceSession::readInBackground(LoadTicket ticket, std::function<ReadSourceResult()> read, LoadFinisher finish) {
    inBackground<ReadList>(
        [read = std::move(read)] {
            ReadList list{read(), {}};
            list.facts = sourceFacts(list.read.files);
            return list;
        },
        [this, ticket, finish](auto result, const std::string& error) {
            (this->*finish)(ticket, std::move(result), error);
        });
}
void SourceSession::finishFolderLoad(LoadTicket ticket, std::shared_ptr<ReadList> result, const std::string& error) {
    if (!isCurrentLoad(ticket.generation)) return;
    if (!error.empty()) {
        failLoad(ticket, error);
        return;
    }
    // The folder's selection line was logged when the read began.
    finishLoadedList(ticket, std::move(*result), {.selection = false, .summary = true});
    // Starts after the list is in place. The generation matched above, so fluxFolder_ belongs to
    // this load.
    if (fluxFolder_) decodeFluxFolder(ticket.generation, *fluxFolder_);
}

void SourceSession::decodeFluxFolder(int generation, std::filesystem::path folder) {
    parts_.services->runner->run([this, generation, folder] {
        std::shared_ptr<const DecodedDiskOutput> decoded;
        // This job does not go through inBackground, so it catches exceptions itself and queues
        // its own answer. A failure leaves decoded null, and the folder simply stays loaded
        // without a map.
        try {
            // The stream files are the source: a back-up copies them as they are.
            decoded = decodedDiskOutput(readFluxContentsSource({folder}), true);
        } catch (const std::exception&) {
            // The folder was read a moment ago; if it is gone now, nothing is decoded.
        }
        // Queued to the thread this object lives in, because the members and the log are used
        // there and not on the worker.
        QMetaObject::invokeMethod(
            this,
            [this, generation, decoded] {
                if (!isCurrentLoad(generation) || !decoded) return;
                setDecodedDisk(decoded, generation);
                // setDecodedDisk does not emit, so its callers see to that once everything is set.
                emit changed();
            },
            Qt::QueuedConnection);
    });
}

void SourceSession::finishLoadedList(LoadTicket ticket, ReadList list, LoadLogLines lines) {
    // Copied before the list is moved into applyLoadedList; it is needed afterwards for the
    // member, the log and the panel's count.
    const auto unreadable = list.read.unreadable;
    applyLoadedList(std::move(list));
    unreadable_ = unreadable;
    const std::string& language = parts_.preferences->language();
    SessionLog& log = *parts_.log;
    // Relies on source_ being set, which beginLoad did for this ticket.
    if (lines.selection) log.append(sourceSelectedMessage(language, *source_));
    log.append(filesDiscoveredMessage(language, files().size()));
    log.appendAll(fileClassificationMessages(language, files()));
    if (lines.summary) log.appendAll(scanSummaryMessages(language, files()));
    // Damaged files stay in the source and are merely logged, unlike unreadable ones, which are
    // not in the list.
    for (const auto& file : files()) {
        if (file.damage) log.append(file.path + ": " + *file.damage);
    }
    logUnreadable(unreadable);
    const auto n = static_cast<std::int64_t>(files().size());
    // The read has ended: the panel leaves its scan phase, so READ and SCAN go back.
    parts_.display->setPanelProgress({"complete", n, n, loadedPanelMessage(n, unreadable.size())});
    parts_.activity->completeActivity(ticket.token, "sourceReady", {.current = n, .total = n});
}

void SourceSession::loadImage(const std::string& imagePath) {
    // Made absolute because the path is kept in image_ for a later refresh and must not depend on
    // the working directory then.
    const fs::path path = fs::absolute(fs::path(imagePath));
    std::error_code ec;
    HandedOverFile image;
    image.name = path.filename().string();
    image.file = path;
    const auto size = fs::file_size(path, ec);
    // Returns before beginLoad, so an image that cannot be opened leaves the loaded source
    // untouched.
    if (ec) {
        parts_.log->append("Disk image could not be read: " + ec.message());
        return;
    }
    image.size = static_cast<std::int64_t>(size);
    const auto modified = fs::last_write_time(path, ec);
    // The time is optional: if it cannot be read, modifiedMs keeps its default and the load goes
    // on.
    if (!ec) image.modifiedMs = toMillis(modified);
    loadImageSource(image, false);
}

// By value: a refresh hands over the held image, which the load resets first.
void SourceSession::loadImageSource(std::optional<HandedOverFile> image, bool isRefresh) {
    if (!image) return;
    const LoadTicket ticket =
        beginLoad(describeImageSource(*image), isRefresh ? "Refreshing disk image." : "Loading disk image.", isRefresh);
    // Has to follow beginLoad, which resets it. It is what refresh() and openImageContents() work
    // from later.
    image_ = image;
    const HandedOverFile handed = *image;
    // Recursion is switched on whatever the preference says, unlike in a folder load.
    readInBackground(
        ticket, [handed] { return readSourceFiles({handed}, ReadOptions{.recursive = true}); },
        &SourceSession::finishImageLoad);
}

void SourceSession::finishImageLoad(LoadTicket ticket, std::shared_ptr<ReadList> result, const std::string& error) {
    if (!isCurrentLoad(ticket.generation)) return;
    if (!error.empty()) {
        failLoad(ticket, error);
        return;
    }
    // An image's selection line is logged now, with its result, while a folder's was logged when
    // its read began.
    finishLoadedList(ticket, std::move(*result), {.selection = true, .summary = false});
    if (image_) lookForFileSystem(ticket.generation, *image_);
}

// The image stays the source; whether it holds a file system is only
// offered, read once more on the worker so the load itself is not held up.
void SourceSession::lookForFileSystem(int generation, HandedOverFile image) {
    parts_.services->runner->run([this, generation, image] {
        // Unset means no file system was found, while 0 means one was found that holds no files.
        // The two are treated differently below.
        std::optional<std::size_t> files;
        std::shared_ptr<const DecodedDiskOutput> decoded;
        try {
            if (isFluxImageSource(image.file)) {
                // The image itself is the source and is backed up as it is.
                const ImageContentsResult contents = readFluxContentsSource({image.file});
                // A flux image can give both results: a decoded disk and, if a volume was found on
                // it, a file count.
                if (contents.volume) files = contents.volume->files.size();
                decoded = decodedDiskOutput(contents, true);
            } else {
                const FatReadResult read = readImageFileSystem(image.file);
                if (read.volume) files = read.volume->files.size();
            }
        } catch (const std::exception&) {
            // The image was read a moment ago; if it is gone now, nothing is offered.
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, files, decoded] {
                if (!isCurrentLoad(generation) || !source_ || source_->kind != "image") return;
                if (decoded) setDecodedDisk(decoded, generation);
                // Without a file system there is nothing to offer, but a decoded disk still has to
                // be announced. With neither, no signal is sent; with a count, one signal below
                // covers both.
                if (!files) {
                    if (decoded) emit changed();
                    return;
                }
                // This is what makes canOpenImageContents() true, also for a count of 0.
                imageFileSystemFiles_ = files;
                parts_.log->append(lookupText(parts_.preferences->language(), "log.imageHoldsFileSystem",
                                              {{"count", static_cast<std::int64_t>(*files)}}));
                emit changed();
            },
            Qt::QueuedConnection);
    });
}

// The disk must not be null, as its summary is read straight away. The caller emits changed()
// afterwards, or goes on to a step that does.
void SourceSession::setDecodedDisk(std::shared_ptr<const DecodedDiskOutput> disk, int generation) {
    decodedDisk_ = std::move(disk);
    // Cleared first, so that a disk without a map, or a failed write, leaves no path to an older
    // picture.
    diskMapFile_.clear();
    parts_.log->append(
        lookupText(parts_.preferences->language(), "log.fluxDecoded", {{"summary", decodedDisk_->summary}}));
    if (decodedDisk_->diskMapSvg.empty() || !diskMapFolder_.isValid()) return;
    // A new name per load: the view's picture cache keys by file name.
    const std::string path = diskMapFolder_.filePath(QStringLiteral("disk_map_%1.svg").arg(generation)).toStdString();
    // The stream is closed when this method returns, before changed() is emitted, so a view that
    // opens the path finds the whole picture. Binary mode keeps the text byte for byte.
    std::ofstream out(path, std::ios::binary);
    out << decodedDisk_->diskMapSvg;
    if (out) diskMapFile_ = path;
}

void SourceSession::openImageContents() {
    // The file system count comes from a second worker job after the load, so this still refuses
    // until lookForFileSystem has answered.
    if (!image_ || !canOpenImageContents() || !source_ || source_->kind != "image") {
        parts_.log->append("Load a disk image that holds an MS-DOS file system first.");
        return;
    }
    // Passed by value, since beginLoad resets image_ on the way.
    loadImageContentsSource(*image_, false);
}

void SourceSession::loadImageContentsSource(HandedOverFile image, bool isRefresh) {
    SourceDescriptor descriptor = describeImageSource(image);
    descriptor.kind = kSourceKindImageContents;
    const LoadTicket ticket =
        beginLoad(descriptor, isRefresh ? "Refreshing image contents." : "Opening image contents.", isRefresh);
    // Kept again after the reset, because a refresh of the contents reads this same image file.
    image_ = image;
    const bool recursive = parts_.preferences->recursiveScan();
    inBackground<ContentsRead>(
        [image, recursive] {
            ContentsRead read{readImageContentsSource(image.file, ReadOptions{.recursive = recursive}), {}};
            // Derived here on the worker, as readInBackground does for its lists; this load calls
            // inBackground itself because it also needs the volume and image from its result.
            read.facts = sourceFacts(read.contents.source.files);
            return read;
        },
        [this, ticket, image](auto read, const std::string& error) {
            finishImageContentsLoad(ticket, image, std::move(read), error);
        });
}

void SourceSession::finishImageContentsLoad(LoadTicket ticket, HandedOverFile image, std::shared_ptr<ContentsRead> read,
                                            const std::string& error) {
    if (!isCurrentLoad(ticket.generation)) return;
    if (!error.empty()) {
        failLoad(ticket, error);
        return;
    }
    // Points into read, which the shared pointer keeps alive until this method returns.
    ImageContentsResult* contents = &read->contents;
    if (!contents->volume) {
        // The image changed since it was loaded: it is read whole again, as before.
        parts_.log->append(contents->noFileSystemReason + " The image is read as one file.");
        // Ends this ticket's activity before the fallback starts one of its own. The fallback
        // finishes in finishImageLoad and does not lead back here.
        parts_.activity->failActivity(ticket.token, contents->noFileSystemReason);
        loadImageSource(image, false);
        return;
    }
    // The read's descriptor replaces the one shown during loading. It must be in place before
    // finishLoadedList, which passes source_ on and logs it.
    source_ = contents->source.descriptor;
    // Comes before contents->image is moved out below, and before finishLoadedList, whose
    // changed() then announces the decoded disk too.
    if (contents->flux) setDecodedDisk(decodedDiskOutput(*contents, contents->image.has_value()), ticket.generation);
    containingImage_ = std::move(contents->image);
    finishLoadedList(ticket, ReadList{std::move(contents->source), std::move(read->facts)},
                     {.selection = true, .summary = true});
}

// Runs from start to end on the calling thread, with no worker and no generation check, but it
// still goes through beginLoad so that answers from an earlier load are dropped.
void SourceSession::loadMockSource(bool isRefresh) {
    std::vector<ScannedFile> list = makeMockFiles();
    const LoadTicket ticket =
        beginLoad(describeMockSource(), isRefresh ? "Refreshing mock source." : "Loading mock disk.", isRefresh);
    ReadList mock;
    // The entries are made from the list, so this has to come before the list is moved.
    mock.read.entries = makeMockEntries(list);
    mock.read.files = std::move(list);
    mock.facts = sourceFacts(mock.read.files);  // seven files: no need for the worker
    applyLoadedList(std::move(mock));
    parts_.display->setPanelProgress(
        {"idle", 0, kMockScanSteps, "Mock disk ready. Click SCAN DISK to test the meter."});
    const std::string& language = parts_.preferences->language();
    SessionLog& log = *parts_.log;
    log.append(sourceSelectedMessage(language, *source_));
    log.append(filesDiscoveredMessage(language, files().size()));
    log.appendAll(fileClassificationMessages(language, files()));
    const auto n = static_cast<std::int64_t>(files().size());
    parts_.activity->completeActivity(ticket.token, "sourceReady", {.current = n, .total = n});
}

namespace {

// The image as it is now: a refresh reads it again because it may have changed.
HandedOverFile restated(HandedOverFile image) {
    std::error_code ec;
    const auto size = fs::file_size(image.file, ec);
    if (!ec) image.size = static_cast<std::int64_t>(size);
    const auto modified = fs::last_write_time(image.file, ec);
    if (!ec) image.modifiedMs = toMillis(modified);
    return image;
}

}  // namespace

void SourceSession::refresh() {
    // Leaves the source and its lists alone; a refused refresh shows on the LCD, in the log and as
    // a short activity.
    const auto refuse = [this](std::string_view message) {
        parts_.log->append(message);
        parts_.display->setLcdStatus("insertDisk");
        parts_.activity->flashCompletion("selectSourceFirst");
    };
    if (!source_) {
        refuse("Please select source first.");
    } else if (source_->kind == "mock") {
        loadMockSource(true);
    } else if (source_->kind == kSourceKindImageContents && image_) {
        // restated() works on a copy, made before the load resets image_. Without an image this
        // branch is passed over and the next one refuses.
        loadImageContentsSource(restated(*image_), true);
    } else if (source_->kind == "image" || source_->kind == kSourceKindImageContents) {
        if (!image_) {
            refuse(
                "Current image source cannot be refreshed because its file handle is unavailable. Select the image "
                "again.");
        } else {
            loadImageSource(restated(*image_), true);
        }
    } else {
        // Only what the previous load kept is read again: the refresh never
        // brings back files that were filtered out.
        std::vector<HandedOverFile> handles;
        for (const auto& entry : entries()) {
            // An entry without a file path cannot be read again and is left out.
            if (!entry.file) continue;
            HandedOverFile handed;
            handed.relativePath = entry.scanned.path;
            handed.name = entry.scanned.name;
            // Size and time as the file is now: a refresh is for files that changed.
            std::error_code ec;
            const auto size = fs::file_size(*entry.file, ec);
            // A size that cannot be read falls back to the scanned one, a time to 0. A file that
            // has since disappeared is still handed over, so the read deals with it.
            handed.size = ec ? entry.scanned.size : static_cast<std::int64_t>(size);
            const auto modified = fs::last_write_time(*entry.file, ec);
            handed.modifiedMs = ec ? 0 : toMillis(modified);
            handed.file = *entry.file;
            handles.push_back(std::move(handed));
        }
        if (handles.empty()) {
            refuse(
                "Current folder source cannot be refreshed because its file handles are unavailable. Select the "
                "source folder again.");
        } else {
            loadFolderSource(std::move(handles), true);
        }
    }
}

// --- scan ---------------------------------------------------------------------------

void SourceSession::scan() {
    // A running mock scan would go on moving the same panel and activity, so it is stopped first.
    // The scan itself reads nothing from disk: it reports the loaded list and its facts, and ends
    // before it returns.
    stopMockScan();
    SessionLog& log = *parts_.log;
    PanelDisplay& display = *parts_.display;
    if (!canUseSource()) {
        log.append("No source selected. Use folder, image, or mock mode.");
        display.setLcdStatus("insertDisk");
        return;
    }
    const std::string& language = parts_.preferences->language();
    const auto n = static_cast<std::int64_t>(files().size());
    log.appendKey("log.scanStarted");
    log.appendKey("log.scanningFiles", {{"count", n}});
    const ActivityToken token = parts_.activity->startActivity("scanningDisk", 0, n);
    display.setLcdStatus("scanningFiles");
    display.setPanelProgress({"scan", 0, n, parts_.preferences->text("log.scanningFiles", {{"count", n}})});
    log.appendAll(fileClassificationMessages(language, files()));
    log.appendAll(scanSummaryMessages(language, files()));
    display.setPanelProgress({"complete", n, n, "Scan complete."});
    // An unsupported file takes precedence over the status a load would show.
    display.setLcdStatus(unsupportedCount() > 0 ? "unsupportedFormat"
                                                : lcdStatusAfterLoad(files(), parts_.output->hasFolder()));
    parts_.activity->completeActivity(token, "scanComplete", {.current = n, .total = n});
}

void SourceSession::abandonLoad(const std::string& reason) {
    // The worker is not interrupted; raising the generation makes its answer stale. There is no
    // ticket here, so the activity running now is the one that fails.
    ++generation_;
    stopMockScan();
    parts_.display->setPanelProgress({"failed", 0, 0, reason});
    parts_.activity->failActivity(parts_.activity->activity().token, reason);
}

void SourceSession::stopMockScan() {
    // 0 stands for no running timer, so calling this again does nothing.
    if (mockTimer_ == 0) return;
    parts_.services->scheduler->cancel(mockTimer_);
    mockTimer_ = 0;
}

void SourceSession::runMockScan() {
    // Without this a second start would leave two timers raising the same step counter.
    stopMockScan();
    mockStep_ = 0;
    mockToken_ = parts_.activity->startActivity("scanningDisk", 0, kMockScanSteps);
    parts_.log->append("Mock scan started. Progress meter test sequence is safe and uses synthetic data only.");
    parts_.display->setLcdStatus("scanningFiles");
    parts_.display->setPanelProgress({"scan", 0, kMockScanSteps, "Scanning mock disk..."});
    // 48 steps of 125 ms make the meter run for about 6 seconds.
    mockTimer_ = parts_.services->scheduler->repeat(kMockScanInterval, [this] { mockScanTick(); });
}

void SourceSession::mockScanTick() {
    ++mockStep_;
    const std::string message = mockScanMessage(mockStep_, kMockScanSteps);
    parts_.display->setPanelProgress(
        {mockStep_ >= kMockScanSteps ? "complete" : "scan", mockStep_, kMockScanSteps, message});
    parts_.activity->updateActivity(mockToken_, {.current = mockStep_, .total = kMockScanSteps, .detail = message});
    // Steps 1 to 47 end here. Step 48 has already set the panel to "complete"; it goes on to
    // cancel the timer, so no step 49 follows, and then closes the activity.
    if (mockStep_ < kMockScanSteps) return;
    stopMockScan();
    parts_.display->setLcdStatus(parts_.output->hasFolder() ? "sourceSelected" : "chooseSaveLocation");
    parts_.activity->completeActivity(mockToken_, "scanComplete", {.current = kMockScanSteps, .total = kMockScanSteps});
    parts_.log->append("Mock scan complete: " + std::to_string(files().size()) +
                       " synthetic files classified. Progress meter reached 100%.");
}

}  // namespace halvorn

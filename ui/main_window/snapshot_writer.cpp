#include "ui/main_window/snapshot_writer.h"

#include <algorithm>
#include <utility>

#include "core/common/iso_time.h"
#include "ui/main_window/controller_services.h"
#include "ui/main_window/scheduler.h"
#include "ui/settings/remembered_settings.h"
#include "ui/text/text_store.h"

namespace halvorn {
namespace {

// What tells one file list from another without turning it into text.
bool sameFiles(const std::vector<ScannedFile>& files, const std::vector<ScannedFile>& written) {
    return std::equal(files.begin(), files.end(), written.begin(), written.end(),
                      [](const ScannedFile& a, const ScannedFile& b) {
                          return a.id == b.id && a.path == b.path && a.size == b.size && a.sha256 == b.sha256 &&
                                 a.modified == b.modified;
                      });
}

}  // namespace

SnapshotWriter::SnapshotWriter(TextStore& store, const Clock& clock, WorkRunner* runner)
    : store_(store), clock_(clock), runner_(runner) {}

SnapshotWriter::~SnapshotWriter() {
    // A write still running posts its answer here; let it finish first.
    if (runner_) runner_->waitForDone();
}

void SnapshotWriter::update(ContainerBrowserSnapshot snapshot, const std::vector<ScannedFile>& files, bool force) {
    update(std::move(snapshot), std::make_shared<const std::vector<ScannedFile>>(files), force);
}

void SnapshotWriter::update(ContainerBrowserSnapshot snapshot, std::shared_ptr<const std::vector<ScannedFile>> files,
                            bool force) {
    if (!files) files = std::make_shared<const std::vector<ScannedFile>>();
    snapshot.files.clear();
    snapshot.savedAt.clear();
    // The time of writing is left out of the comparison: only the fields count.
    std::string head = dumpJsonCompact(toJson(snapshot));
    const bool filesChanged = files != files_ && !sameFiles(*files, *files_);
    if (!force && !filesChanged && head == lastHead_) return;
    std::vector<std::shared_ptr<const void>> retired;
    if (filesChanged) {
        // The previous list of a large source takes long to free: it goes with the write.
        retired.push_back(std::exchange(files_, std::move(files)));
        filesText_ = nullptr;
    }
    lastHead_ = std::move(head);
    snapshot.savedAt = isoUtcFromMillis(clock_.nowMs());
    Job job{std::move(snapshot), files_, filesText_, std::move(retired)};
    if (writing_) {
        // The job it replaces never runs: what it carried rides on.
        if (pending_) {
            for (auto& garbage : pending_->retired) job.retired.push_back(std::move(garbage));
        }
        pending_ = std::move(job);
        return;
    }
    start(std::move(job));
}

void SnapshotWriter::start(Job job) {
    writing_ = true;
    TextStore::QuietWriter write = store_.quietWriter(kBrowserSnapshotKey);
    auto work = [job = std::move(job), write = std::move(write)]() mutable {
        // The files are turned into text once per file list: for a large source
        // that text is megabytes, and the selection changes far more often.
        if (!job.filesText) job.filesText = std::make_shared<const std::string>(snapshotFilesText(*job.files));
        job.retired.clear();
        const bool stored = write(snapshotText(job.head, *job.filesText));
        return std::make_pair(std::move(job), stored);
    };
    if (!runner_) {
        auto [done, stored] = work();
        finished(done, stored);
        return;
    }
    runner_->run([this, work = std::move(work)]() mutable {
        auto [done, stored] = work();
        QMetaObject::invokeMethod(
            this, [this, done = std::move(done), stored] { finished(done, stored); }, Qt::QueuedConnection);
    });
}

void SnapshotWriter::finished(const Job& job, bool stored) {
    if (job.files == files_ && !filesText_) filesText_ = job.filesText;
    writing_ = false;
    // A refused text (a full store) keeps the previous snapshot; nobody is told.
    if (stored) {
        store_.announce(kBrowserSnapshotKey);
        emit written();
    }
    if (pending_) {
        Job next = std::move(*pending_);
        pending_.reset();
        if (next.files == files_ && !next.filesText) next.filesText = filesText_;
        start(std::move(next));
    }
}

}  // namespace halvorn

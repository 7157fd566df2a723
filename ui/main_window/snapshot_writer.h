#pragma once
// Keeps the container browser snapshot in the settings store up to date. For
// a large source the snapshot is tens of megabytes: turning the files into
// text and storing them takes seconds, so with a runner that work happens on
// it and the interface thread only compares the small fields. One write runs
// at a time; changes made meanwhile are folded into one later write, so the
// store always ends with the latest state, and the other windows hear of each
// write once it is stored.

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/intake/records.h"
#include "ui/settings/browser_snapshot.h"

namespace halvorn {

class Clock;
class TextStore;
class WorkRunner;

class SnapshotWriter : public QObject {
    Q_OBJECT

public:
    // Null `runner`: written on the calling thread.
    SnapshotWriter(TextStore& store, const Clock& clock, WorkRunner* runner);
    ~SnapshotWriter() override;

    // Writes `snapshot` (its own files ignored) with `files` when a field or the
    // file list changed since the last write, or always when `force`.
    // The list is shared, not copied: a large source's list takes long to copy.
    void update(ContainerBrowserSnapshot snapshot, std::shared_ptr<const std::vector<ScannedFile>> files,
                bool force = false);
    void update(ContainerBrowserSnapshot snapshot, const std::vector<ScannedFile>& files, bool force = false);
    [[nodiscard]] bool writing() const { return writing_; }

signals:
    // A snapshot was stored and announced.
    void written();

private:
    struct Job {
        ContainerBrowserSnapshot head;
        std::shared_ptr<const std::vector<ScannedFile>> files;
        std::shared_ptr<const std::string> filesText;      // null: still to be made
        std::vector<std::shared_ptr<const void>> retired;  // freed by the write, away from this thread
    };
    void start(Job job);
    void finished(const Job& job, bool stored);

    TextStore& store_;
    const Clock& clock_;
    WorkRunner* runner_;
    std::string lastHead_;
    std::shared_ptr<const std::vector<ScannedFile>> files_ = std::make_shared<const std::vector<ScannedFile>>();
    std::shared_ptr<const std::string> filesText_ = std::make_shared<const std::string>("[]");
    bool writing_ = false;
    std::optional<Job> pending_;
};

}  // namespace halvorn

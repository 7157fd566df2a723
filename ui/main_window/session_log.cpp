/*
 * Turns messages into lines stamped with local time and hands them to the list model, which holds
 * the only copy of the log. Saving and copying both join those lines into one text first and log
 * their own outcome afterwards, so that outcome is missing from the text just written or copied.
 * Texts come from the preferences, in the window's language.
 */
#include "ui/main_window/session_log.h"

#include <ctime>

#include "host/file_services.h"
#include "ui/main_window/activity_tracker.h"
#include "ui/main_window/dialog_start.h"
#include "ui/main_window/window_preferences.h"
#include "ui/text/source_load_log.h"

namespace halvorn {

SessionLog::SessionLog(MainWindowParts& parts) : parts_(parts) {
    model_.reset(openingLogLines(parts_.preferences->language()));
}

SessionLog::~SessionLog() {
    // The pending callbacks capture this object, so none may fire after it is gone.
    for (TimerId id : copiedTimers_) parts_.services->scheduler->cancel(id);
}

std::string SessionLog::stamp() const {
    // Whole seconds only: 61999 ms becomes 61.
    const std::time_t seconds = static_cast<std::time_t>(parts_.services->clock->nowMs() / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The stamp takes 10 characters and a terminating null, so 16 bytes are enough.
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "[%H:%M:%S]", &local);
    return buffer;
}

void SessionLog::append(std::string_view message) {
    model_.append(stamp() + " " + std::string(message));
}

void SessionLog::appendKey(std::string_view key, const TextValues& values) {
    append(parts_.preferences->text(key, values));
}

void SessionLog::appendAll(const std::vector<std::string>& messages) {
    // One stamp for the whole batch, which reaches the model in a single append.
    const std::string time = stamp();
    std::vector<std::string> lines;
    lines.reserve(messages.size());
    for (const auto& message : messages) lines.push_back(time + " " + message);
    model_.append(std::move(lines));
}

void SessionLog::clear() {
    model_.reset({stamp() + " " + parts_.preferences->text("log.logCleared")});
}

std::string SessionLog::joined() const {
    std::string text;
    for (std::size_t i = 0; i < lines().size(); ++i) {
        // Separators go between lines only: two lines give "a\nb", with no newline at the end.
        if (i > 0) text += '\n';
        text += lines()[i];
    }
    return text;
}

void SessionLog::save() {
    // Taken before the dialog opens; lines logged while it is up are not saved.
    const std::string text = joined();
    ActivityTracker& activity = *parts_.activity;
    const ActivityToken token = activity.startActivity("writingLog", 0, 1);
    try {
        startDialogIn(*parts_.services, DialogKind::Log);
        const auto path = host::chooseSaveFile(*parts_.services->dialogs,
                                               parts_.preferences->text("log.saveDialogTitle"), "session_log.txt");
        if (path) rememberDialog(*parts_.services, DialogKind::Log, *path);
        if (!path) {
            // A cancelled dialog still has to end the activity started above, or it would stay
            // busy.
            activity.completeActivity(token, "done");
            appendKey("log.saveCancelled");
            return;
        }
        host::writeTextFile(*path, text);
        activity.completeActivity(token, "done", {.current = 1, .total = 1});
        appendKey("log.saved", {{"path", *path}});
    } catch (const std::exception& error) {
        activity.failActivity(token, error.what());
        appendKey("log.saveFailed", {{"reason", std::string(error.what())}});
    }
}

void SessionLog::copy() {
    parts_.services->clipboard->setText(joined());
    if (!copied_) {
        copied_ = true;
        emit copiedChanged();
    }
    // Each copy has its own timer; the label comes back when the first one ends.
    copiedTimers_.push_back(parts_.services->scheduler->once(kLogCopiedDuration, [this] {
        // All copies wait equally long, so the oldest id, at the front, is the one ending.
        if (!copiedTimers_.empty()) copiedTimers_.erase(copiedTimers_.begin());
        if (copied_) {
            copied_ = false;
            emit copiedChanged();
        }
    }));
    appendKey("log.logCopied");
}

}  // namespace halvorn

#pragma once
// The session log: its stamped lines (the list the LOG page shows and every
// package keeps), and copying, saving and clearing them.

#include <QObject>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "ui/main_window/list_models.h"
#include "ui/main_window/main_window_parts.h"
#include "ui/text/text_table.h"

namespace halvorn {

inline constexpr std::chrono::milliseconds kLogCopiedDuration{1200};

class SessionLog : public QObject {
    Q_OBJECT

public:
    // Starts with the opening lines in the window's language.
    explicit SessionLog(MainWindowParts& parts);
    ~SessionLog() override;

    [[nodiscard]] SessionLogModel* model() { return &model_; }
    [[nodiscard]] const std::vector<std::string>& lines() const { return model_.lines(); }
    // True for a while after a copy, so the Copy key can say so.
    [[nodiscard]] bool copied() const { return copied_; }

    // Appends `message` after the local time stamp.
    void append(std::string_view message);
    void appendKey(std::string_view key, const TextValues& values = {});
    void appendAll(const std::vector<std::string>& messages);

    void clear();
    // Asks where to save, then writes the lines as one text file.
    void save();
    void copy();

signals:
    void copiedChanged();

private:
    [[nodiscard]] std::string stamp() const;
    [[nodiscard]] std::string joined() const;

    MainWindowParts& parts_;
    SessionLogModel model_;
    bool copied_ = false;
    std::vector<TimerId> copiedTimers_;
};

}  // namespace halvorn

#pragma once
// The per-user store of texts shared by every window of a run. Each window
// works through its own view; a write through one view is announced, with its
// key, to every other open view but not to the writer.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ui/text/text_store.h"

namespace halvorn {

// Where the texts live (a settings file, or memory in tests).
class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    [[nodiscard]] virtual std::optional<std::string> read(std::string_view key) const = 0;
    // False when the text could not be stored; the previous text then stays.
    virtual bool write(std::string_view key, std::string_view value) = 0;
};

// Safe to use from several threads.
class MemorySettingsBackend final : public SettingsBackend {
public:
    [[nodiscard]] std::optional<std::string> read(std::string_view key) const override;
    bool write(std::string_view key, std::string_view value) override;
    // Keys whose writes fail, as a full store would refuse them.
    void failWritesOf(std::string key) {
        const std::lock_guard lock(mutex_);
        failing_[std::move(key)] = true;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> texts_;
    std::map<std::string, bool, std::less<>> failing_;
};

// Called with the key another window changed.
using SettingsChangeListener = std::function<void(const std::string& key)>;

class SettingsView;

class SharedSettings {
public:
    explicit SharedSettings(std::unique_ptr<SettingsBackend> backend);
    ~SharedSettings();
    SharedSettings(const SharedSettings&) = delete;
    SharedSettings& operator=(const SharedSettings&) = delete;

    // One view per window. Views may outlive this object; they keep the store alive.
    [[nodiscard]] std::unique_ptr<SettingsView> openView(SettingsChangeListener onOtherWindowChange = {});

private:
    friend class SettingsView;
    struct State;
    std::shared_ptr<State> state_;
};

class SettingsView final : public TextStore {
public:
    ~SettingsView() override;
    SettingsView(const SettingsView&) = delete;
    SettingsView& operator=(const SettingsView&) = delete;

    [[nodiscard]] std::optional<std::string> readText(std::string_view key) const override;
    // A write the store refuses is dropped silently and announced to nobody.
    void writeText(std::string_view key, std::string_view value) override;
    // The same write, telling whether the store kept it.
    bool tryWriteText(std::string_view key, std::string_view value);
    // Safe from a worker thread for the keys its backend allows there (the
    // container browser snapshot), and after this view is gone; `announce`
    // then runs on the window's thread.
    [[nodiscard]] QuietWriter quietWriter(std::string_view key) override;
    [[nodiscard]] WorkerReader workerReader(std::string_view key) const override;
    void announce(std::string_view key) override;

    void setChangeListener(SettingsChangeListener listener);

private:
    friend class SharedSettings;
    SettingsView(std::shared_ptr<SharedSettings::State> state, std::uint64_t id);

    std::shared_ptr<SharedSettings::State> state_;
    std::uint64_t id_;
};

}  // namespace halvorn

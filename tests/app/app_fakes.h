#pragma once
// The outside effects of a running application, replaced for the tests of its
// windows: work that waits for the test, no program started, no clipboard,
// no sound (each only counted), and a look-up of view items by objectName.

#include <QQuickItem>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "host/reveal.h"
#include "ui/main_window/controller_services.h"

namespace halvorn::test {

// Work waits until the test lets it run, so an activity stays busy.
class HeldRunner final : public WorkRunner {
public:
    std::deque<std::function<void()>> pending;
    void run(std::function<void()> work) override { pending.push_back(std::move(work)); }
    void waitForDone() override {
        while (!pending.empty()) {
            auto work = std::move(pending.front());
            pending.pop_front();
            work();
        }
    }
};

class NoProgramsLauncher final : public host::ProcessLauncher {
public:
    host::ProcessOutcome runAndWait(const host::RevealCommandSpec&) override {
        ++started;
        return {};
    }
    std::optional<std::string> startDetached(const host::RevealCommandSpec&) override {
        ++started;
        return std::nullopt;
    }
    int started = 0;
};

class SilentClipboard final : public Clipboard {
public:
    void setText(const std::string& text) override { last = text; }
    std::string last;
};

class CountingSound final : public ReadySound {
public:
    void play() override { ++played; }
    int played = 0;
};

inline QQuickItem* findItem(QQuickItem* parent, const QString& objectName) {
    for (QQuickItem* child : parent->childItems()) {
        if (child->objectName() == objectName) return child;
        if (QQuickItem* found = findItem(child, objectName)) return found;
    }
    return nullptr;
}

}  // namespace halvorn::test

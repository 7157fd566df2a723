#pragma once

// The persistent per-user store of texts, as the text table sees it. The
// application's settings store implements it; tests use MemoryTextStore.

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace halvorn {

class TextStore {
public:
    virtual ~TextStore() = default;

    // The text stored under `key`, or none when the key is absent (an empty text is
    // a stored value, not an absent one).
    [[nodiscard]] virtual std::optional<std::string> readText(std::string_view key) const = 0;
    virtual void writeText(std::string_view key, std::string_view value) = 0;
    // For a text too large to write on the interface thread: a function that
    // stores a text under `key` without telling the other windows, which a
    // worker may call even after this store is gone; `announce` then tells them,
    // on the store's own thread. A store that cannot be written from a worker
    // keeps this default, which writes through the store itself (so it belongs
    // on the store's thread, while the store lives). False: the text was refused.
    using QuietWriter = std::function<bool(std::string_view value)>;
    [[nodiscard]] virtual QuietWriter quietWriter(std::string_view key) {
        return [this, key = std::string(key)](std::string_view value) {
            writeText(key, value);
            return true;
        };
    }
    virtual void announce(std::string_view /*key*/) {}
    // The matching read of a large text, for a worker, under the same terms.
    using WorkerReader = std::function<std::optional<std::string>()>;
    [[nodiscard]] virtual WorkerReader workerReader(std::string_view key) const {
        return [this, key = std::string(key)] { return readText(key); };
    }
};

class MemoryTextStore : public TextStore {
public:
    MemoryTextStore() = default;
    MemoryTextStore(std::initializer_list<std::pair<const std::string, std::string>> texts) : texts_(texts) {}

    [[nodiscard]] std::optional<std::string> readText(std::string_view key) const override {
        auto it = texts_.find(key);
        if (it == texts_.end()) return std::nullopt;
        return it->second;
    }
    void writeText(std::string_view key, std::string_view value) override {
        texts_.insert_or_assign(std::string(key), std::string(value));
        ++writeCount_;
    }

    [[nodiscard]] const std::map<std::string, std::string, std::less<>>& texts() const { return texts_; }
    // Lets tests tell "not rewritten" from "rewritten with the same text".
    [[nodiscard]] int writeCount() const { return writeCount_; }

private:
    std::map<std::string, std::string, std::less<>> texts_;
    int writeCount_ = 0;
};

}  // namespace halvorn

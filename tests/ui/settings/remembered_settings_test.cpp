/*
 * Checks how the output folder and the interface scale are kept as texts under keys in a store.
 * Each test fills an in-memory store, calls the read or write function, and then looks at the
 * result, the stored texts and the number of writes. The write count matters because reading a
 * folder must leave the store alone, while reading an invalid scale repairs it in place.
 */
#include "ui/settings/remembered_settings.h"

#include <gtest/gtest.h>

namespace halvorn {
namespace {

using Texts = std::map<std::string, std::string, std::less<>>;

// Counts writes, so "not rewritten" can be told from "rewritten with the same text".
class CountingStore final : public TextStore {
public:
    explicit CountingStore(Texts texts = {}) : texts_(std::move(texts)) {}
    [[nodiscard]] std::optional<std::string> readText(std::string_view key) const override {
        // The map's transparent comparison lets a string_view be looked up without building a
        // string first.
        auto it = texts_.find(key);
        return it == texts_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void writeText(std::string_view key, std::string_view value) override {
        texts_.insert_or_assign(std::string(key), std::string(value));
        // Counts the call even if the text is the same as before.
        ++writeCount_;
    }
    [[nodiscard]] int writeCount() const { return writeCount_; }

private:
    Texts texts_;
    int writeCount_ = 0;
};

// The older key is consulted only when the newer one is absent. A newer text that is present but
// unusable, even an empty one, gives nothing instead of falling back.
TEST(ReadOutputFolder, NewerKeyThenOlderKeyThenNothing) {
    struct Case {
        const char* name;
        Texts stored;
        std::optional<RememberedOutputFolder> expected;
    };
    const std::string legacy = R"({"label":"/Volumes/Backup","savedAt":"x"})";
    // A label counts as blank if it holds nothing but white space, Unicode spaces included, yet an
    // accepted label keeps its outer spaces: " /Music " comes back unchanged. savedAt is optional,
    // and a missing or numeric one becomes an empty text.
    const Case cases[] = {
        {"nothing stored", {}, std::nullopt},
        {"older key only", {{"halvorn.lastBackupDestination", legacy}}, RememberedOutputFolder{"/Volumes/Backup", "x"}},
        {"newer key wins",
         {{"halvorn.outputFolder", R"({"label":"/new","savedAt":"y"})"}, {"halvorn.lastBackupDestination", legacy}},
         RememberedOutputFolder{"/new", "y"}},
        {"empty newer text hides the older key",
         {{"halvorn.outputFolder", ""}, {"halvorn.lastBackupDestination", legacy}},
         std::nullopt},
        {"not JSON", {{"halvorn.outputFolder", "{label:"}}, std::nullopt},
        {"not an object", {{"halvorn.outputFolder", R"(["/x"])"}}, std::nullopt},
        {"label not a text", {{"halvorn.outputFolder", R"({"label":5})"}}, std::nullopt},
        {"label missing", {{"halvorn.outputFolder", R"({"savedAt":"x"})"}}, std::nullopt},
        {"blank label", {{"halvorn.outputFolder", R"({"label":"   "})"}}, std::nullopt},
        {"no-break spaces only", {{"halvorn.outputFolder", "{\"label\":\"\xC2\xA0\\t\xE3\x80\x80\"}"}}, std::nullopt},
        {"label kept untrimmed, numeric savedAt",
         {{"halvorn.outputFolder", R"({"label":" /Music ","savedAt":17})"}},
         RememberedOutputFolder{" /Music ", ""}},
        {"savedAt missing",
         {{"halvorn.outputFolder", R"({"label":"/Музыка"})"}},
         RememberedOutputFolder{"/Музыка", ""}},
    };
    for (const Case& c : cases) {
        CountingStore store(c.stored);
        EXPECT_EQ(readOutputFolder(store), c.expected) << c.name;
        // Reading must not move the older key's value to the newer key or tidy up bad text.
        EXPECT_EQ(store.writeCount(), 0) << c.name;
    }
}

TEST(RememberOutputFolder, WritesTheNewerKeyAndLeavesTheOlderOne) {
    const std::string legacy = R"({"label":"/Volumes/Backup","savedAt":"x"})";
    CountingStore store(Texts{{"halvorn.lastBackupDestination", legacy}});

    // The time is in milliseconds since 1970 in UTC: 1740830400000 is 20148.5 days, which is noon
    // on 1 March 2025. The quotes in the path check the escaping in the stored JSON.
    const RememberedOutputFolder chosen = rememberOutputFolder(store, "/home/ann/Rescue \"disk\"", 1740830400000);
    EXPECT_EQ(chosen, (RememberedOutputFolder{"/home/ann/Rescue \"disk\"", "2025-03-01T12:00:00.000Z"}));
    EXPECT_EQ(store.readText("halvorn.outputFolder"),
              R"({"label":"/home/ann/Rescue \"disk\"","savedAt":"2025-03-01T12:00:00.000Z"})");
    EXPECT_EQ(store.readText("halvorn.lastBackupDestination"), legacy);
    // With both keys present, reading gives the new choice, so the older text can stay where it
    // is.
    EXPECT_EQ(readOutputFolder(store), chosen);
}

TEST(UiScaleSetting, ExactOptionsKeptEverythingElseRepairedToFit) {
    // Valid values are matched as text, not as numbers: "1.2" is kept, while "1.20" below is
    // replaced although it is equal in value.
    for (const char* good : {"fit", "1", "1.2", "1.5"}) {
        CountingStore store(Texts{{"halvorn.uiScale", good}});
        EXPECT_EQ(readUiScale(store), good);
        EXPECT_EQ(store.writeCount(), 0) << good;
    }
    for (const char* bad : {"2", "FIT", "1.20", "", " fit"}) {
        CountingStore store(Texts{{"halvorn.uiScale", bad}});
        EXPECT_EQ(readUiScale(store), "fit") << bad;
        // The repair is written back, so the next read finds a valid option.
        EXPECT_EQ(store.readText("halvorn.uiScale"), "fit") << bad;
    }
    // A missing key is treated like a bad value: the read returns "fit" and also stores it.
    CountingStore empty;
    EXPECT_EQ(readUiScale(empty), "fit");
    EXPECT_EQ(empty.readText("halvorn.uiScale"), "fit");

    storeUiScale(empty, "1.5");
    EXPECT_EQ(readUiScale(empty), "1.5");
}

}  // namespace
}  // namespace halvorn

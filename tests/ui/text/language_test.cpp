/*
 * Checks how the display language is resolved from a stored value and a system tag, how it is read
 * from and written to a text store, and what the source input rows say in English and Russian. The
 * resolve cases pass plain values, while the read and store cases share the "halvorn.language" key
 * in an in-memory store. Reads are judged by their result and by what they leave in the store, and
 * writes by reading them back under an opposing system tag.
 */
#include "ui/text/language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ui/text/source_inputs.h"
#include "ui/text/text_store.h"

namespace halvorn {
namespace {

// An absent stored value and an empty one are separate inputs here. Both end in the system tag:
// {"en-US", ""} gives "en" because "" is not a known language.
struct ResolveCase {
    std::string systemTag;
    std::optional<std::string> stored;
    std::string expected;
};

TEST(Language, ResolveTakesAKnownStoredValueThenTheSystemTag) {
    const ResolveCase cases[] = {
        {"ru-RU", std::nullopt, "ru"}, {"ru", std::nullopt, "ru"}, {"RU-ru", std::nullopt, "ru"},
        {"uk-UA", std::nullopt, "en"}, {"", std::nullopt, "en"},   {"r", std::nullopt, "en"},
        {"en-US", "ru", "ru"},         {"ru-RU", "en", "en"},      {"ru-RU", "de", "ru"},
        {"en-US", "de", "en"},         {"ru-RU", "RU", "ru"},  // only the exact stored forms count
        {"en-US", "", "en"},
    };
    // Two rows show the order of the rules: with "ru-RU" and a stored "en" the stored value wins,
    // but with "ru-RU" and "de" it is unknown, so the tag decides and gives "ru".
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.systemTag + " / " + c.stored.value_or("(none)"));
        std::optional<std::string_view> stored;
        // The view points into the case's own string, which outlives the call.
        if (c.stored) stored = *c.stored;
        EXPECT_EQ(resolveLanguage(c.systemTag, stored), c.expected);
    }
}

TEST(Language, ReadUsesTheStoredChoiceAndNeverRewritesIt) {
    MemoryTextStore empty;
    EXPECT_EQ(readLanguage(empty, "ru-RU"), "ru");
    EXPECT_EQ(readLanguage(empty, "uk-UA"), "en");
    // The fallback that was just returned must not have been saved as if the user had chosen it.
    EXPECT_TRUE(empty.texts().empty());

    MemoryTextStore storedRussian({{"halvorn.language", "ru"}});
    EXPECT_EQ(readLanguage(storedRussian, "en-US"), "ru");

    MemoryTextStore storedBad({{"halvorn.language", "de"}});
    EXPECT_EQ(readLanguage(storedBad, "ru-RU"), "ru");
    // The count also catches a write that puts the same text back, which comparing the text alone
    // would miss.
    EXPECT_EQ(storedBad.writeCount(), 0);
    EXPECT_EQ(storedBad.texts().at("halvorn.language"), "de");
}

TEST(Language, StoreWritesTheLanguageKeyThatReadFindsAgain) {
    MemoryTextStore store({{"halvorn.uiScale", "1.2"}});
    storeLanguage(store, "ru");
    EXPECT_EQ(store.texts().at("halvorn.language"), "ru");
    EXPECT_EQ(readLanguage(store, "en-US"), "ru");

    storeLanguage(store, "en");
    EXPECT_EQ(readLanguage(store, "ru-RU"), "en");

    // The store only ever holds a language the table can show.
    storeLanguage(store, "de");
    EXPECT_EQ(store.texts().at("halvorn.language"), "en");
    // The seeded scale must survive three language calls, so storing has to leave other keys
    // alone.
    EXPECT_EQ(store.texts().at("halvorn.uiScale"), "1.2");
}

TEST(SourceInputs, ThreeKeysInPanelOrderWithLabelsAndTooltipsOfTheLanguage) {
    auto english = sourceInputs("en");
    EXPECT_EQ(english[0].key, "sourceFolder");
    EXPECT_EQ(english[0].label, "Source Folder");
    EXPECT_EQ(english[0].title, "Choose Yamaha disk files to read");
    EXPECT_EQ(english[1].key, "diskImage");
    EXPECT_EQ(english[1].label, "Disk Image");
    EXPECT_EQ(english[1].title, "Open a disk image file");
    EXPECT_EQ(english[2].key, "outputFolder");
    EXPECT_EQ(english[2].label, "OUTPUT FOLDER");
    EXPECT_EQ(english[2].title, "Choose where exports are saved");

    auto russian = sourceInputs("ru");
    // The key is an identifier and stays the same in Russian; the label and title carry the
    // translation.
    EXPECT_EQ(russian[0].key, "sourceFolder");
    EXPECT_EQ(russian[0].label, "Папка-источник");
    EXPECT_EQ(russian[1].title, "Открыть файл образа диска");
    EXPECT_EQ(russian[2].label, "ПАПКА ВЫВОДА");
}

}  // namespace
}  // namespace halvorn

/*
 * Checks the English and Russian text tables against each other and the lookup that reads them.
 * The table tests walk both languages side by side and demand equal keys, order and placeholders,
 * then fetch every row through the lookup. The parameterised cases fix how values are put into a
 * text and what an unknown language or key gives. Small tables made up here cover the fallback for
 * empty texts, which the real tables cannot show because none of their texts may be empty.
 */
#include "ui/text/text_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace halvorn {
namespace {

// Gives the set of brace names in a text, so neither their order nor repeats matter: a translation
// may move a placeholder but not drop or rename one. Only letters count between the braces.
std::set<std::string> placeholdersOf(std::string_view text) {
    static const std::regex placeholder(R"(\{[A-Za-z]+\})");
    std::set<std::string> names;
    // The regex iterator walks std::string iterators and points into the string while it runs, so
    // the copy has to outlive the loop.
    std::string copy(text);
    for (auto it = std::sregex_iterator(copy.begin(), copy.end(), placeholder); it != std::sregex_iterator(); ++it) {
        names.insert(it->str());
    }
    return names;
}

TEST(TextTable, BothLanguagesHoldTheSameKeysInTheSameOrderWithTheSamePlaceholders) {
    auto english = textEntries("en");
    auto russian = textEntries("ru");
    // Fixed counts make a row added or lost in both languages show up. They are assertions because
    // the loop indexes both tables with one counter. Adding a text means raising both numbers.
    ASSERT_EQ(english.size(), 266u);
    ASSERT_EQ(russian.size(), 266u);

    std::set<std::string_view> groups;
    for (std::size_t i = 0; i < english.size(); ++i) {
        SCOPED_TRACE(std::string(english[i].key));
        EXPECT_EQ(english[i].key, russian[i].key);
        EXPECT_FALSE(english[i].text.empty());
        EXPECT_FALSE(russian[i].text.empty());
        EXPECT_EQ(placeholdersOf(english[i].text), placeholdersOf(russian[i].text));
        EXPECT_TRUE(hasTextKey(english[i].key));
        // The group is the part before the first dot, "lcd" for "lcd.title". A key without a dot
        // would count as a group of its own and upset the total below.
        groups.insert(english[i].key.substr(0, english[i].key.find('.')));
    }
    EXPECT_EQ(groups.size(), 23u);
    // Differs from the real key "lcd.fileCount" only in case, so the key match must be
    // case-sensitive.
    EXPECT_FALSE(hasTextKey("lcd.filecount"));
}

TEST(TextTable, EveryRowIsTranslatedAndFoundByLookup) {
    // A Russian row that repeats its English text would show up as an untranslated
    // label; only these rows are meant to read the same in both languages.
    const std::set<std::string_view> sameInBothLanguages = {"lcd.title", "language.english", "language.russian",
                                                            "source.rawImage", "log.fileClassified"};
    auto english = textEntries("en");
    auto russian = textEntries("ru");
    for (std::size_t i = 0; i < english.size(); ++i) {
        SCOPED_TRACE(std::string(english[i].key));
        // A new row whose texts are rightly equal in both languages has to be added to the set
        // above, or this check fails.
        if (!sameInBothLanguages.contains(english[i].key)) {
            EXPECT_NE(english[i].text, russian[i].text);
        }
        // Fetching each row by its key also shows up a row out of order, which a lookup counting
        // on sorted keys can miss. No values are given, so the placeholders stay in the text as
        // written.
        EXPECT_EQ(lookupText("en", english[i].key), english[i].text);
        EXPECT_EQ(lookupText("ru", russian[i].key), russian[i].text);
    }
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores, as GoogleTest demands.
struct LookupCase {
    const char* name;
    std::string language;
    std::string key;
    TextValues values;
    std::string expected;
};

class LookupTextCases : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupTextCases, GivesTheExpectedText) {
    const LookupCase& c = GetParam();
    EXPECT_EQ(lookupText(c.language, c.key, c.values), c.expected);
    // The translator object must give the same text as the free function for the same language,
    // including its fallbacks.
    EXPECT_EQ(TranslateUi(c.language)(c.key, c.values), c.expected);
}

// Pairs are applied in the order given, each over the whole text so far. With path first, "{path}"
// becomes "/x/{name}" and the name pair then turns that into "/x/log.txt"; in the other order
// "{name}" is not there yet and stays. What a pair puts in is not searched again for the same
// pair, so a value holding its own placeholder ends. The last case passes a text as the key: it is
// not in the table, comes back as itself, and still has its values filled in.
INSTANTIATE_TEST_SUITE_P(
    TextTable, LookupTextCases,
    testing::Values(
        LookupCase{"countEnglish", "en", "lcd.fileCount", {{"count", 12}}, "12 FILES"},
        LookupCase{"countRussian", "ru", "lcd.fileCount", {{"count", 12}}, "12 ФАЙЛ."},
        LookupCase{"noGrouping", "en", "lcd.fileCount", {{"count", 1234567}}, "1234567 FILES"},
        LookupCase{"largeUnsigned",
                   "en",
                   "lcd.fileCount",
                   {{"count", std::numeric_limits<std::uint64_t>::max()}},
                   "18446744073709551615 FILES"},
        LookupCase{"negative", "en", "lcd.fileCount", {{"count", -3}}, "-3 FILES"},
        LookupCase{"textValue", "en", "boot.version", {{"version", "1.0.0"}}, "VERSION 1.0.0"},
        LookupCase{"threePlaceholders",
                   "en",
                   "log.fileClassified",
                   {{"name", "SONG.K01"}, {"label", "SY Kxx sequence"}, {"status", "likely"}},
                   "SONG.K01 — SY Kxx sequence — likely"},
        LookupCase{"fourPlaceholdersRussian",
                   "ru",
                   "log.scanCompleteSummary",
                   {{"unknown", 4}, {"sysex", 3}, {"midi", 2}, {"sequence", 1}},
                   "Сканирование завершено: кандидатов в секвенции — 1, файлов MIDI — 2, файлов SysEx — 3, "
                   "неизвестных — 4."},
        LookupCase{"missingValueStays", "en", "log.saved", {}, "Log saved: {path}"},
        LookupCase{"unrelatedValueIgnored", "en", "log.saved", {{"reason", "x"}}, "Log saved: {path}"},
        LookupCase{"noPlaceholderNoValues", "ru", "boot.welcome", {}, "Добро пожаловать!"},
        LookupCase{"unknownLanguageIsEnglish", "de", "boot.ready", {}, "READY"},
        LookupCase{"languageIsCaseSensitive", "RU", "boot.ready", {}, "READY"},
        LookupCase{"emptyLanguageIsEnglish", "", "boot.ready", {}, "READY"},
        LookupCase{"misspeltKeyShowsItself", "ru", "lcd.filecount", {{"count", 12}}, "lcd.filecount"},
        LookupCase{"emptyKey", "en", "", {}, ""},
        // Plain substitution: a later pair also replaces a brace name that an
        // earlier value brought in, and every occurrence is replaced.
        LookupCase{"laterPairReplacesEarlierValue",
                   "en",
                   "log.saved",
                   {{"path", "/x/{name}"}, {"name", "log.txt"}},
                   "Log saved: /x/log.txt"},
        LookupCase{"earlierPairDoesNotSeeLaterValue",
                   "en",
                   "log.saved",
                   {{"name", "log.txt"}, {"path", "/x/{name}"}},
                   "Log saved: /x/{name}"},
        LookupCase{
            "valueHoldingItsOwnPlaceholder", "en", "log.saved", {{"path", "{path}{path}"}}, "Log saved: {path}{path}"},
        LookupCase{"everyOccurrence", "en", "{a} and {a}", {{"a", "x"}}, "x and x"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(TextTable, EmptyTextsFallBackToEnglishThenToTheKey) {
    // Sorted by key, as the lookup expects.
    const TextEntry english[] = {{"a.both", "Both"}, {"a.emptyEverywhere", ""}, {"a.englishOnly", "English {n}"}};
    // An empty text counts as a missing one: the lookup goes on to English, and from there to the
    // key.
    const TextEntry russian[] = {{"a.both", "Оба"}, {"a.emptyEverywhere", ""}, {"a.englishOnly", ""}};

    EXPECT_EQ(detail::lookupTextIn(english, russian, "ru", "a.both", {}), "Оба");
    // Values are filled in after the fallback, so the English text gets them as well.
    EXPECT_EQ(detail::lookupTextIn(english, russian, "ru", "a.englishOnly", {{"n", 1}}), "English 1");
    EXPECT_EQ(detail::lookupTextIn(english, russian, "ru", "a.emptyEverywhere", {}), "a.emptyEverywhere");
    // An empty Russian table shows that a row that is absent falls back just like one that is
    // empty.
    EXPECT_EQ(detail::lookupTextIn(english, {}, "ru", "a.both", {}), "Both");
}

TEST(TextTable, TranslateUiKeepsItsLanguage) {
    TranslateUi russian("ru");
    EXPECT_EQ(russian.language(), "ru");
    EXPECT_EQ(russian("page.rescue"), "СПАСЕНИЕ");
    // The values are given as a string and a string view here and as numbers elsewhere, so the
    // value type has to accept all of them.
    std::string path = "/Volumes/Backup/session_log.txt";
    std::string_view reason = "disk full";
    EXPECT_EQ(russian("log.saved", {{"path", path}}), "Журнал сохранён: /Volumes/Backup/session_log.txt");
    EXPECT_EQ(russian("log.saveFailed", {{"reason", reason}}), "Не удалось сохранить журнал: disk full");
    // Without a language the translator speaks English.
    EXPECT_EQ(TranslateUi()("page.rescue"), "RESCUE");
}

}  // namespace
}  // namespace halvorn

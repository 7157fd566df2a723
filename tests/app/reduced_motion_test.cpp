/*
 * Checks how the choice for less motion is made: a command-line switch wins, then an environment
 * variable, then what the desktop's settings tool prints. The main test runs a table of cases
 * through a fake environment and a fake command reader, so the real desktop cannot change the
 * outcome, and it counts the commands asked for. The other tests try the output parsers alone, a
 * program that does not exist, and the flag held by the application.
 */
#include "app/reduced_motion.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "app/halvorn_application.h"
#include "ui/settings/shared_settings.h"

namespace halvorn {
namespace {

// One row of inputs with the expected answer. An absent value differs from an empty string:
// desktopEmpty is a tool that ran and printed nothing.
struct MotionCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> variable;
    std::optional<std::string> desktopOutput;  // what the desktop's settings tool prints; nullopt: absent
    bool reduced;
};

TEST(ReducedMotion, SwitchThenVariableThenDesktop) {
#ifdef Q_OS_MACOS
    const std::string desktopReduces = "1\n", desktopAnimates = "0\n";
#else
    // GNOME's key says whether animations are on, so "false" is the answer that reduces motion,
    // the reverse of the macOS flag.
    const std::string desktopReduces = "false\n", desktopAnimates = "true\n";
#endif
    const MotionCase cases[] = {
        {"nothingSaid", {}, std::nullopt, std::nullopt, false},
        {"switch", {"--reduced-motion"}, std::nullopt, desktopAnimates, true},
        {"switchBeatsVariable", {"--reduced-motion"}, "0", desktopAnimates, true},
        {"otherArgumentsIgnored", {"--reduced-motions", "reduced-motion"}, std::nullopt, std::nullopt, false},
        {"variableOn", {}, "1", desktopAnimates, true},
        {"variableOffBeatsDesktop", {}, "0", desktopReduces, false},
        {"variableWordsAndBlanks", {}, " True\n", std::nullopt, true},
        {"variableUnknownLeavesDesktop", {}, "maybe", desktopReduces, true},
        {"desktopReduces", {}, std::nullopt, desktopReduces, true},
        {"desktopAnimates", {}, std::nullopt, desktopAnimates, false},
        {"desktopGarbage", {}, std::nullopt, "No such key “enable-animations”\n", false},
        {"desktopEmpty", {}, std::nullopt, "", false},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::vector<std::string>>> runs;
        // Records each command before answering, so the checks below see both how many were run
        // and their exact arguments.
        const CommandReader read = [&](const std::string& program, const std::vector<std::string>& args) {
            runs.emplace_back(program, args);
            return c.desktopOutput;
        };
        const host::EnvironmentLookup environment = [&](const char* name) -> std::optional<std::string> {
            if (std::string_view(name) == kReducedMotionVariable) return c.variable;
            return std::nullopt;
        };
        EXPECT_EQ(wantsReducedMotion(c.args, environment, read), c.reduced);
        // The desktop is asked only when nothing forced the answer, with an argument list.
        for (const auto& [program, args] : runs) {
#ifdef Q_OS_MACOS
            EXPECT_EQ(program, "defaults");
            EXPECT_EQ(args, (std::vector<std::string>{"read", "com.apple.universalaccess", "reduceMotion"}));
#else
            EXPECT_EQ(program, "gsettings");
            EXPECT_EQ(args, (std::vector<std::string>{"get", "org.gnome.desktop.interface", "enable-animations"}));
#endif
        }
        // Looking at the first argument is enough for this table: the row with two arguments holds
        // near misses and is not forced. A variable of "maybe" parses to nullopt, so that row
        // still expects one desktop query.
        const bool forced = !c.args.empty() && c.args[0] == kReducedMotionSwitch;
        const bool variableDecides = !forced && reducedMotionFromVariable(c.variable).has_value();
        EXPECT_EQ(runs.size(), forced || variableDecides ? 0u : 1u);
    }
}

// Each parser accepts its own desktop's words: "1" is an answer on macOS but nullopt for GNOME.
// The trailing newline is optional.
TEST(ReducedMotion, ParsersReadOnlyTheirOwnAnswers) {
    EXPECT_EQ(reducedMotionFromGnomeAnimations("false\n"), true);
    EXPECT_EQ(reducedMotionFromGnomeAnimations("true"), false);
    EXPECT_EQ(reducedMotionFromGnomeAnimations("1"), std::nullopt);
    EXPECT_EQ(reducedMotionFromMacDefaults("1\n"), true);
    EXPECT_EQ(reducedMotionFromMacDefaults("0"), false);
    // Printed to stderr when the key was never set; stdout is then empty.
    EXPECT_EQ(reducedMotionFromMacDefaults(""), std::nullopt);
}

TEST(ReducedMotion, AMissingProgramSaysNothing) {
    EXPECT_EQ(readCommandOutput("/nonexistent/halvorn-no-such-program", {"get"}), std::nullopt);
    EXPECT_FALSE(desktopWantsReducedMotion({}));
}

// Set before start to show that starting keeps the flag, then cleared to show that it can change
// while the application runs.
TEST(ReducedMotion, TheApplicationSetsTheStyleBeforeAndAfterStart) {
    HalvornApplication app(std::make_unique<MemorySettingsBackend>());
    app.setReducedMotion(true);
    ASSERT_FALSE(app.start().has_value());
    EXPECT_TRUE(app.reducedMotion());
    app.setReducedMotion(false);
    EXPECT_FALSE(app.reducedMotion());
}

}  // namespace
}  // namespace halvorn

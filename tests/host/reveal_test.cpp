/*
 * Checks how a path or URL becomes a command for each desktop platform, and how the outcome of
 * that command becomes an error text. The spec functions are called directly. Functions that
 * launch something get a FakeLauncher, so no file manager or browser opens: revealInFinder goes
 * through runAndWait and openExternalUrl through startDetached. The last test starts real
 * processes through QtProcessLauncher.
 */
#include "host/reveal.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "host/host_error.h"
#include "temp_folder.h"

namespace halvorn::host {
namespace {

using test::putFile;
using test::TempFolder;

// Records what would be launched and answers with a preset outcome.
class FakeLauncher : public ProcessLauncher {
public:
    // The default is a process that started and ended with code 0, which counts as success.
    ProcessOutcome outcome{true, {}, false, 0};
    // No value means that the start succeeded; a value is the reason why it failed.
    std::optional<std::string> detachedError;
    std::vector<RevealCommandSpec> waited;
    std::vector<RevealCommandSpec> detached;

    ProcessOutcome runAndWait(const RevealCommandSpec& spec) override {
        waited.push_back(spec);
        return outcome;
    }
    std::optional<std::string> startDetached(const RevealCommandSpec& spec) override {
        detached.push_back(spec);
        return detachedError;
    }
};

// Another exception type is not caught here and fails the test, so an expected text also proves
// the type.
std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const HostCommandError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(RevealCommandSpec, PerPlatform) {
    TempFolder folder;
    // The file has to exist: on Linux the result depends on what the path is on disk.
    putFile(folder / "pkg/manifest.json", "{}");
    const std::string pkg = (folder / "pkg").string();
    using Args = std::vector<std::string>;

    const auto mac = revealCommandSpec(pkg, DesktopPlatform::MacOS);
    EXPECT_EQ(mac.program, "open");
    EXPECT_EQ(mac.args, (Args{"-R", pkg}));

    const auto linuxFolder = revealCommandSpec(pkg, DesktopPlatform::Linux);
    EXPECT_EQ(linuxFolder.program, "xdg-open");
    EXPECT_EQ(linuxFolder.args, Args{pkg});
    // A file is shown through its folder, never opened in its application.
    EXPECT_EQ(revealCommandSpec(folder / "pkg/manifest.json", DesktopPlatform::Linux).args, Args{pkg});
    // A path that does not exist is passed on as it stands, not replaced by its parent.
    EXPECT_EQ(revealCommandSpec(folder / "gone", DesktopPlatform::Linux).args, Args{(folder / "gone").string()});

    // The switch and the path form a single argument, joined by the comma.
    EXPECT_EQ(revealCommandSpec(pkg, DesktopPlatform::Windows).args, Args{"/select," + pkg});
}

TEST(RevealCommandSpec, RelativePathCannotPassAsAnOption) {
    const auto spec = revealCommandSpec("-n", DesktopPlatform::MacOS);
    ASSERT_EQ(spec.args.size(), 2u);
    // A bare "-n" would be read by the program as an option. Made absolute, the path begins with a
    // slash and can only be a path.
    EXPECT_EQ(spec.args[1].front(), '/');
}

TEST(RevealInFinder, ErrorTexts) {
    FakeLauncher launcher;
    EXPECT_EQ(errorOf([&] { revealInFinder("/pkg", launcher, DesktopPlatform::MacOS); }), "(no error)");
    ASSERT_EQ(launcher.waited.size(), 1u);
    EXPECT_EQ(launcher.waited[0].args, (std::vector<std::string>{"-R", "/pkg"}));

    // The process started but returned 1, so the text is built from the exit status. In the next
    // case it never started, so the start error is used and the exit code 0 means nothing.
    launcher.outcome = {true, {}, false, 1};
    EXPECT_EQ(errorOf([&] { revealInFinder("/pkg", launcher); }),
              "Open folder command failed with status: exit status: 1");
    launcher.outcome = {false, "execvp: No such file or directory", false, 0};
    EXPECT_EQ(errorOf([&] { revealInFinder("/pkg", launcher); }),
              "Open folder command failed: execvp: No such file or directory");
}

TEST(OpenExternalUrl, OnlyLowerCaseHttpSchemesAreStartedWithoutWaiting) {
    struct Case {
        std::string url;
        bool accepted;
    };
    // The match is exact: capitals, a leading space, a single slash or an empty string are enough
    // to be refused.
    const Case cases[] = {
        {"http://example.org", true},   {"https://example.org/a?b=c", true}, {"HTTP://example.org", false},
        {"Https://example.org", false}, {"ftp://example.org", false},        {" http://example.org", false},
        {"http:/example.org", false},   {"file:///etc/passwd", false},       {"", false},
    };
    for (const auto& c : cases) {
        // A fresh launcher for each URL keeps the counts below to that one call.
        FakeLauncher launcher;
        const std::string error = errorOf([&] { openExternalUrl(c.url, launcher, DesktopPlatform::Linux); });
        if (c.accepted) {
            EXPECT_EQ(error, "(no error)") << c.url;
            ASSERT_EQ(launcher.detached.size(), 1u);
            EXPECT_EQ(launcher.detached[0].program, "xdg-open");
            // The URL reaches the program unchanged, query included.
            EXPECT_EQ(launcher.detached[0].args, std::vector<std::string>{c.url});
        } else {
            EXPECT_EQ(error, "Only HTTP(S) URLs can be opened.") << c.url;
            EXPECT_TRUE(launcher.detached.empty());
        }
        EXPECT_TRUE(launcher.waited.empty());
    }
    EXPECT_EQ(openUrlCommandSpec("https://x", DesktopPlatform::MacOS).program, "open");

    FakeLauncher failing;
    failing.detachedError = "no browser";
    EXPECT_EQ(errorOf([&] { openExternalUrl("https://x", failing); }),
              "Could not open URL in the system browser: no browser");
}

// The real launcher, with harmless programs instead of a file manager.
TEST(QtProcessLauncher, ReportsExitStatusAndStartFailure) {
    // QCoreApplication keeps a reference to argc and uses argv, so both must outlive it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    QtProcessLauncher launcher;

    // A program that runs and then reports failure still counts as started; the 3 arrives as its
    // exit status.
    const ProcessOutcome failed = launcher.runAndWait({"sh", {"-c", "exit 3"}});
    EXPECT_TRUE(failed.started);
    EXPECT_EQ(exitStatusText(failed), "exit status: 3");

    const ProcessOutcome missing = launcher.runAndWait({"/nonexistent/halvorn-no-such-program", {}});
    EXPECT_FALSE(missing.started);
    // The wording comes from Qt, so the test asks for some text and not for a certain one.
    EXPECT_FALSE(missing.startError.empty());

    EXPECT_FALSE(launcher.startDetached({"true", {}}).has_value());
    EXPECT_TRUE(launcher.startDetached({"/nonexistent/halvorn-no-such-program", {}}).has_value());
}

}  // namespace
}  // namespace halvorn::host

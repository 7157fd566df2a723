/*
 * Checks how the controller detaches, focuses, docks and loses the browser window through a shell
 * that only counts calls. Detaching takes two steps: the controller asks the shell to create the
 * window, and reports it as detached only after browserWindowCreated(). A failure can arrive as an
 * exception from create() or later through browserWindowFailed(), and both end in the same log
 * line and a cleared flag.
 */
#include "controller_fixture.h"
#include "ui/settings/browser_snapshot.h"

namespace halvorn::test {
namespace {

class FakeShell final : public BrowserWindowShell {
public:
    bool open = false;
    bool failCreate = false;
    int created = 0;
    int focused = 0;
    int closed = 0;
    [[nodiscard]] bool exists() const override { return open; }
    void showAndFocus() override { ++focused; }
    // Leaves open false, so the test decides when the window exists by setting it.
    void create() override {
        if (failCreate) throw std::runtime_error("no display");
        ++created;
    }
    void close() override {
        ++closed;
        open = false;
    }
};

class BrowserWindowTest : public ControllerTest {
protected:
    // Has to happen before make(), which copies this pointer into the services. The shell member
    // is not built yet here, but only its address is taken.
    BrowserWindowTest() { browserShell = &shell; }

    FakeShell shell;
};

TEST_F(BrowserWindowTest, DetachCreatesOnceFocusesAfterwardsAndDockCloses) {
    auto& c = make();
    c.detachBrowser();
    EXPECT_EQ(shell.created, 1);
    EXPECT_FALSE(c.browserDetached());  // only once the shell reports the window
    c.browserWindowCreated();
    shell.open = true;
    EXPECT_TRUE(c.browserDetached());

    // The shell now reports a window, so it is focused and created stays at 1.
    c.focusBrowser();
    EXPECT_EQ(shell.created, 1);
    EXPECT_EQ(shell.focused, 1);

    c.dockBrowser();
    EXPECT_FALSE(c.browserDetached());
    EXPECT_EQ(c.page(), "data");
    EXPECT_EQ(shell.closed, 1);
    EXPECT_TRUE(settings.readText(kBrowserDockEventKey).has_value());
}

TEST_F(BrowserWindowTest, CreationFailuresAreLoggedAndClearTheFlag) {
    auto& c = make();
    shell.failCreate = true;
    c.detachBrowser();
    EXPECT_EQ(c.logLines().back().substr(11), "Detached browser window failed: no display");
    EXPECT_FALSE(c.browserDetached());

    shell.failCreate = false;
    c.detachBrowser();
    c.browserWindowCreated();
    c.browserWindowFailed("late failure");
    EXPECT_EQ(c.logLines().back().substr(11), "Detached browser window failed: late failure");
    EXPECT_FALSE(c.browserDetached());
    c.browserWindowCreated();
    c.browserWindowDestroyed();
    EXPECT_FALSE(c.browserDetached());
    EXPECT_EQ(c.page(), "rescue");  // closing the window does not switch pages
}

}  // namespace
}  // namespace halvorn::test

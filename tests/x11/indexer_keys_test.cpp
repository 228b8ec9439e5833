// The Indexer tab and the reset dialog by keys in a real X window.

#include "keyboardscenario.h"

#include "entry/errors/statuscall.h"

namespace {

using testsupport::Lines;
using x11test::KeyboardScenario;

// Ctrl+Tab runs to the last tab (it stops there) and Ctrl+Shift+Tab comes
// back one, to the Indexer; mnemonics reach the idle time and the
// recurrence, the arrow keys change them, and the tab strip hands Enter to OK.
TEST_F(KeyboardScenario, TheIndexerTabByCtrlTabItsValuesByArrowKeysAndOk)
{
    ASSERT_TRUE(Start({"--no-wait", "properties"}, "Configure My Sorvik")) << HostOutput();
    ASSERT_TRUE(Press({"ctrl+Tab", "ctrl+Tab", "ctrl+Tab", "ctrl+Tab", "ctrl+shift+Tab"}));
    ASSERT_TRUE(Press({"alt+b", "Up", "Up", "alt+r", "Down"}));
    ASSERT_TRUE(Press({"alt+a", "shift+Tab", "Return"}));
    EXPECT_EQ(ExitCode(), 0) << HostOutput();

    const auto config = Open();
    std::int32_t kind = -1;
    cv::rovo::CalendarTime when{};
    const std::uint32_t idle =
        cv::vek::CallWithStatus([&](std::int32_t *status) { return config.view->GetIdleTime(status); });
    cv::vek::CallWithStatus([&](std::int32_t *status) { config.view->GetSchedule(&kind, &when, status); });
    EXPECT_EQ(idle, 62u) << "60 and two steps up";
    EXPECT_EQ(kind, cv::rovo::kScheduleWeekly) << "one down from Daily";
}

// Space ticks and unticks the focused box; Enter confirms the dialog and then its question.
TEST_F(KeyboardScenario, TheResetDialogTicksWithSpaceAndConfirmsWithEnter)
{
    Seed({{u"/data/A", u"/data/A", u"Alpha"}});
    ASSERT_TRUE(Start({"--no-wait", "reset"}, "Reset My Sorvik")) << HostOutput();
    ASSERT_TRUE(Press({"Tab", "Tab", "Tab", "space", "space", "space", "Return"}));
    ASSERT_TRUE(FocusWindow("Warning")) << "the question of the configuration's reset\n" << HostOutput();
    ASSERT_TRUE(Press({"Return"}));
    EXPECT_EQ(ExitCode(), 0) << HostOutput();
    EXPECT_TRUE(Snapshot().empty()) << "the configuration went back to its defaults";
}

} // namespace

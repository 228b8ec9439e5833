// The Search Areas page by keys in a real X window.

#include "keyboardscenario.h"

namespace {

using testsupport::Lines;
using x11test::KeyboardScenario;

// Tab leads from the tab strip, where the dialog starts, into the tree; the
// area under the focus frame is the selected one, so Delete asks about it.
TEST_F(KeyboardScenario, TabIntoTheSearchAreasTreeThenDeleteAsksToRemoveTheFirstArea)
{
    Seed({{u"/data/A", u"/data/A", u"Alpha"}, {u"/data/B", u"/data/B", u"Bravo"}});
    ASSERT_TRUE(Start({"--no-wait", "properties"}, "Configure My Sorvik")) << HostOutput();
    ASSERT_TRUE(Press({"Tab", "Delete"}));
    ASSERT_TRUE(FocusWindow("Warning")) << "the remove question\n" << HostOutput();
    ASSERT_TRUE(Press({"Return"})) << "OK removes the area from the page";
    ASSERT_TRUE(FocusWindow("Configure My Sorvik"));
    ASSERT_TRUE(Press({"Return"})) << "Enter reaches the dialog's OK from the page";
    EXPECT_EQ(ExitCode(), 0) << HostOutput();
    EXPECT_EQ(Snapshot(), Lines{"/data/B | /data/B | Bravo"});
}

} // namespace

// The Parselets and File Extensions pages by keys in a real X window.

#include "keyboardscenario.h"

namespace {

using testsupport::Lines;
using x11test::KeyboardScenario;

class ParseletKeys : public KeyboardScenario
{
protected:
    static std::int32_t Active(const char16_t *parselet) { return testsupport::ParseletActive(*Open().view, parselet); }
    static Lines Readers(const char16_t *extension) { return testsupport::ExtensionParselets(*Open().view, extension); }
};

// Ctrl+Tab shows the Parselets page, Tab leads into its list, where the
// first row (BusLogger) is selected; Down selects CSV and Space switches it
// off. Shift+Tab goes back to the tab strip, and Enter is OK.
TEST_F(ParseletKeys, CtrlTabToTheParseletsThenArrowsAndSpaceSwitchAParseletOff)
{
    ASSERT_TRUE(Start({"--no-wait", "properties"}, "Configure My Sorvik")) << HostOutput();
    ASSERT_TRUE(Press({"ctrl+Tab", "Tab", "Down", "space", "shift+Tab", "Return"}));
    EXPECT_EQ(ExitCode(), 0) << HostOutput();
    EXPECT_EQ(Active(u"CSV"), 0);
    EXPECT_EQ(Active(u"BusLogger"), 1);
    EXPECT_EQ(Active(u"HDF5"), 1);
}

// The toolbar's commands take the focus after the list: Tab leads from the
// list to "Select All Parselets", then to "Deselect All", which Space
// presses; Shift+Tab goes back past the list to the tab strip.
TEST_F(ParseletKeys, TabReachesTheToolbarAndSpacePressesItsButton)
{
    ASSERT_TRUE(Start({"--no-wait", "properties"}, "Configure My Sorvik")) << HostOutput();
    ASSERT_TRUE(Press({"ctrl+Tab", "Tab", "Tab", "Tab", "space", "shift+Tab", "shift+Tab", "shift+Tab", "Return"}));
    EXPECT_EQ(ExitCode(), 0) << HostOutput();
    EXPECT_EQ(Active(u"CSV"), 0);
    EXPECT_EQ(Active(u"HDF5"), 0);
    EXPECT_EQ(Active(u"TextTable"), 0);
}

// On the File Extensions page: End and Up choose *.txt (the extensions
// end with *.txt, *.wav, *.xlsx), Tab leads to its priority list, Down
// selects TextTable and Ctrl+Up raises it above CSV.
TEST_F(ParseletKeys, OnTheFileExtensionsPageCtrlUpRaisesAParselet)
{
    ASSERT_TRUE(Start({"--no-wait", "properties"}, "Configure My Sorvik")) << HostOutput();
    ASSERT_TRUE(Press({"ctrl+Tab", "ctrl+Tab", "Tab", "End", "Up", "Up", "Tab", "Down", "ctrl+Up"}));
    ASSERT_TRUE(Press({"Tab", "Tab", "Return"})) << "past the non-indexable list to the buttons, then OK";
    EXPECT_EQ(ExitCode(), 0) << HostOutput();
    EXPECT_EQ(Readers(u"txt"), (Lines{"TextTable", "CSV", "Spreadsheet"}));
}

} // namespace

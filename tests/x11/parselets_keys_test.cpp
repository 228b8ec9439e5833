// The Parselets and File Extensions pages by keys in a real X window.

#include "keyboardscenario.h"

namespace {

using testsupport::Lines;
using x11test::KeyboardScenario;

class ParseletKeys : public KeyboardScenario
{
protected:
    // The properties dialog, the keys pressed in it, and the host ended well.
    void PropertiesByKeys(const QStringList &keys)
    {
        ASSERT_TRUE(Start({"--no-wait", "properties"}, "Configure My Sorvik")) << HostOutput();
        ASSERT_TRUE(Press(keys));
        EXPECT_EQ(ExitCode(), 0) << HostOutput();
    }
    static std::int32_t Active(const char16_t *parselet) { return testsupport::ParseletActive(*Open().view, parselet); }
};

// Ctrl+Tab shows the Parselets page, Tab leads into its list, where the
// first row (BusLogger) is selected; Down selects CSV and Space switches it
// off. Shift+Tab goes back to the tab strip, and Enter is OK.
TEST_F(ParseletKeys, CtrlTabToTheParseletsThenArrowsAndSpaceSwitchAParseletOff)
{
    ASSERT_NO_FATAL_FAILURE(PropertiesByKeys({"ctrl+Tab", "Tab", "Down", "space", "shift+Tab", "Return"}));
    EXPECT_EQ(Active(u"CSV"), 0);
    EXPECT_EQ(Active(u"BusLogger"), 1);
    EXPECT_EQ(Active(u"HDF5"), 1);
}

// The toolbar's commands take the focus after the list: Tab leads from the
// list to "Select All Parselets", then to "Deselect All", which Space
// presses; Shift+Tab goes back past the list to the tab strip.
TEST_F(ParseletKeys, TabReachesTheToolbarAndSpacePressesItsButton)
{
    ASSERT_NO_FATAL_FAILURE(PropertiesByKeys(
        {"ctrl+Tab", "Tab", "Tab", "Tab", "space", "shift+Tab", "shift+Tab", "shift+Tab", "Return"}));
    for (const char16_t *parselet : {u"CSV", u"HDF5", u"TextTable"})
        EXPECT_EQ(Active(parselet), 0) << "Deselect All";
}

// On the File Extensions page: End and Up choose *.txt (the extensions
// end with *.txt, *.wav, *.xlsx), Tab leads to its priority list, Down
// selects TextTable and Ctrl+Up raises it above CSV; past the non-indexable
// list to the buttons, Enter is OK.
TEST_F(ParseletKeys, OnTheFileExtensionsPageCtrlUpRaisesAParselet)
{
    ASSERT_NO_FATAL_FAILURE(PropertiesByKeys(
        {"ctrl+Tab", "ctrl+Tab", "Tab", "End", "Up", "Up", "Tab", "Down", "ctrl+Up", "Tab", "Tab", "Return"}));
    EXPECT_EQ(testsupport::ExtensionParselets(*Open().view, u"txt"), (Lines{"TextTable", "CSV", "Spreadsheet"}));
}

} // namespace

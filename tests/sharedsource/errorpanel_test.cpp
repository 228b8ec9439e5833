// The error panel a dialog shows in place of its contents: what shows and
// hides, where Help goes, the halved window that the layout then starts
// from, and the cause on a line of its own.

#include "sharedsource/basedlg.h"
#include "sharedsource/errorpanel.h"
#include "uitest.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using namespace sharedsource;

// The dialog's controls: the error text, cause and icon that the panel shows, and the contents and
// Import button that it hides.
constexpr int kContents = 100, kImport = 101, kText = 102, kCause = 103, kIcon = 104;

// The text, cause and icon start hidden, so only the panel shows them. The cause sits at top 34,
// just below the text's bottom edge (12 + 20 = 32), and both lie well above the buttons' row at
// 180.
DialogTemplate PanelTemplate()
{
    DialogTemplate t;
    t.id = 60040;
    t.title = QStringLiteral("Panel");
    t.size = QSize(300, 200);
    t.fontFace = QStringLiteral("DejaVu Sans");
    t.controls = {
        {kContents, ControlKind::Edit, {}, QRect(7, 25, 286, 150)},
        {kImport, ControlKind::Button, QStringLiteral("&Import..."), QRect(243, 6, 50, 14)},
        {IDOK, ControlKind::DefaultButton, QStringLiteral("OK"), QRect(135, 180, 50, 14)},
        {IDCANCEL, ControlKind::Button, QStringLiteral("Cancel"), QRect(189, 180, 50, 14)},
        {IDHELP, ControlKind::Button, QStringLiteral("&Help"), QRect(243, 180, 50, 14)},
        {kText, ControlKind::Text, QStringLiteral("Cannot read it."), QRect(36, 12, 257, 20), style::kHidden},
        {kCause, ControlKind::Text, {}, QRect(36, 34, 257, 20), style::kHidden},
        {kIcon, ControlKind::Icon, QStringLiteral("none"), QRect(7, 7, 21, 21), style::kHidden},
    };
    return t;
}

class PanelDialog final : public ToBaseDlg<CNSFlexDialog>
{
public:
    // The contents grow both ways when the window grows, while the text and cause lines only
    // widen. That is why growing the window later widens the text but does not move it down.
    PanelDialog() : ToBaseDlg({60040, &PanelTemplate}, nullptr)
    {
        AddConstraint(kContents, NSFlexExpandRight, NSFlexExpandDown, true);
        AddStandardButtonConstraints(true);
        AddConstraint(kText, NSFlexExpandRight, NSFlexVerticallyFixed, true);
        AddConstraint(kCause, NSFlexExpandRight, NSFlexVerticallyFixed, true);
    }
};

// The panel's error text, cause line and icon, then the controls it hides. The ids must match the
// template's.
const ErrorPanel kPanel{kText, kCause, kIcon, {kContents, kImport}};

class ErrorPanels : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { uitest::Application(); }
    void TearDown() override { uitest::ExpectNoWindowsLeft(); }

    // isVisibleTo checks against the dialog rather than the screen, so a control counts as shown
    // if it would be visible whenever the dialog is.
    static bool Shown(const QWidget &dialog, int id) { return GetControl<QWidget>(&dialog, id).isVisibleTo(&dialog); }
    static QRect Rect(const QWidget &dialog, int id) { return GetControl<QWidget>(&dialog, id).geometry(); }
};

TEST_F(ErrorPanels, TheTextAndIconReplaceTheContentsInAWindowHalfAsHigh)
{
    PanelDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    // Taken before the panel appears, so the halving can be checked against the original window.
    // For example, a window 400 high should become 200 high with the same width.
    const QRect window = dialog.geometry();
    ShowErrorPanel(dialog, kPanel);

    EXPECT_TRUE(Shown(dialog, kText));
    EXPECT_TRUE(Shown(dialog, kIcon));
    EXPECT_FALSE(Shown(dialog, kCause)) << "no cause, no second line";
    EXPECT_FALSE(Shown(dialog, kContents));
    EXPECT_FALSE(Shown(dialog, kImport));
    EXPECT_EQ(dialog.size(), QSize(window.width(), window.height() / 2));
    // The top-left corner stays put, so the window shrinks from the bottom.
    EXPECT_EQ(dialog.geometry().topLeft(), window.topLeft());

    const QRect cancel = Rect(dialog, IDCANCEL);
    const QRect help = Rect(dialog, IDHELP);
    EXPECT_EQ(help.left(), cancel.left());
    // Help moves into the row below Cancel, 10 pixels under its bottom edge and lined up with its
    // left edge. OK keeps Cancel's row.
    EXPECT_EQ(help.top(), cancel.top() + cancel.height() + 10);
    EXPECT_EQ(Rect(dialog, IDOK).top(), cancel.top());
    EXPECT_LE(help.top() + help.height(), dialog.height()) << "every button stays in the smaller window";
    // The smaller window becomes the minimum, so the user cannot shrink the window until the panel
    // no longer fits.
    EXPECT_EQ(dialog.MinimumSize(), dialog.size());

    // The layout now starts from the panel: growing moves the buttons by the growth only.
    uitest::ExpectLayout(dialog, QSize(40, 30), {{IDHELP, 0, 30, 0, 30}, {kText, 0, 0, 40, 0}});
    dialog.close();
}

TEST_F(ErrorPanels, ACauseShowsOnALineOfItsOwnBelowTheText)
{
    PanelDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    // The third argument is the cause, which goes on the second line.
    ShowErrorPanel(dialog, kPanel, QStringLiteral("The store is locked."));
    ASSERT_TRUE(Shown(dialog, kCause));
    EXPECT_EQ(GetControl<QLabel>(&dialog, kCause).text(), QStringLiteral("The store is locked."));
    EXPECT_EQ(GetControl<QLabel>(&dialog, kText).text(), QStringLiteral("Cannot read it."));
    // The cause starts no higher than the text's bottom edge, so the two lines never overlap.
    EXPECT_GE(Rect(dialog, kCause).top(), Rect(dialog, kText).top() + Rect(dialog, kText).height());
    EXPECT_LE(Rect(dialog, kCause).top() + Rect(dialog, kCause).height(), Rect(dialog, IDOK).top())
        << "above the buttons";

    // A second, fresh dialog, since the first one already shows its panel.
    PanelDialog without;
    ASSERT_EQ(without.CreateModeless(nullptr), 1);
    // A cause id of 0 means this panel has no cause line, so the cause text passed here has
    // nowhere to go.
    ShowErrorPanel(without, {kText, 0, kIcon, {kContents}}, QStringLiteral("ignored"));
    EXPECT_FALSE(Shown(without, kCause)) << "a template without a line for it";
    without.close();
    dialog.close();
}

} // namespace

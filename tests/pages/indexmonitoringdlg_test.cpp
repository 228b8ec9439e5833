// The triggers dialog with real widgets.

#include "pages/indexmonitoringdlg.h"
#include "resources/strings.h"
#include "resources/templates/indexmonitoring.h"
#include "uitest.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using pages::CIndexMonitoringDlg;
using sharedsource::FindControl;
using sharedsource::GetControl;

using resources::LoadString;
using resources::Str;

// These are the two texts the explanation label shows: kImmediate while the file-changes button is
// checked, kScheduled while None is checked.
const QString kImmediate = LoadString(Str::TriggerImmediateExplanation);
const QString kScheduled = LoadString(Str::TriggerScheduleExplanation);

class Triggers : public ::testing::Test
{
protected:
    // One application is created per suite, before any test builds a widget.
    static void SetUpTestSuite() { uitest::Application(); }
    // Each test must end with every window it opened closed again.
    void TearDown() override { uitest::ExpectNoWindowsLeft(); }

    static QRadioButton &Radio(QWidget &dialog, int id) { return GetControl<QRadioButton>(&dialog, id); }
    // On the indicator: a radio button takes clicks on its indicator and label only.
    static void Click(QRadioButton &radio)
    {
        // x = 6 lands on the indicator at the button's left edge, halfway down.
        QTest::mouseClick(&radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio.height() / 2));
    }
    static QString Explanation(QWidget &dialog)
    {
        return GetControl<QLabel>(&dialog, resources::IDC_TRIGGER_EXPLANATION).text();
    }
};

TEST_F(Triggers, TheExplanationFollowsTheButtonsAndOnlyOkTakesTheChoice)
{
    {
        uitest::HelpRecorder help;
        // Constructed with 1, the dialog opens with the file-changes button checked.
        CIndexMonitoringDlg dialog(1);
        dialog.SetHelpTarget(help.Target(0));
        ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
        EXPECT_EQ(dialog.windowTitle(), LoadString(Str::TriggersTitle));
        EXPECT_TRUE(Radio(dialog, resources::IDC_TRIGGER_FILE_CHANGES).isChecked());
        EXPECT_EQ(Explanation(dialog), kImmediate);
        Click(Radio(dialog, resources::IDC_TRIGGER_NONE));
        EXPECT_EQ(Explanation(dialog), kScheduled);
        GetControl<QPushButton>(&dialog, resources::IDHELP).click();
        // F1 on a control inside the dialog reaches the same help target as the Help button, so
        // each records one call with target 0.
        QTest::keyClick(&Radio(dialog, resources::IDC_TRIGGER_NONE), Qt::Key_F1);
        GetControl<QPushButton>(&dialog, resources::IDCANCEL).click();
        EXPECT_EQ(dialog.result(), sharedsource::kResultCancel);
        // None was clicked, but Cancel leaves the trigger at the value the dialog was constructed
        // with.
        EXPECT_EQ(dialog.Trigger(), 1) << "Cancel takes nothing";
        EXPECT_EQ(help.calls, (std::vector<std::string>{"ROAM_SEARCH_CRAWLER_CONTROL_DIALOG@0",
                                                        "ROAM_SEARCH_CRAWLER_CONTROL_DIALOG@0"}))
            << "the Help button, then F1 on a control of the dialog";
    }
    uitest::HelpRecorder help;
    // Constructed with 0, the dialog starts on None, and no help target is set.
    CIndexMonitoringDlg dialog(0);
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    EXPECT_EQ(Explanation(dialog), kScheduled);
    QTest::keyClick(&dialog, Qt::Key_F1);
    EXPECT_TRUE(help.calls.empty()) << "without a callback there is no help";
    EXPECT_TRUE(dialog.isVisible()) << "F1 is handled, nothing else happens";
    Click(Radio(dialog, resources::IDC_TRIGGER_FILE_CHANGES));
    GetControl<QPushButton>(&dialog, resources::IDOK).click();
    EXPECT_EQ(dialog.result(), sharedsource::kResultOk);
    // After OK, the file-changes choice clicked before it is what the dialog reports.
    EXPECT_TRUE(dialog.IsChangeTriggered());
}

TEST_F(Triggers, ButtonsAndTextStretchWithTheWindow)
{
    CIndexMonitoringDlg dialog(0);
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    using namespace resources;
    // The window is grown by 100 × 50, and each entry gives how a control is expected to follow
    // that growth.
    uitest::ExpectLayout(dialog, QSize(100, 50),
                         {{IDC_TRIGGER_NONE, 0, 0, 100, 0},
                          {IDC_TRIGGER_EXPLANATION, 0, 0, 100, 0},
                          {IDC_TRIGGER_ICON},
                          {IDOK, 0, 50, 0, 50}});
    // The icon control must hold a loaded pixmap, not an empty one.
    EXPECT_FALSE(GetControl<QLabel>(&dialog, resources::IDC_TRIGGER_ICON).pixmap().isNull());
    dialog.close();
}

} // namespace

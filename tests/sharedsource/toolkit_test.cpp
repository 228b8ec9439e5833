// Help calls, wait cursor, images by resolution and the real message box.

#include "sharedsource/accessibility.h"
#include "sharedsource/flexdialog.h"
#include "sharedsource/help.h"
#include "sharedsource/imageset.h"
#include "sharedsource/prompts.h"
#include "sharedsource/waitcursor.h"
#include "uitest.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace sharedsource;

// Topics that RecordHelp received, in order of arrival; the Help test clears it before it starts.
std::vector<std::u16string> g_topics;

// Both help routes in this file pass context 42. The byte length must be twice the character
// count, so the topic must arrive as a counted UTF-16 string. Exactly SysStringLen units are
// copied.
void RecordHelp(BSTR topic, std::uintptr_t context)
{
    EXPECT_EQ(context, 42u);
    EXPECT_EQ(SysStringLen(topic) * 2, SysStringByteLen(topic));
    g_topics.emplace_back(topic, SysStringLen(topic));
}

class HelpDialog final : public CNSFlexDialog
{
public:
    // With this target and topic set, F1 on the dialog should reach RecordHelp with TOPIC_KEY.
    HelpDialog()
    {
        SetHelpTarget({&RecordHelp, 42});
        SetHelpTopic(u"TOPIC_KEY");
    }
};

TEST(Help, TopicGoesAsANewCountedStringAndF1IsHandled)
{
    uitest::Application();
    g_topics.clear();
    EXPECT_TRUE(ShowHelp({&RecordHelp, 42}, u"ROAM_X"));
    // With a null callback, ShowHelp answers false and records nothing, so only the first call
    // adds ROAM_X.
    EXPECT_FALSE(ShowHelp({nullptr, 42}, u"ROAM_X")) << "no callback, no help";

    {
        HelpDialog dialog;
        dialog.show();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &f1);
        EXPECT_TRUE(f1.isAccepted());
    }
    // The order shows the direct ShowHelp call arriving before the dialog's F1.
    EXPECT_EQ(g_topics, (std::vector<std::u16string>{u"ROAM_X", u"TOPIC_KEY"}));
    uitest::ExpectNoWindowsLeft();
}

TEST(Images, ThreeSetsByDotsPerInch)
{
    // The boundaries are 131 to Normal, 132 to Large, 167 to Large and 168 to Huge. A Large
    // image's file name ends in _144.
    EXPECT_EQ(ImageSetForDpi(96), ImageSet::Normal);
    EXPECT_EQ(ImageSetForDpi(131), ImageSet::Normal);
    EXPECT_EQ(ImageSetForDpi(132), ImageSet::Large);
    EXPECT_EQ(ImageSetForDpi(167), ImageSet::Large);
    EXPECT_EQ(ImageSetForDpi(168), ImageSet::Huge);
    EXPECT_EQ(ImagePath(QStringLiteral("browse"), ImageSet::Large), QStringLiteral(":/sorvik/images/browse_144.png"));
}

// Scaled by Qt, a screen of 192 dpi is one of 96 logical dots per inch at a
// pixel ratio of 2; either way its images are the 192-dpi ones.
TEST(Images, TheSetFollowsTheScreensOwnPixels)
{
    // Each case agrees with ImageSetForDpi of dpi times ratio: 96 × 1.25 = 120 gives Normal, 96 ×
    // 1.5 = 144 gives Large and 96 × 2 = 192 gives Huge.
    EXPECT_EQ(ImageSetFor(96, 1.0), ImageSet::Normal);
    EXPECT_EQ(ImageSetFor(96, 1.25), ImageSet::Normal);
    EXPECT_EQ(ImageSetFor(96, 1.5), ImageSet::Large);
    EXPECT_EQ(ImageSetFor(96, 2.0), ImageSet::Huge);
    EXPECT_EQ(ImageSetFor(144, 1.0), ImageSet::Large);
    EXPECT_EQ(ImageSetFor(192, 1.0), ImageSet::Huge);
    // The scale is relative to 96 dpi, for example 144 / 96 = 1.5.
    EXPECT_EQ(ScaleOf(ImageSet::Normal), 1.0);
    EXPECT_EQ(ScaleOf(ImageSet::Large), 1.5);
    EXPECT_EQ(ScaleOf(ImageSet::Huge), 2.0);
}

TEST(AccessibleNames, LoseTheMnemonicAndTheLabelsColon)
{
    // A single & is dropped, && becomes &, a trailing colon and surrounding spaces go, and a lone
    // trailing & vanishes.
    EXPECT_EQ(AccessibleNameOf(QStringLiteral("&Alias name:")), QStringLiteral("Alias name"));
    EXPECT_EQ(AccessibleNameOf(QStringLiteral("Inde&xable extensions:")), QStringLiteral("Indexable extensions"));
    EXPECT_EQ(AccessibleNameOf(QStringLiteral("Save && &Close")), QStringLiteral("Save & Close"));
    EXPECT_EQ(AccessibleNameOf(QStringLiteral(" Timeouts ")), QStringLiteral("Timeouts"));
    EXPECT_EQ(AccessibleNameOf(QStringLiteral("ends with &")), QStringLiteral("ends with"));
    // Empty text and punctuation alone do not count as a name.
    EXPECT_TRUE(IsNameText(QStringLiteral("OK")));
    EXPECT_FALSE(IsNameText(QStringLiteral("...")));
    EXPECT_FALSE(IsNameText(QString()));
}

TEST(WaitCursor, NestsAndRestoresEarly)
{
    uitest::Application();
    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
            inner.Restore();
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
        }
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtPrompts, ShowsTheBoxAsDescribedAndReturnsTheButton)
{
    uitest::Application();
    const Message message{QStringLiteral("Line one.\nLine two?"), QStringLiteral("Warning"), MessageIcon::Warning,
                          MessageButtons::YesNo};
    // The poller must exist before ShowMessage, which blocks in the box's modal loop; its timer
    // acts from inside that loop.
    uitest::ModalPoller poller;
    poller.Expect("the question", uitest::Is<QMessageBox>(), [](QWidget &w) {
        auto &box = static_cast<QMessageBox &>(w);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Warning"));
        EXPECT_EQ(box.text(), QStringLiteral("Line one.\nLine two?"));
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(QtPrompts().ShowMessage(nullptr, message), MessageResult::No);
    // Closing an OK/Cancel box with no button must map to Cancel.
    poller.Expect("closed without a button", uitest::Is<QMessageBox>(), [](QWidget &w) { w.close(); });
    EXPECT_EQ(QtPrompts().ShowMessage(nullptr, {QStringLiteral("?"), QStringLiteral("Warning"), MessageIcon::Warning,
                                                MessageButtons::OkCancel}),
              MessageResult::Cancel);
    // Done confirms that both expected boxes appeared and were acted on.
    EXPECT_TRUE(poller.Done());
    uitest::ExpectNoWindowsLeft();
}

} // namespace

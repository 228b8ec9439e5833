// The message boxes by kind: the caption, icon and buttons each kind takes
// from the string table, and the time-out code that always shows its own
// text.

#include "resources/messages.h"
#include "sorvik/vekexception.h"

#include <gtest/gtest.h>

namespace {

using namespace resources;
using sharedsource::MessageButtons;
using sharedsource::MessageIcon;

TEST(MessageBoxes, EachKindHasItsCaptionIconAndButtons)
{
    const sharedsource::Message input = InputError(QStringLiteral("Enter a valid search area path."));
    EXPECT_EQ(input.text, QStringLiteral("Enter a valid search area path."));
    EXPECT_EQ(input.caption, QStringLiteral("Incorrect parameter value."));
    EXPECT_EQ(input.icon, MessageIcon::Error);
    EXPECT_EQ(input.buttons, MessageButtons::Ok);

    const sharedsource::Message server = ServerError(LoadString(Str::ImportError));
    EXPECT_EQ(server.text, QStringLiteral("An error has occurred while importing the Sorvik configuration."));
    EXPECT_EQ(server.caption, QStringLiteral("Server Error"));
    EXPECT_EQ(server.icon, MessageIcon::Error);
    EXPECT_EQ(server.buttons, MessageButtons::Ok);

    const sharedsource::Message question = WarningQuestion(QStringLiteral("Do you want to continue?"));
    EXPECT_EQ(question.text, QStringLiteral("Do you want to continue?"));
    EXPECT_EQ(question.caption, QStringLiteral("Warning"));
    EXPECT_EQ(question.icon, MessageIcon::Warning);
    EXPECT_EQ(question.buttons, MessageButtons::OkCancel);
}

TEST(MessageBoxes, TheTimeOutCodeAlwaysSelectsTheTimeOutText)
{
    const QString timedOut = QStringLiteral("Updating the Sorvik configuration has timed out.");
    const QString writing = QStringLiteral("An error has occurred while writing the Sorvik configuration.");
    const sharedsource::Message box =
        ServerError(cv::vek::Exception(-1008, cv::krn::WString(u"locked")), Str::ConfigurationWriteError);
    EXPECT_EQ(box.text, timedOut);
    EXPECT_EQ(box.caption, QStringLiteral("Server Error"));
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_EQ(ServerError(cv::vek::Exception(-21006, {}), Str::ConfigurationWriteError).text, writing);
    EXPECT_EQ(ServerErrorText(-1008, Str::ExportError), timedOut) << "whatever the operation";
    EXPECT_EQ(ServerErrorText(-1007, Str::ConfigurationWriteError), writing);
    EXPECT_EQ(ServerErrorText(1008, Str::ConfigurationWriteError), writing) << "only the negative code";
}

} // namespace

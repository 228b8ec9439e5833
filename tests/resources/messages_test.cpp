// The time-out code that always shows its own text in a server error box.

#include "resources/messages.h"
#include "sorvik/vekexception.h"

#include <gtest/gtest.h>

namespace {

using namespace resources;
using sharedsource::MessageButtons;
using sharedsource::MessageIcon;

TEST(MessageBoxes, TheTimeOutCodeAlwaysSelectsTheTimeOutText)
{
    const QString timedOut = QStringLiteral("Updating the Sorvik configuration has timed out.");
    const QString writing = QStringLiteral("An error has occurred while writing the Sorvik configuration.");
    // Code -1008 overrides the operation's text: the write-error text is asked for, yet the box
    // shows the time-out text, and the exception's own text "locked" is not part of it.
    const sharedsource::Message box =
        ServerError(cv::vek::Exception(-1008, cv::krn::WString(u"locked")), Str::ConfigurationWriteError);
    EXPECT_EQ(box.text, timedOut);
    EXPECT_EQ(box.caption, QStringLiteral("Server Error"));
    EXPECT_EQ(box.icon, MessageIcon::Error);
    // Any other code, here -21006, keeps the text of the operation passed in.
    EXPECT_EQ(ServerError(cv::vek::Exception(-21006, {}), Str::ConfigurationWriteError).text, writing);
    EXPECT_EQ(ServerErrorText(-1008, Str::ExportError), timedOut) << "whatever the operation";
    EXPECT_EQ(ServerErrorText(-1007, Str::ConfigurationWriteError), writing);
    // The sign counts: 1008 is not treated like -1008.
    EXPECT_EQ(ServerErrorText(1008, Str::ConfigurationWriteError), writing) << "only the negative code";
}

} // namespace

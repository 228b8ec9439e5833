#pragma once

// The module's message boxes by kind, with caption, icon and buttons from
// the string table; a dialog shows one through its prompts
// (CNSFlexDialog::Ask), and a question goes on only on OK.

#include "resources/strings.h"
#include "sharedsource/prompts.h"

#include <cstdint>

namespace cv::vek {
class Exception;
}

namespace resources {

// "Incorrect parameter value.", error icon, OK: the user's input is refused.
sharedsource::Message InputError(const QString &text);

// "Server Error", error icon, OK: a server or file operation failed.
sharedsource::Message ServerError(const QString &text);
// The server error box for failure: the time-out text for the code -1008,
// the text of otherwise for any other code.
sharedsource::Message ServerError(const cv::vek::Exception &failure, Str otherwise);
// "Updating the Sorvik configuration has timed out." for -1008, else otherwise's text.
QString ServerErrorText(std::int32_t code, Str otherwise);

// "Warning", warning icon, OK and Cancel: asks before a change that costs
// the user something.
sharedsource::Message WarningQuestion(const QString &text);

// "Warning", warning icon, OK: tells the user something to bear in mind.
sharedsource::Message WarningNotice(const QString &text);
// "Warning", warning icon, Yes and No: a question whose answer changes something.
sharedsource::Message WarningYesNo(const QString &text);
// "Server Information", information icon, OK: what the server will do once
// the dialog is confirmed, or what it did.
sharedsource::Message ServerInformation(const QString &text);

} // namespace resources

/*
 * Builds the module's message boxes as sharedsource::Message values: the caller's text, a caption
 * loaded from the string table, an icon and a button set. The exception overload of ServerError
 * reduces the failure to its code and lets ServerErrorText pick the text.
 */
#include "resources/messages.h"

#include "sorvik/vekexception.h"

namespace resources {

using sharedsource::Message;
using sharedsource::MessageButtons;
using sharedsource::MessageIcon;

Message InputError(const QString &text)
{
    return Message{text, LoadString(Str::IncorrectParameter), MessageIcon::Error, MessageButtons::Ok};
}

Message ServerError(const QString &text)
{
    return Message{text, LoadString(Str::ServerError), MessageIcon::Error, MessageButtons::Ok};
}

Message ServerError(const cv::vek::Exception &failure, Str otherwise)
{
    return ServerError(ServerErrorText(failure.Code(), otherwise));
}

QString ServerErrorText(std::int32_t code, Str otherwise)
{
    // Only cv::vek::errors::UpdateTimedOut is singled out; every other code, known or not, shows
    // the caller's otherwise text.
    return LoadString(code == cv::vek::errors::UpdateTimedOut ? Str::UpdateTimedOut : otherwise);
}

Message WarningQuestion(const QString &text)
{
    return Message{text, LoadString(Str::Warning), MessageIcon::Warning, MessageButtons::OkCancel};
}

Message WarningNotice(const QString &text)
{
    return Message{text, LoadString(Str::Warning), MessageIcon::Warning, MessageButtons::Ok};
}

Message WarningYesNo(const QString &text)
{
    return Message{text, LoadString(Str::Warning), MessageIcon::Warning, MessageButtons::YesNo};
}

Message ServerInformation(const QString &text)
{
    return Message{text, LoadString(Str::ServerInformation), MessageIcon::Information, MessageButtons::Ok};
}

} // namespace resources

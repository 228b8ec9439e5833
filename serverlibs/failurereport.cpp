/*
 * Gathers the words behind module failures and records them. WordsOf picks which library's last
 * error text to use from the status code, and ListenToLibraryWords installs it as the source.
 * DescribeFailure falls back from load failures, to library words, to the exception's message, and
 * finally to the bare code. RecordFailure writes the result to a module log and passes it on
 * through SetLastFailure.
 */
#include "serverlibs/failurereport.h"

#include "krn/osdep/runtimefolder.h"
#include "krn/utf.h"
#include "log/ilogimp.h"
#include "serverlibs/rovoapilibrary.h"
#include "serverlibs/vekexlibrary.h"
#include "sorvik/vekex.h"

#include <string>

namespace cv::vek::rovo::serverlibs {

namespace {

bool IsDataStoreStatus(std::int32_t status)
{
    namespace ds = cv::vekex::status;
    // Only these eight codes count as the data-store library's own; every other status takes the
    // server API library's words.
    for (const std::int32_t code : {ds::OutOfMemory, ds::InvalidArgument, ds::NotFound, ds::CatalogueUnreadable,
                                    ds::CatalogueMalformed, ds::InvalidQuery, ds::OutOfRange, ds::Internal}) {
        if (status == code)
            return true;
    }
    return false;
}

std::u16string WordsOf(std::int32_t status)
{
    return IsDataStoreStatus(status) ? Vekex().LastErrorText() : RovoApi().LastErrorText();
}

// Written on the first failure only, so that a module that never fails
// never makes the file.
util::file::log::ILogImp &ModuleLog()
{
    // As a function-local static, the log and its path are set up on the first call only.
    static util::file::log::ILogImp log(krn::ToUtf16(krn::osdep::ModuleLogPath().string()));
    return log;
}

} // namespace

void ListenToLibraryWords()
{
    SetLibraryWordsSource(&WordsOf);
}

std::u16string DescribeFailure(const Exception &e)
{
    std::u16string text;
    if (e.Code() == errors::VekNotInitialized)
        text = Vekex().LoadFailure();
    else if (e.Code() == errors::RovoNotInitialized)
        text = RovoApi().LoadFailure();
    const LibraryFailure &library = LastLibraryFailure();
    // Library words are used only when the recorded status equals e's code, so words left over
    // from an earlier, different failure are not attached.
    if (text.empty() && library.status == e.Code())
        text = library.words;
    if (text.empty())
        text = e.Message().view();
    // As a last resort, for example code -5 with no words gives "the library reported the status
    // -5 without a reason".
    if (text.empty())
        text = u"the library reported the status " + krn::ToUtf16(std::to_string(e.Code())) + u" without a reason";
    return text;
}

void RecordFailure(FailureKind kind, const Exception &e)
{
    RecordFailure(kind, e.Code(), DescribeFailure(e));
}

void RecordFailure(FailureKind kind, std::int32_t code, std::u16string text)
{
    // The text is logged before it is moved into the record, because it is empty after the move.
    ModuleLog().Error(__FILE__, __LINE__)
        << (kind == FailureKind::ErrorMode ? "the properties dialog shows its error panel: " : "") << "error " << code
        << ": " << std::u16string_view(text);
    SetLastFailure({kind, code, std::move(text)});
}

} // namespace cv::vek::rovo::serverlibs

/*
 * Keeps, per thread, the last failure report and the last library status with its words, plus one
 * process-wide function that fetches those words. NoteLibraryFailure stores the status, clears the
 * words and advances serial before asking the source. A fetch that runs out of memory therefore
 * leaves the status noted with empty words.
 */
#include "entry/errors/lasterror.h"

#include <atomic>
#include <new>

namespace cv::vek {

namespace {

thread_local FailureReport t_report;
thread_local LibraryFailure t_library;
std::atomic<LibraryWordsSource> g_source{nullptr};

} // namespace

const FailureReport &LastFailure()
{
    return t_report;
}

void ClearLastFailure()
{
    t_report = {};
}

void SetLastFailure(FailureReport report)
{
    t_report = std::move(report);
}

void SetLibraryWordsSource(LibraryWordsSource source)
{
    g_source.store(source);
}

void NoteLibraryFailure(std::int32_t status) noexcept
{
    t_library.status = status;
    t_library.words.clear();
    ++t_library.serial;
    const LibraryWordsSource source = g_source.load();
    if (!source)
        return;
    try {
        t_library.words = source(status);
    } catch (const std::bad_alloc &) {
        // The status alone still says what failed.
    }
}

const LibraryFailure &LastLibraryFailure()
{
    return t_library;
}

} // namespace cv::vek

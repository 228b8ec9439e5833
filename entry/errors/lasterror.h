#pragma once

// What the module can tell a host about the last failure on a thread,
// beyond the code of cv::vek::Exception: the reason in words, with the store
// or registry involved, and whether it made the properties dialog open in
// error mode. Every service operation starts with a clean record.

#include <cstdint>
#include <string>

namespace cv::vek {

enum class FailureKind : std::int32_t
{
    None = 0,
    Failed = 1,    // the operation failed, or its change was not written
    ErrorMode = 2, // the properties dialog showed its error panel
};

struct FailureReport
{
    FailureKind kind = FailureKind::None;
    std::int32_t code = 0;
    std::u16string text;
};

// The calling thread's record.
const FailureReport &LastFailure();
void ClearLastFailure();
void SetLastFailure(FailureReport report);

// The product libraries keep their own words for their last failure on each
// thread. Every non-zero status that a library call reports (CallWithStatus)
// is noted here, with those words fetched at once, before a later call can
// replace them. The words come from the source set by the library bindings;
// without one nothing is kept.
using LibraryWordsSource = std::u16string (*)(std::int32_t status);
void SetLibraryWordsSource(LibraryWordsSource source);
void NoteLibraryFailure(std::int32_t status) noexcept;

struct LibraryFailure
{
    std::int32_t status = 0;
    std::u16string words;
    // Counts the statuses noted on this thread, so that a caller can tell
    // whether one came since it last looked.
    std::uint64_t serial = 0;
};
// The last status noted on this thread and the words that came with it.
const LibraryFailure &LastLibraryFailure();

} // namespace cv::vek

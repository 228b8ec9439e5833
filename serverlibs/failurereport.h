#pragma once

// The reasons the module gives for failures: the product libraries' own
// words, what kept a library from loading (with the registry file), and
// the thread's record that sorvikGetLastErrorText hands to the host.

#include "entry/errors/lasterror.h"
#include "sorvik/vekexception.h"

#include <string>

namespace cv::vek::rovo::serverlibs {

// Lets every failing status call keep the words of the library that
// reported it (the data-store library for its own codes, else the server
// API library). Called once the bindings exist; calling again changes nothing.
void ListenToLibraryWords();

// e in words: why a library could not be used (-1006, -13001), else the
// words the library gave with that status on this thread, else e's own
// message, else its code.
std::u16string DescribeFailure(const Exception &e);

// Makes e, described, the calling thread's last failure of that kind, and
// writes it to the module's log.
void RecordFailure(FailureKind kind, const Exception &e);
// The same for a failure described by the caller.
void RecordFailure(FailureKind kind, std::int32_t code, std::u16string text);

} // namespace cv::vek::rovo::serverlibs

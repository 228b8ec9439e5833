#pragma once

// How the objects of the server API library fail: a status code and a text
// that reach the caller through its status argument.

#include "reference/rovoapi/objects.h"

#include <QString>

#include <string>
#include <utility>

namespace sorvik::rovo {

// Runs body; a failure inside sets *status and answers the default value.
template <typename Body>
auto Guard(std::int32_t *status, Body &&body)
{
    return ref::Guarded(kCodes, status, std::forward<Body>(body));
}

[[noreturn]] inline void Bad(std::int32_t code, const QString &text)
{
    ref::Fail(code, text.toStdU16String());
}

template <typename T>
T &Required(T *pointer, const char16_t *what)
{
    if (!pointer)
        ref::Fail(cv::rovo::status::InvalidArgument, std::u16string(what) + u" is null");
    return *pointer;
}

} // namespace sorvik::rovo

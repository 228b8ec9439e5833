#pragma once

// Exports of libServerDialogs.so beyond the classic set: the files the
// module carries for its host, a gallery of its dialogs as images, and the
// reason for the last failure.

#include "sorvik/com.h"
#include "sorvik/logfont.h"

#include <cstdint>

extern "C" {
// The bytes of a file carried for the host ("unitcatalogue.xml",
// "queryproxy-files.xml", "queryproxy-measurements.xml"), valid while the
// module is loaded; null (and *size 0) for any other name.
SORVIK_EXPORT const void *sorvikGetHostResource(const char *name, std::uint32_t *size);
// Renders every dialog of the module, in each of its states, to PNG files
// in folder (created if missing), with font as the dialog font (null: the
// templates' own). Returns the number of files written, or -1 when no
// widget application can exist or the folder cannot be written. Runs on
// the host's user-interface thread.
SORVIK_EXPORT std::int32_t sorvikRenderDialogs(const char16_t *folder, const LOGFONTW *font);

// What sorvikGetLastErrorText returns: how the last operation failed.
enum : std::int32_t
{
    kSorvikNoFailure = 0,
    // The operation failed (its cv::vek::Exception reached the host), or the
    // properties dialog could not write the configuration and said so.
    kSorvikFailed = 1,
    // The properties dialog showed its error panel instead of the pages.
    kSorvikErrorMode = 2,
};
// The reason for the last failure of a service operation on the calling
// thread, in words, naming the store file or the registry file where one is
// involved (for example "... is not a Sorvik store: file is not a
// database"). Every operation of IServerDialogs starts with a clean record.
// Copies the text, cut to capacity - 1 characters and NUL-terminated, into
// buffer (when buffer is not null and capacity is not 0) and its whole
// length into *length (when length is not null). Returns kSorvikNoFailure,
// kSorvikFailed or kSorvikErrorMode; *code (when not null) receives the
// failure's code, 0 without one.
SORVIK_EXPORT std::int32_t sorvikGetLastErrorText(char16_t *buffer, std::uint32_t capacity, std::uint32_t *length,
                                                  std::int32_t *code);
}

using PFN_sorvikGetHostResource = const void *(*)(const char *, std::uint32_t *);
using PFN_sorvikRenderDialogs = std::int32_t (*)(const char16_t *, const LOGFONTW *);
using PFN_sorvikGetLastErrorText = std::int32_t (*)(char16_t *, std::uint32_t, std::uint32_t *, std::int32_t *);

#pragma once

// What tests of an indexing reference server do to the files it indexes,
// and ask of the SQLite files it keeps.

#include <cstdint>
#include <filesystem>
#include <string>

namespace testsupport {

// Writes content in place of the file's own, of the same length, and gives
// it its times back: a pass that looks at size and modification time
// cannot tell that it changed.
void RewriteUnnoticed(const std::filesystem::path &file, const std::string &content);

// The first column of the first row sql answers in the SQLite file, read
// only; -1 when it answers no row.
std::int64_t QueryValue(const std::filesystem::path &file, const std::string &sql);

} // namespace testsupport

#pragma once

// This build installed as `cmake --install` does it.

#include "host/hostrun.h"

#include <filesystem>

namespace installtest {

// Installs this build into prefix; with destdir, below it, as a packager does.
hosttest::HostRun Install(const std::filesystem::path &prefix, const std::filesystem::path &destdir = {});

QString ReadText(const std::filesystem::path &file);

} // namespace installtest

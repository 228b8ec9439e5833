/*
 * Resolves where the platform keeps its registry file, its network settings file and its
 * named-mutex lock files. Each comes from an environment variable when that variable is set and
 * not empty, else from a fixed path or one derived from the runtime folder. The environment is
 * read again on every call.
 */
#include "krn/osdep/configpaths.h"

#include "krn/osdep/runtimefolder.h"

#include <cstdlib>

namespace cv::krn::osdep {

namespace {

std::filesystem::path FromEnvironment(const char *variable, const char *fallback)
{
    const char *value = std::getenv(variable);
    return (value && *value) ? std::filesystem::path(value) : std::filesystem::path(fallback);
}

} // namespace

std::filesystem::path RegistryFilePath()
{
    return FromEnvironment("CORVANE_REGISTRY", "/etc/corvane/registry.ini");
}

std::filesystem::path VelosIniPath()
{
    return FromEnvironment("CORVANE_VELOS_INI", "/etc/corvane/velos.ini");
}

std::filesystem::path MutexDirectory()
{
    if (const char *configured = std::getenv("CORVANE_MUTEX_DIR"); configured && *configured)
        return configured;
    // Trailing slashes are stripped so that the suffix extends the folder's own name. For example
    // "/run/user/1000/corvane/" becomes "/run/user/1000/corvane-mutex", not a child folder named
    // "-mutex" inside it. A lone "/" is kept.
    std::string beside = RuntimeDirectory().native();
    while (beside.size() > 1 && beside.back() == '/')
        beside.pop_back();
    return beside + "-mutex";
}

} // namespace cv::krn::osdep

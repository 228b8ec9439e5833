/*
 * Finds a product library's file through the binDir value in the local machine registry, explains
 * in the user's words why a library cannot be used, and wraps one dlopen handle. Load replaces any
 * earlier handle and keeps the dlerror text for LoadError. Symbol resolves through the current
 * handle and gives null while none is loaded.
 */
#include "serverlibs/productlibrary.h"

#include "krn/osdep/configpaths.h"
#include "krn/osdep/pathjoin.h"
#include "krn/osdep/registry.h"
#include "krn/utf.h"

#include <dlfcn.h>

#include <filesystem>

namespace cv::vek::rovo::serverlibs {

namespace {

// The registry read goes into a buffer of this many bytes, terminator included.
constexpr std::size_t kRegistryBufferBytes = 2000;

} // namespace

std::u16string ProductLibraryPath(std::u16string_view registryKey, std::u16string_view fileName)
{
    using namespace krn::osdep;
    std::u16string folder = ReadRegistryString(RegistryHive::LocalMachine, registryKey, u"binDir");
    // A value the buffer cannot hold counts as missing; a cut-off folder
    // would load some other file.
    if ((folder.size() + 1) * sizeof(char16_t) > kRegistryBufferBytes)
        folder.clear();
    return PathJoin(folder, fileName);
}

std::u16string ProductLibraryFailure(std::u16string_view what, std::u16string_view registryKey,
                                     std::u16string_view fileName, std::string_view reason)
{
    using namespace krn::osdep;
    const std::filesystem::path registry = RegistryFilePath();
    std::u16string text(what);
    text += u" cannot be used: ";
    text += krn::ToUtf16(reason);
    text += u"; ";
    // With an error_code, exists reports failures there instead of throwing, and a failed check
    // counts as not existing.
    std::error_code ignored;
    const std::u16string registryName = u"the registry file \"" + krn::ToUtf16(registry.string()) + u"\"";
    // This read skips the size check of ProductLibraryPath, so a value that the path would drop
    // still shows in the message.
    const std::u16string folder = ReadRegistryString(RegistryHive::LocalMachine, registryKey, u"binDir");
    // The checks run from the outermost cause inward: a missing registry file first, then an empty
    // binDir, and otherwise the folder that was read. Exactly one of the three endings is
    // appended.
    if (!std::filesystem::exists(registry, ignored)) {
        text += registryName + u" does not exist (CORVANE_REGISTRY names another)";
    } else if (folder.empty()) {
        text += registryName + u" gives no folder for " + std::u16string(fileName) + u" (value binDir of [" +
                std::u16string(registryKey) + u"])";
    } else {
        text += registryName + u" gives the folder \"" + folder + u"\" for " + std::u16string(fileName) +
                u" (value binDir of [" + std::u16string(registryKey) + u"])";
    }
    return text;
}

bool ProductLibrary::Load(const std::u16string &path)
{
    // Unloading first means a repeated Load never keeps two handles open.
    Unload();
    m_handle = ::dlopen(krn::ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *why = ::dlerror();
        // dlerror can return null, and then the reason names the path instead.
        m_loadError = why ? why : krn::ToUtf8(path) + ": cannot be loaded";
    } else {
        // Clearing keeps a successful Load from reporting an earlier failure.
        m_loadError.clear();
    }
    return m_handle != nullptr;
}

void ProductLibrary::Unload()
{
    if (m_handle) {
        ::dlclose(m_handle);
        // Resetting the handle makes a second Unload, or the Unload inside Load, do nothing.
        m_handle = nullptr;
    }
}

void *ProductLibrary::Symbol(const char *name) const
{
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

} // namespace cv::vek::rovo::serverlibs

/*
 * Loads the module with dlopen and resolves its six exports in the constructor, so each wrapper
 * just calls a stored pointer.
 */
#include "host/modulehost.h"

#include <dlfcn.h>

namespace host {

ModuleHost::ModuleHost(const QString &file)
{
    // RTLD_NOW resolves every undefined symbol now, so a missing dependency fails here; RTLD_LOCAL
    // keeps the module's symbols out of later lookups.
    m_handle = ::dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw std::runtime_error(std::string("cannot load the module: ") + ::dlerror());
    m_init = reinterpret_cast<PFN_ServerDialogsInit>(Symbol("Init"));
    m_cleanup = reinterpret_cast<PFN_ServerDialogsCleanup>(Symbol("Cleanup"));
    m_create = reinterpret_cast<PFN_sorvikCreateServerDialogs>(Symbol("sorvikCreateServerDialogs"));
    m_render = reinterpret_cast<PFN_sorvikRenderDialogs>(Symbol("sorvikRenderDialogs"));
    m_canUnloadNow = reinterpret_cast<PFN_DllCanUnloadNow>(Symbol("DllCanUnloadNow"));
    m_lastErrorText = reinterpret_cast<PFN_sorvikGetLastErrorText>(Symbol("sorvikGetLastErrorText"));
}

ModuleHost::~ModuleHost()
{
    ::dlclose(m_handle);
}

void *ModuleHost::Symbol(const char *name)
{
    void *symbol = ::dlsym(m_handle, name);
    if (!symbol) {
        ::dlclose(m_handle);
        throw std::runtime_error(std::string("the module does not export ") + name);
    }
    return symbol;
}

IServerDialogs *ModuleHost::CreateService(const QString &connection, std::int32_t *status)
{
    return m_create(reinterpret_cast<const char16_t *>(connection.utf16()), 0, status);
}

std::int32_t ModuleHost::RenderDialogs(const QString &folder, const LOGFONTW *font)
{
    return m_render(reinterpret_cast<const char16_t *>(folder.utf16()), font);
}

ModuleHost::Failure ModuleHost::LastFailure()
{
    Failure failure;
    std::uint32_t length = 0;
    // The first call only asks for the length, kind and code; the second fills a buffer one longer
    // than that length, and the text is cut back to the length reported.
    failure.kind = m_lastErrorText(nullptr, 0, &length, &failure.code);
    std::u16string text(length + 1, u'\0');
    m_lastErrorText(text.data(), std::uint32_t(text.size()), &length, nullptr);
    text.resize(length);
    failure.text = QString::fromStdU16String(text);
    return failure;
}

} // namespace host

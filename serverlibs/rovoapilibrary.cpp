/*
 * Loads the server API library on first use, resolves its entry points into m_entry and keeps them
 * until the last use unloads it. TakeUse and ReleaseUse pair up: each take calls Init when
 * present, and each release that finds a use held calls Cleanup when present. m_uses decides when
 * loading and unloading happen. A failed load leaves m_entry empty and its reason in
 * m_loadFailure, which LoadFailure reports.
 */
#include "serverlibs/rovoapilibrary.h"

#include "serverlibs/failurereport.h"
#include "serverlibs/objectcall.h"

namespace cv::vek::rovo::serverlibs {

void RovoApiLibrary::TakeUse()
{
    ListenToLibraryWords();
    if (m_uses == 0)
        LoadAndResolve();
    ++m_uses;
    // Init runs on every take, not only the first, matching the Cleanup of every release; after a
    // failed load init is null and only the count rises.
    if (m_entry.init)
        m_entry.init();
}

void RovoApiLibrary::ReleaseUse()
{
    if (m_uses == 0)
        return;
    if (m_entry.cleanup)
        m_entry.cleanup();
    if (--m_uses == 0) {
        m_entry = {};
        m_library.Unload();
    }
}

krn::RefPtr<cv::rovo::IRovoEnvironment> RovoApiLibrary::CreateEnvironment(vekex::IEnvironment *dataStore)
{
    return AdoptFromEntryPoint(kRovoNotInitialized, m_entry.createEnvironment, dataStore);
}

void RovoApiLibrary::LoadAndResolve()
{
    m_entry = {};
    m_loadFailure.clear();
    if (!m_library.Load(ProductLibraryPath(kRegistryKey, kFileName))) {
        m_loadFailure =
            ProductLibraryFailure(u"the server API library", kRegistryKey, kFileName, m_library.LoadError());
        return;
    }
    // lastErrorText is resolved too but not required below, so a library without it still loads.
    EntryPoints entry{m_library.Resolve<cv::rovo::PFN_Init>("Init"),
                      m_library.Resolve<cv::rovo::PFN_Cleanup>("Cleanup"),
                      m_library.Resolve<cv::rovo::PFN_rovoCreateEnvironment>("rovoCreateEnvironment"),
                      m_library.Resolve<cv::rovo::PFN_rovoGetLastErrorText>("rovoGetLastErrorText")};
    if (entry.init && entry.cleanup && entry.createEnvironment) {
        m_entry = entry;
        return;
    }
    m_library.Unload();
    m_loadFailure = ProductLibraryFailure(u"the server API library", kRegistryKey, kFileName,
                                          "it lacks one of the entry points Init, Cleanup, rovoCreateEnvironment");
}

std::u16string RovoApiLibrary::LoadFailure() const
{
    if (IsResolved())
        return {};
    if (m_uses == 0 && m_loadFailure.empty())
        return u"the server API library is not loaded: the host has not called Init";
    return m_loadFailure;
}

std::u16string RovoApiLibrary::LastErrorText() const
{
    if (!m_entry.lastErrorText)
        return {};
    krn::WString text;
    m_entry.lastErrorText(&text);
    return std::u16string(text.view());
}

RovoApiLibrary &RovoApi()
{
    static RovoApiLibrary binding;
    return binding;
}

} // namespace cv::vek::rovo::serverlibs
